#include "core/char_class.h"

#include <locale.h>
#include <wctype.h>

namespace varnex::chars {
namespace {

// One C.UTF-8 locale object, made on first use; the process locale is never consulted.
locale_t utf8_locale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", locale_t(0));
  }();
  return loc;
}

bool is_surrogate(wchar c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

}  // namespace

bool is_word_char(wchar c) {
  if (c == u'_') return true;
  if (is_surrogate(c)) return false;
  return iswalnum_l(static_cast<wint_t>(c), utf8_locale()) != 0;
}

bool is_space(wchar c) {
  if (is_surrogate(c)) return false;
  return iswspace_l(static_cast<wint_t>(c), utf8_locale()) != 0;
}

bool is_punct(wchar c) {
  if (is_surrogate(c) || is_word_char(c) || is_space(c)) return false;
  return iswgraph_l(static_cast<wint_t>(c), utf8_locale()) != 0;
}

wchar to_lower(wchar c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<wchar>(c + 32) : c;
  if (is_surrogate(c)) return c;
  const wint_t lower = towlower_l(static_cast<wint_t>(c), utf8_locale());
  // Keep the mapping inside the basic plane so lengths never change.
  return lower <= 0xFFFF && !is_surrogate(static_cast<wchar>(lower)) ? static_cast<wchar>(lower)
                                                                     : c;
}

wstring to_lower(wstring_view text) {
  wstring out(text);
  for (auto& c : out)
    c = to_lower(c);
  return out;
}

}  // namespace varnex::chars
