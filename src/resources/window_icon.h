#pragma once

#include <span>

namespace varnex::resources {

// One size of the window icon: its side in pixels and its pixels, row by row, as
// non-premultiplied ARGB words (as the window manager takes them), compressed by qCompress.
struct window_icon_image {
  int side;
  std::span<const unsigned char> compressed;
};

// The window icon at 16, 24, 32, 48, 64, 128 and 256 px, smallest first, drawn by the build
// from app-icon.svg.
std::span<const window_icon_image> window_icon();

}  // namespace varnex::resources
