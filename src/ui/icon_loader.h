#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <optional>

#include "core/app_icon.h"

namespace varnex::ui {

// The embedded icon ":/images/<name>.svg", drawn by the SVG icon engine at any size. A name
// without a file gives an icon that draws nothing.
QIcon load_icon(const QString& name);

// A text action's icon: its base64 image read at 16, 24, 32 and 48 pixels. Data that is no
// readable image gives an empty icon.
QIcon load_icon(const app_icon& icon);

// The embedded SVG ":/images/<name>.svg" as an icon value; empty when there is no such file.
std::optional<app_icon> load_app_icon(const QString& name);

// An embedded PNG image, read by Qt's own PNG reader: probing the format would load every image
// plugin. A null pixmap when it cannot be read.
QPixmap load_png(const QString& path);

// The sign-in window's image, 128 px: drawn by the build and kept compressed, so that no image
// reader is set up at start.
QPixmap sign_in_image();

// Keeps the window icon's sizes inflated once handed over, or drops them. The start makes its
// first windows within milliseconds of each other, and each hands the icon to the window manager
// twice as it is made: kept from the sign-in's first window on until the main window's platform
// window exists, the icon is inflated once instead of four times.
void keep_window_icon(bool keep);

// Inflates every size of the window icon for the kept icon to take instead of inflating it when
// first handed over. Safe on any thread; the start-up thread runs it (startup_preload), and the
// GUI thread takes the sizes only after joining that thread, which the icon does first.
void inflate_window_icon_ahead();

// The icon theme that gives Qt's own widgets their edit icons, and the window icon of every
// window. The desktop application calls it once after the application object exists.
void install_icon_theme();

}  // namespace varnex::ui
