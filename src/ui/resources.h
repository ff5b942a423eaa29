// The program's pictures (window icon, About background and hidden picture, import banner),
// drawn as SVG and built into the program, and the font substitutes used where a font the
// settings name is not installed.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace pvx::ui {

// Makes the built-in pictures available, registers the font substitutes and sets the
// program's dialog face. Safe to call more than once; the windows call it themselves.
void InitUiResources();

// Picture names: "icon", "about_background", "about_hidden", "import_banner".
// Renders the named picture at `size` (device-independent pixels); a null pixmap when unknown.
QPixmap Picture(const QString& name, QSize size);
QIcon AppIcon();

}  // namespace pvx::ui
