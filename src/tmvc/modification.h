#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "tmvc/position.h"

namespace tmvc {

// What a layer above the text keeps with one undo entry, owned by the entry.
struct modification_annex {
  virtual ~modification_annex() = default;
};

// Records of undoable changes. Undo and redo tell the kinds apart at run time.
struct modification {
  virtual ~modification() = default;
  std::unique_ptr<modification_annex> annex;
};

struct range_modification : modification {
  explicit range_modification(tmvc::range r) : range(r) {}
  tmvc::range range;
};

// The characters exactly as given; the range they occupied after the insert.
template <class Char>
struct insert_modification : range_modification {
  insert_modification(tmvc::range r, std::vector<Char> c)
      : range_modification(r), chars(std::move(c)) {}
  std::vector<Char> chars;
};

// The erased characters (line ends as line feeds); the range before the erase.
template <class Char>
struct erase_modification : range_modification {
  erase_modification(tmvc::range r, std::vector<Char> c)
      : range_modification(r), chars(std::move(c)) {}
  std::vector<Char> chars;
};

// An overwrite: the range from the overwrite position over as many characters as were written.
template <class Char>
struct replace_modification : range_modification {
  replace_modification(tmvc::range r, std::vector<Char> old_c, std::vector<Char> new_c)
      : range_modification(r), old_chars(std::move(old_c)), new_chars(std::move(new_c)) {}
  // Where the old characters stood: on the same line, from the same place. Their number may
  // differ from that of the new ones (an overwrite past the line end writes more, one over a
  // surrogate pair fewer).
  tmvc::range old_range() const {
    return {range.start, {range.start.line, range.start.column + old_chars.size()}};
  }
  std::vector<Char> old_chars;
  std::vector<Char> new_chars;
};

struct modification_group : modification {
  std::vector<std::unique_ptr<modification>> items;
};

}  // namespace tmvc
