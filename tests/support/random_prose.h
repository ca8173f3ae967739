#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace varnex::test {

// A text of about `size` units drawn from `words`, with a comma after about one word in ten.
// With `names`, about one word in eight is a name of its own ("name" and a number), so that
// single words can anchor; with `lines`, it breaks into lines of about 70 units, ended by LF or
// CRLF at random. The same seed gives the same text: recorded results depend on it.
inline std::u16string random_prose(std::mt19937& rng, const std::vector<std::u16string>& words,
                                   std::size_t size, bool names, bool lines) {
  const auto number = [](std::uint32_t n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
  };
  std::u16string out;
  std::size_t line = 0;
  while (out.size() < size) {
    const std::size_t before = out.size();
    out += names && rng() % 8 == 0 ? u"name" + number(rng() % 100000) : words[rng() % words.size()];
    if (rng() % 10 == 0) out += u',';
    line += out.size() - before;
    if (lines && line > 70) {
      out += rng() % 2 ? u".\n" : u".\r\n";
      line = 0;
    } else {
      out += u' ';
    }
  }
  return out;
}

}  // namespace varnex::test
