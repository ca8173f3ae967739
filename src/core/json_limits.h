#pragma once

#include <cstddef>
#include <string_view>

namespace varnex {

// Replies from outside are refused past this depth of nesting: copying, comparing or dumping
// a parsed value recurses once per level, so a small hostile reply could exhaust the stack.
inline constexpr std::size_t max_json_depth = 512;

// The failure text of a reply nested too deeply.
inline constexpr std::string_view json_too_deep_text = "JSON nested deeper than 512 levels";

// True when the JSON text opens more than `limit` arrays or objects inside one another.
// Looks at the bytes only (brackets inside strings do not count), so it runs before any
// parser builds a value; it does not validate the text.
bool json_nesting_exceeds(std::string_view text, std::size_t limit = max_json_depth);

}  // namespace varnex
