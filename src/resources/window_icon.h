#pragma once

#include <cstdint>
#include <span>

namespace varnex::resources {

// The window icon at 16, 24, 32, 48, 64, 128 and 256 px, drawn by the build from app-icon.svg
// and laid out as the window manager takes it: for each size its width, its height, then its
// pixels row by row, non-premultiplied ARGB.
std::span<const std::uint32_t> window_icon();

}  // namespace varnex::resources
