#pragma once

#include <optional>

#include "core/wide_string.h"
#include "http/http_response.h"

namespace varnex::net {

// Nothing for a status from 200 to 299; otherwise the sentence the user sees for the reply:
// the fixed message of the service's error code, the validation details, the service's own
// "message", or a generic text with the status and the reply body (cut after 1000 units, or
// 999 where the cut would split a surrogate pair). A body nested deeper than 512 levels is
// not read at all: the generic text then says so in place of the body.
std::optional<wstring> http_status_error(const http_response& response);

}  // namespace varnex::net
