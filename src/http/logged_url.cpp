#include "http/logged_url.h"

#include <algorithm>

namespace varnex::net {

namespace {

// Where the authority starts: after "scheme://", or after a leading "//"; npos without one.
std::size_t authority_start(std::string_view url) {
  std::size_t pos = 0;
  const std::size_t colon = url.find_first_of(":/?#");
  if (colon != std::string_view::npos && url[colon] == ':') pos = colon + 1;
  return url.substr(pos, 2) == "//" ? pos + 2 : std::string_view::npos;
}

}  // namespace

std::string logged_url(std::string_view url) {
  const std::size_t start = authority_start(url);
  if (start == std::string_view::npos) return std::string(url);
  const std::size_t end = std::min(url.find_first_of("/?#", start), url.size());
  const std::size_t at = url.substr(start, end - start).rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  std::string out(url.substr(0, start));
  out += url.substr(start + at + 1);
  return out;
}

}  // namespace varnex::net
