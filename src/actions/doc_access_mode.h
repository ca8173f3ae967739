#pragma once

#include <cstdint>

namespace varnex::text {

// What a document agent may do with its document: no tools, the read tools, or the read and
// the edit tools. Text actions pick one of these when they run, so the enumeration lives
// with them, below the agent that obeys it.
enum class doc_access_mode : std::int32_t { none = 0, read = 1, edit = 2 };

}  // namespace varnex::text
