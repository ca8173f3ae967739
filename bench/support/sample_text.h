#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnex::bench {

// Lines of 49 characters of words, a non-ASCII one now and then, joined by line feeds: about
// 50 units a line. The same seed gives the same text.
inline std::u16string sample_text(std::size_t lines, std::uint32_t seed = 12345) {
  static const char16_t* const words[] = {u"lorem", u"ipsum", u"dolor",  u"sit",   u"amet",
                                          u"elit",  u"sed",   u"dolore", u"magna", u"caf\u00E9"};
  std::u16string out;
  out.reserve(lines * 50);
  for (std::size_t i = 0; i < lines; ++i) {
    std::u16string line;
    while (line.size() < 49) {
      seed = seed * 1664525u + 1013904223u;
      if (!line.empty()) line += u' ';
      line += words[(seed >> 16) % 10];
    }
    line.resize(49);
    out += line;
    if (i + 1 < lines) out += u'\n';
  }
  return out;
}

}  // namespace varnex::bench
