#include "ui/resources.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

// Q_INIT_RESOURCE must stand outside any namespace.
static void InitBuiltInPictures() { Q_INIT_RESOURCE(ui); }

namespace pvx::ui {

void InitUiResources() {
  static bool done = false;
  if (done) return;
  done = true;
  InitBuiltInPictures();
  // The classic Windows faces the settings may name, mapped to metric-compatible free faces.
  QFont::insertSubstitutions(QStringLiteral("Arial"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Microsoft Sans Serif"),
                              QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
  QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                             {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos")});
  QFont::insertSubstitutions(QStringLiteral("Courier New"),
                             {QStringLiteral("Liberation Mono"), QStringLiteral("Cousine")});
  // The classic dialog face at its classic size, for every window the program shows: the
  // windows' fixed sizes are measured for it.
  if (qApp != nullptr) QApplication::setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
}

QPixmap Picture(const QString& name, QSize size) {
  InitUiResources();
  QSvgRenderer renderer(QStringLiteral(":/pvx/%1.svg").arg(name));
  if (!renderer.isValid() || size.isEmpty()) return QPixmap();
  const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  QPixmap pixmap(size * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  return pixmap;
}

QIcon AppIcon() {
  // Drawn at the usual sizes, so no icon-engine plugin is needed.
  QIcon icon;
  for (int side : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(Picture(QStringLiteral("icon"), {side, side}));
  return icon;
}

}  // namespace pvx::ui
