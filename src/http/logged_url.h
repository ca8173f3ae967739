#pragma once

#include <string>
#include <string_view>

namespace varnex::net {

// The URL as it may be written to a log: without the user name and password that its
// authority may hold ("https://ann:secret@host/x" gives "https://host/x"). The authority runs
// from the "//" after the scheme (or at the start) to the next "/", "?" or "#"; everything in
// it up to its last "@" goes. Anything else is kept as given.
std::string logged_url(std::string_view url);

}  // namespace varnex::net
