#pragma once

#include <QString>

#include <vector>

#include "tmvc/position.h"
#include "tmvc/text_algorithms.h"

namespace tmvc::qt::impl {

// The characters of a range of a text model, a line end giving one line feed.
template <class Model>
QString chars_to_qstring(const Model& model, const range& r) {
  QString out;
  if (r.empty()) return out;
  out.reserve(static_cast<qsizetype>(characters_count(model, r)));
  tmvc::impl::for_each_chunk(model, r, [&](auto chunk) {
    out.append(QStringView(chunk.data(), static_cast<qsizetype>(chunk.size())));
  });
  return out;
}

inline QString chars_to_qstring(const std::vector<char16_t>& chars) {
  return QString::fromUtf16(chars.data(), static_cast<qsizetype>(chars.size()));
}

// The same characters as the widget's text shows them. Qt's text cursor turns the two frame
// marks U+FDD0 and U+FDD1 into block breaks (as it does a line feed); the widget shows them as
// U+FFFD instead, so that its blocks stay the model's lines one to one. The model keeps them.
template <class Model>
QString widget_text(const Model& model, const range& r) {
  QString out = chars_to_qstring(model, r);
  for (QChar& c : out)
    if (c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1) c = QChar(QChar::ReplacementCharacter);
  return out;
}

}  // namespace tmvc::qt::impl
