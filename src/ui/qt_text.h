// Conversion between the core's Windows-1251 texts and Qt's strings, and between the core's
// 0xBBGGRR colours and QColor. Everything the window shows passes through here.
#pragma once

#include <QColor>
#include <QString>
#include <cstdint>
#include <string>

namespace pvx::ui {

// Windows-1251 to QString, character for character (line ends are left as they are).
QString ToQt(const std::string& cp1251);

// QString to Windows-1251. A character the code page cannot hold becomes "?"; *lossy is set
// when that happened.
std::string FromQt(const QString& text, bool* lossy = nullptr);

// The transcript's text for display: CR LF (and a lone CR) become "\n".
QString TranscriptToQt(const std::string& cp1251);

// 0xBBGGRR <-> QColor.
QColor ColorFromBgr(int32_t bbggrr);
int32_t BgrFromColor(const QColor& color);

}  // namespace pvx::ui
