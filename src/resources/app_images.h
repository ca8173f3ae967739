#pragma once

#include <span>

namespace varnex::resources {

// An image drawn by the build from app-icon.svg, kept compressed: its side in pixels and its
// pixels, row by row, as 32-bit ARGB words, compressed by qCompress.
struct compressed_image {
  int side;
  std::span<const unsigned char> compressed;
};

// The window icon at 16, 24, 32, 48, 64, 128 and 256 px, smallest first, its words
// non-premultiplied (as the window manager takes them).
std::span<const compressed_image> window_icon();

// The sign-in window's image, 128 px, its words premultiplied (as a pixmap draws them).
const compressed_image& sign_in_image();

}  // namespace varnex::resources
