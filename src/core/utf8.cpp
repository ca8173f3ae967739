#include "core/utf8.h"

namespace varnex {

namespace {

constexpr char32_t replacement = 0xFFFD;

bool is_high(char32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low(char32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// Reads one sequence at bytes[i]; returns the code point (replacement for an invalid one)
// and advances i past what was consumed. An invalid sequence consumes its lead byte and the
// continuation bytes that were valid so far, as the Unicode "maximal subpart" rule asks.
char32_t decode_one(std::string_view bytes, std::size_t& i, bool& valid) {
  const auto b0 = static_cast<unsigned char>(bytes[i++]);
  if (b0 < 0x80) return b0;
  int extra;
  char32_t c;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2;
    c = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no encoded surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3;
    c = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    valid = false;
    return replacement;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= bytes.size()) {
      valid = false;
      return replacement;
    }
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < lo || b > hi) {
      valid = false;
      return replacement;
    }
    lo = 0x80;
    hi = 0xBF;
    c = (c << 6) | (b & 0x3F);
    ++i;
  }
  return c;
}

// The exact length first, then the bytes written straight into the string: a whole document
// goes through here (a tool's output), and appending byte by byte is several times slower.
std::size_t utf8_length(wstring_view text) {
  std::size_t length = 0;
  bool surrogates = false;
  // Branch-free, so that the compiler vectorises it: three bytes for everything from U+0800
  // up, lone surrogates (as U+FFFD) included.
  for (const char16_t c : text) {
    length += 1 + (c >= 0x80) + (c >= 0x800);
    surrogates |= (c & 0xF800) == 0xD800;
  }
  if (!surrogates) return length;
  // A pair was counted as two three-byte units and takes four bytes.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (is_high(text[i]) && is_low(text[i + 1])) {
      length -= 2;
      ++i;
    }
  }
  return length;
}

}  // namespace

std::string to_utf8(wstring_view text) {
  const std::size_t size = text.size();
  // Not resize_and_overwrite: GCC 12's sets the size to the grown capacity, not to the result.
  std::string out(utf8_length(text), '\0');
  char* p = out.data();
  for (std::size_t i = 0; i < size; ++i) {
    char32_t c = text[i];
    if (c < 0x80) {
      *p++ = static_cast<char>(c);
      continue;
    }
    if (is_high(c) && i + 1 < size && is_low(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (is_high(c) || is_low(c)) {
      c = replacement;
    }
    if (c < 0x800) {
      *p++ = static_cast<char>(0xC0 | (c >> 6));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *p++ = static_cast<char>(0xE0 | (c >> 12));
      *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *p++ = static_cast<char>(0xF0 | (c >> 18));
      *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

wstring from_utf8(std::string_view bytes) {
  wstring out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<wchar>(b);
      ++i;
      continue;
    }
    bool valid = true;
    const char32_t c = decode_one(bytes, i, valid);
    if (c >= 0x10000) {
      out += static_cast<wchar>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<wchar>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar>(c);
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  bool valid = true;
  while (i < bytes.size() && valid) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    decode_one(bytes, i, valid);
  }
  return valid;
}

}  // namespace varnex
