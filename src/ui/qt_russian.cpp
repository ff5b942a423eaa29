#include "ui/qt_russian.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace pvx::ui {
namespace {

// Leaves font style names ("Bold", "Italic") as the fonts name them. With Qt's Russian names
// the font chooser selects the wrong style of the starting font (Bold comes back as Bold
// Italic), so OK without a change would alter the font.
class KeepFontStyleNames : public QTranslator {
 public:
  using QTranslator::QTranslator;
  QString translate(const char* context, const char* sourceText, const char*,
                    int) const override {
    if (qstrcmp(context, "QFontDatabase") == 0) return QString::fromUtf8(sourceText);
    return QString();
  }
  bool isEmpty() const override { return false; }
};

}  // namespace

bool InstallQtRussian() {
  // Both live as long as the application, which owns them.
  static QTranslator* russian = nullptr;
  static QTranslator* keepStyles = nullptr;
  if (russian != nullptr) return true;
  auto loaded = std::make_unique<QTranslator>(QCoreApplication::instance());
  if (!loaded->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                    QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  russian = loaded.release();
  QCoreApplication::installTranslator(russian);
  // Installed last, so asked first.
  keepStyles = new KeepFontStyleNames(QCoreApplication::instance());
  QCoreApplication::installTranslator(keepStyles);
  return true;
}

}  // namespace pvx::ui
