/*
 * Converts text between Windows-1251 and `QString` through UTF-8, using the code-page helpers, and
 * packs or unpacks 0xBBGGRR colours.
 */
#include "ui/qt_text.h"

#include "common/cp1251.h"

namespace pvx::ui {

QString ToQt(const std::string& cp1251) {
  const std::string utf8 = Cp1251ToUtf8(cp1251);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromQt(const QString& text, bool* lossy) {
  const QByteArray utf8 = text.toUtf8();
  return Utf8ToCp1251(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), lossy);
}

QString TranscriptToQt(const std::string& cp1251) {
  QString text = ToQt(cp1251);
  // CR LF is replaced before lone CRs; in the other order each CR LF would become two line breaks.
  // For example, "a\r\nb\rc" becomes "a\nb\nc".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QColor ColorFromBgr(int32_t bbggrr) {
  // The value is shifted as unsigned and its top byte ignored. For example, 0x00FF00 gives green
  // 255 with red and blue 0.
  const auto v = static_cast<uint32_t>(bbggrr);
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF));
}

int32_t BgrFromColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return static_cast<int32_t>(static_cast<uint32_t>(rgb.red()) |
                              (static_cast<uint32_t>(rgb.green()) << 8) |
                              (static_cast<uint32_t>(rgb.blue()) << 16));
}

}  // namespace pvx::ui
