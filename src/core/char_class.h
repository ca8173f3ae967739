#pragma once

#include "core/wide_string.h"

namespace varnex::chars {

// The one character classifier of the system (selection, find and the text difference).
// It never depends on the process locale, so results are the same on every machine.

// Letters and digits of any script, and '_'. A lone surrogate unit is never one.
bool is_word_char(wchar c);
// White space as the C library's UTF-8 classification has it: U+3000 is, the no-break
// spaces (U+00A0 and its kin) are not.
bool is_space(wchar c);
// Punctuation and symbols: printable, not a word character, not white space.
bool is_punct(wchar c);
// Simple one-to-one lower-case mapping; characters without one map to themselves.
wchar to_lower(wchar c);
wstring to_lower(wstring_view text);

}  // namespace varnex::chars
