#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "tmvc/position.h"
#include "tmvc/text_change.h"

namespace tmvc {

// The ordered match list of a search. It is stored with a gap at the place of the latest
// change, so that edits that create or remove matches near each other (typing, replacing all
// matches from the last to the first) do not move the whole list each time. The matches behind
// the gap keep their lines relative to a common offset, so that an edit that adds or removes
// lines moves all later matches at once.
class find_result_list {
 public:
  using value_type = range;
  using size_type = std::size_t;

  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = range;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = range;

    iterator() = default;
    iterator(const find_result_list* list, size_type index) : list_(list), index_(index) {}

    range operator*() const { return (*list_)[index_]; }
    range operator[](difference_type n) const { return (*list_)[index_ + n]; }
    iterator& operator++() { return ++index_, *this; }
    iterator operator++(int) {
      auto old = *this;
      ++index_;
      return old;
    }
    iterator& operator--() { return --index_, *this; }
    iterator operator--(int) {
      auto old = *this;
      --index_;
      return old;
    }
    iterator& operator+=(difference_type n) { return index_ += n, *this; }
    iterator& operator-=(difference_type n) { return index_ -= n, *this; }
    friend iterator operator+(iterator it, difference_type n) { return it += n; }
    friend iterator operator+(difference_type n, iterator it) { return it += n; }
    friend iterator operator-(iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const iterator& a, const iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.index_ == b.index_; }
    friend auto operator<=>(const iterator& a, const iterator& b) { return a.index_ <=> b.index_; }
    size_type index() const { return index_; }

   private:
    const find_result_list* list_ = nullptr;
    size_type index_ = 0;
  };
  using const_iterator = iterator;

  find_result_list() = default;
  explicit find_result_list(std::vector<range> items)
      : data_(std::move(items)), gap_begin_(data_.size()), gap_end_(data_.size()) {}

  size_type size() const { return data_.size() - gap_size(); }
  bool empty() const { return size() == 0; }
  range operator[](size_type i) const {
    if (i < gap_begin_) return data_[i];
    return shifted(data_[i + gap_size()], tail_lines_);
  }
  range front() const { return (*this)[0]; }
  range back() const { return (*this)[size() - 1]; }
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size()}; }

  // Index of the first match whose start is at or after p.
  size_type lower_bound_start(position p, size_type from = 0) const {
    size_type lo = from;
    size_type hi = size();
    while (lo < hi) {
      const size_type mid = lo + (hi - lo) / 2;
      if ((*this)[mid].start < p)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }

  // Replaces the matches [first, last) with `items`.
  void splice(size_type first, size_type last, const std::vector<range>& items) {
    move_gap(first);
    gap_end_ += last - first;
    if (items.size() > gap_size()) grow(items.size());
    std::copy(items.begin(), items.end(), data_.begin() + static_cast<std::ptrdiff_t>(gap_begin_));
    gap_begin_ += items.size();
  }

  // The matches behind the latest splice stood in the text before the change; they all lie at
  // or after its old end. Moves them into the new text.
  void shift_tail(const text_change& change) {
    const std::uint64_t lines = change.new_end.line - change.old_end.line;  // modular: may go down
    for (size_type i = gap_end_; i < data_.size(); ++i) {
      range r = shifted(data_[i], tail_lines_);
      if (r.start.line != change.old_end.line) break;
      const auto move = [&](position p) { return map_position(p, change, edge_bias::after); };
      r = {move(r.start), move(r.end)};
      data_[i] = shifted(r, std::uint64_t{0} - (tail_lines_ + lines));
    }
    tail_lines_ += lines;
  }

  std::vector<range> to_vector() const { return std::vector<range>(begin(), end()); }

  friend bool operator==(const find_result_list& a, const std::vector<range>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const find_result_list& a, const find_result_list& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  static range shifted(range r, std::uint64_t lines) {
    r.start.line += lines;
    r.end.line += lines;
    return r;
  }

  size_type gap_size() const { return gap_end_ - gap_begin_; }
  size_type physical(size_type i) const { return i < gap_begin_ ? i : i + gap_size(); }

  void move_gap(size_type to) {
    if (to < gap_begin_) {
      const size_type n = gap_begin_ - to;
      // Matches that go behind the gap become relative to the tail offset.
      for (size_type k = 0; k < n; ++k)
        data_[gap_end_ - 1 - k] =
            shifted(data_[gap_begin_ - 1 - k], std::uint64_t{0} - tail_lines_);
      gap_begin_ -= n;
      gap_end_ -= n;
    } else if (to > gap_begin_) {
      const size_type n = to - gap_begin_;
      for (size_type k = 0; k < n; ++k)
        data_[gap_begin_ + k] = shifted(data_[gap_end_ + k], tail_lines_);
      gap_begin_ += n;
      gap_end_ += n;
    }
  }

  void grow(size_type needed) {
    const size_type tail = data_.size() - gap_end_;
    const size_type new_gap = std::max(needed, size() / 8 + 16);
    std::vector<range> bigger(gap_begin_ + new_gap + tail);
    std::copy(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(gap_begin_),
              bigger.begin());
    std::copy(data_.begin() + static_cast<std::ptrdiff_t>(gap_end_), data_.end(),
              bigger.begin() + static_cast<std::ptrdiff_t>(gap_begin_ + new_gap));
    data_ = std::move(bigger);
    gap_end_ = gap_begin_ + new_gap;
  }

  std::vector<range> data_;
  size_type gap_begin_ = 0;
  size_type gap_end_ = 0;
  std::uint64_t tail_lines_ = 0;  // added (modulo 2^64) to the lines of matches behind the gap
};

}  // namespace tmvc
