#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace tmvc::impl {

// A sequence kept in chunks of a few hundred elements, so that inserting or erasing in the
// middle of a million elements moves one chunk and the chunk index, not half the sequence.
// Indexing finds the chunk by binary search, with the last chunk used remembered so that a
// walk from one element to the next costs no search. A chunk holds at most twice the target
// size; tests pick a tiny target so that short texts cross chunk boundaries.
template <class T>
class chunked_vector {
 public:
  static constexpr std::size_t default_chunk_target = 512;

  explicit chunked_vector(std::size_t chunk_target = default_chunk_target)
      : chunk_target_(std::max<std::size_t>(chunk_target, 1)),
        chunk_max_(2 * chunk_target_),
        starts_{0} {}

  std::size_t size() const { return starts_.back(); }
  bool empty() const { return size() == 0; }

  const T& operator[](std::size_t i) const {
    const std::size_t c = locate(i);
    return chunks_[c][i - starts_[c]];
  }
  T& operator[](std::size_t i) {
    const std::size_t c = locate(i);
    return chunks_[c][i - starts_[c]];
  }
  const T& back() const { return chunks_.back().back(); }

  void push_back(T value) {
    if (chunks_.empty() || chunks_.back().size() >= chunk_max_) {
      chunks_.emplace_back();
      chunks_.back().reserve(chunk_target_);
      starts_.push_back(starts_.back());
    }
    chunks_.back().push_back(std::move(value));
    ++starts_.back();
    assert(invariants_hold());
  }

  // Moves the elements of [first, last) in before index `at`.
  template <class It>
  void insert(std::size_t at, It first, It last) {
    assert(at <= size());
    const std::size_t n = static_cast<std::size_t>(std::distance(first, last));
    if (n == 0) return;
    if (chunks_.empty()) {
      for (; first != last; ++first)
        push_back(std::move(*first));
      return;
    }
    const std::size_t c = at == size() ? chunks_.size() - 1 : locate(at);
    std::vector<T>& chunk = chunks_[c];
    const std::size_t offset = at - starts_[c];
    if (chunk.size() + n <= chunk_max_) {
      chunk.insert(chunk.begin() + static_cast<std::ptrdiff_t>(offset),
                   std::make_move_iterator(first), std::make_move_iterator(last));
      for (std::size_t k = c + 1; k < starts_.size(); ++k)
        starts_[k] += n;
      assert(invariants_hold());
      return;
    }
    // Split the chunk at the insertion point and put the new elements in chunks of their own.
    std::vector<T> tail(
        std::make_move_iterator(chunk.begin() + static_cast<std::ptrdiff_t>(offset)),
        std::make_move_iterator(chunk.end()));
    chunk.erase(chunk.begin() + static_cast<std::ptrdiff_t>(offset), chunk.end());
    std::vector<std::vector<T>> added;
    added.reserve(n / chunk_target_ + 2);
    while (first != last) {
      std::vector<T>& piece = added.emplace_back();
      piece.reserve(std::min(chunk_target_, static_cast<std::size_t>(std::distance(first, last))));
      for (std::size_t k = 0; k < chunk_target_ && first != last; ++k, ++first)
        piece.push_back(std::move(*first));
    }
    if (added.back().size() + tail.size() <= chunk_max_) {
      added.back().insert(added.back().end(), std::make_move_iterator(tail.begin()),
                          std::make_move_iterator(tail.end()));
    } else {
      added.push_back(std::move(tail));
    }
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c + 1),
                   std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    tidy(c);
    assert(invariants_hold());
  }

  // Erases the elements [first, last).
  void erase(std::size_t first, std::size_t last) {
    assert(last <= size());
    if (first >= last) return;
    const std::size_t a = locate(first);
    const std::size_t b = locate(last - 1);
    const std::size_t from = first - starts_[a];
    const std::size_t to = last - starts_[b];
    if (a == b) {
      chunks_[a].erase(chunks_[a].begin() + static_cast<std::ptrdiff_t>(from),
                       chunks_[a].begin() + static_cast<std::ptrdiff_t>(to));
    } else {
      chunks_[a].erase(chunks_[a].begin() + static_cast<std::ptrdiff_t>(from), chunks_[a].end());
      chunks_[b].erase(chunks_[b].begin(), chunks_[b].begin() + static_cast<std::ptrdiff_t>(to));
      chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(a + 1),
                    chunks_.begin() + static_cast<std::ptrdiff_t>(b));
    }
    tidy(a);
    assert(invariants_hold());
  }

 private:
  // The chunk index matches the chunks, no chunk is over the limit, and only a sequence of
  // one chunk may hold an empty one.
  bool invariants_hold() const {
    if (starts_.size() != chunks_.size() + 1 || starts_.front() != 0) return false;
    for (std::size_t k = 0; k < chunks_.size(); ++k) {
      if (starts_[k + 1] - starts_[k] != chunks_[k].size()) return false;
      if (chunks_[k].size() > chunk_max_) return false;
      if (chunks_[k].empty() && chunks_.size() > 1) return false;
    }
    return true;
  }

  std::size_t locate(std::size_t i) const {
    assert(i < size());
    if (cache_ + 1 < starts_.size() && starts_[cache_] <= i && i < starts_[cache_ + 1])
      return cache_;
    if (cache_ + 2 < starts_.size() && starts_[cache_ + 1] <= i && i < starts_[cache_ + 2])
      return ++cache_;
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), i);
    cache_ = static_cast<std::size_t>(it - starts_.begin()) - 1;
    return cache_;
  }

  // After a change around chunk c: drop empty chunks, merge small neighbours, and rebuild the
  // chunk index from c on.
  void tidy(std::size_t c) {
    const std::size_t lo = c > 0 ? c - 1 : 0;
    std::size_t hi = std::min(chunks_.size(), c + 3);
    for (std::size_t k = lo; k + 1 < hi;) {
      if (chunks_[k].size() + chunks_[k + 1].size() <= chunk_target_ || chunks_[k + 1].empty()) {
        chunks_[k].insert(chunks_[k].end(), std::make_move_iterator(chunks_[k + 1].begin()),
                          std::make_move_iterator(chunks_[k + 1].end()));
        chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(k + 1));
        --hi;
      } else {
        ++k;
      }
    }
    if (chunks_.size() > 1 && chunks_[lo].empty())
      chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(lo));
    starts_.resize(chunks_.size() + 1);
    for (std::size_t k = lo; k < chunks_.size(); ++k)
      starts_[k + 1] = starts_[k] + chunks_[k].size();
    cache_ = 0;
  }

  std::size_t chunk_target_;
  std::size_t chunk_max_;
  std::vector<std::vector<T>> chunks_;
  std::vector<std::size_t> starts_;  // starts_[k]: index of the first element of chunk k
  mutable std::size_t cache_ = 0;
};

}  // namespace tmvc::impl
