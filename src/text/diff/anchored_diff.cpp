#include "text/diff/anchored_diff.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/char_class.h"

namespace varnex::diff {
namespace {

using view = std::u16string_view;
constexpr std::size_t npos = std::size_t(-1);

// Anchoring within anchored stretches stops this deep, so that texts that only ever yield an
// anchor or two per pass cannot make the work quadratic.
constexpr int max_depth = 8;

// Runs of one, two, four and eight words are tried as anchors.
constexpr std::size_t longest_run = 8;

// A stretch that both texts hold: old[a, a + length) equals new[b, b + length).
struct anchor {
  std::size_t a = 0;
  std::size_t b = 0;
  std::size_t length = 0;
};

// The classifier's answer for every unit, asked once: splitting a long text into words would
// otherwise ask it for every unit of the text.
const std::array<bool, 0x10000>& word_units() {
  static const auto table = [] {
    std::array<bool, 0x10000> t{};
    for (std::uint32_t u = 0; u < t.size(); ++u)
      t[u] = chars::is_word_char(static_cast<char16_t>(u));
    return t;
  }();
  return table;
}

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// One word of a text: a maximal run of word characters. A surrogate unit is never a word
// character, so no word starts or ends inside a surrogate pair, and neither does an anchor.
struct word {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint64_t hash = 0;    // of the word alone
  std::uint64_t joined = 0;  // of the word and what separates it from the next one
};

// Offsets and word indices are kept in 32 bits; longer texts are never anchored.
bool indexable(view text) {
  return text.size() < std::numeric_limits<std::uint32_t>::max();
}

class word_list {
 public:
  explicit word_list(view text) {
    if (!indexable(text)) return;
    constexpr std::uint64_t multiplier = 0x100000001b3ULL;
    const auto& is_word = word_units();
    const auto n = static_cast<std::uint32_t>(text.size());
    // Counted first: growing the list as it fills would cost more than the count.
    std::size_t starts = 0;
    bool in_word = false;
    for (const char16_t c : text) {
      starts += is_word[c] && !in_word;
      in_word = is_word[c];
    }
    words_.reserve(starts);
    std::uint32_t i = 0;
    while (i < n && !is_word[text[i]])
      ++i;
    while (i < n) {
      word w;
      w.start = i;
      std::uint64_t h = 0;
      for (; i < n && is_word[text[i]]; ++i)
        h = (h + text[i]) * multiplier;
      w.end = i;
      w.hash = mix(h + w.end - w.start);
      for (; i < n && !is_word[text[i]]; ++i)
        h = (h + text[i]) * multiplier;
      w.joined = mix(h + i - w.start);
      words_.push_back(w);
    }
  }

  std::size_t size() const { return words_.size(); }
  const word& operator[](std::size_t i) const { return words_[i]; }

  // Words first to first + count - 1 with what lies between them.
  view run(view text, std::size_t first, std::size_t count) const {
    return text.substr(words_[first].start, words_[first + count - 1].end - words_[first].start);
  }
  std::uint64_t run_hash(std::size_t first, std::size_t count) const {
    std::uint64_t h = count;
    for (std::size_t w = first; w + 1 < first + count; ++w)
      h = mix(h + words_[w].joined);
    return mix(h + words_[first + count - 1].hash);
  }

 private:
  std::vector<word> words_;
};

// Runs of `count` successive words (with what lies between them) that occur exactly once in
// each text, in ascending order of their place in the old text; with `sampled`, only about one
// run in sixteen, chosen by its text alone so that both texts keep the same ones. Runs are told
// apart by a 64-bit hash in an open-addressing table; a run whose hash another one shares is
// never unique, and every candidate's text is compared, so a collision can only lose an anchor.
std::vector<anchor> unique_common_runs(view a, const word_list& wa, view b, const word_list& wb,
                                       std::size_t count, bool sampled) {
  std::vector<anchor> out;
  if (wa.size() < count || wb.size() < count) return out;
  const std::uint64_t sample_mask = sampled ? 15 : 0;
  auto kept = [&](std::uint64_t h) { return ((h >> 48) & sample_mask) == 0; };
  struct run_at {
    std::uint64_t hash;
    std::size_t word;
  };
  std::vector<run_at> runs_a;
  for (std::size_t w = 0; w + count <= wa.size(); ++w) {
    const std::uint64_t h = wa.run_hash(w, count) | 1;  // zero marks a free slot
    if (kept(h)) runs_a.push_back({h, w});
  }
  struct slot {
    std::uint64_t hash = 0;
    std::uint32_t at_new = 0;  // word index of the first occurrence in the new text
    std::uint8_t in_old = 0;   // counts stop at two: only "once" matters
    std::uint8_t in_new = 0;
  };
  const std::size_t mask = std::bit_ceil(2 * runs_a.size() + 1) - 1;
  std::vector<slot> table(mask + 1);
  auto probe = [&](std::uint64_t h) -> slot& {
    std::size_t i = static_cast<std::size_t>(h) & mask;
    while (table[i].hash != 0 && table[i].hash != h)
      i = (i + 1) & mask;
    return table[i];
  };
  for (const run_at& r : runs_a) {
    slot& s = probe(r.hash);
    s.hash = r.hash;
    s.in_old = static_cast<std::uint8_t>(std::min(s.in_old + 1, 2));
  }
  for (std::size_t w = 0; w + count <= wb.size(); ++w) {
    const std::uint64_t h = wb.run_hash(w, count) | 1;
    if (!kept(h)) continue;
    slot& s = probe(h);
    if (s.hash == 0) continue;  // not in the old text
    if (s.in_new == 0) s.at_new = static_cast<std::uint32_t>(w);
    s.in_new = static_cast<std::uint8_t>(std::min(s.in_new + 1, 2));
  }
  for (const run_at& r : runs_a) {
    const slot& s = probe(r.hash);
    if (s.in_old != 1 || s.in_new != 1) continue;
    const view run = wa.run(a, r.word, count);
    if (run != wb.run(b, s.at_new, count)) continue;
    out.push_back({wa[r.word].start, wb[s.at_new].start, run.size()});
  }
  return out;
}

// The longest chain of candidates in ascending order in the new text too (patience sorting);
// the candidates come in ascending order of their place in the old text.
std::vector<anchor> longest_chain(const std::vector<anchor>& candidates) {
  std::vector<std::size_t> tails;  // per chain length, the chain end with the smallest b
  std::vector<std::size_t> before(candidates.size(), npos);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const auto it =
        std::lower_bound(tails.begin(), tails.end(), candidates[i].b,
                         [&](std::size_t t, std::size_t b) { return candidates[t].b < b; });
    if (it != tails.begin()) before[i] = *(it - 1);
    if (it == tails.end()) {
      tails.push_back(i);
    } else {
      *it = i;
    }
  }
  std::vector<anchor> out(tails.size());
  std::size_t i = tails.empty() ? npos : tails.back();
  for (std::size_t k = out.size(); k-- > 0;) {
    out[k] = candidates[i];
    i = before[i];
  }
  return out;
}

// Anchors that overlap their predecessor: on the same diagonal they are one longer common
// stretch, on another one the later gives way.
std::vector<anchor> disjoint(const std::vector<anchor>& chain) {
  std::vector<anchor> out;
  out.reserve(chain.size());
  for (const anchor& x : chain) {
    if (!out.empty()) {
      anchor& last = out.back();
      if (x.a < last.a + last.length || x.b < last.b + last.length) {
        if (x.b + last.a == last.b + x.a)
          last.length = std::max(last.length, x.a + x.length - last.a);
        continue;
      }
    }
    out.push_back(x);
  }
  return out;
}

double square(std::size_t n) {
  const auto d = static_cast<double>(n);
  return d * d;
}

// Calls f(old stretch, new stretch, anchor) for the stretches before, between and after the
// anchors, each with the common text that follows it (empty after the last).
template <class F>
void for_each_stretch(view a, view b, const std::vector<anchor>& anchors, F&& f) {
  std::size_t pa = 0;
  std::size_t pb = 0;
  for (const anchor& x : anchors) {
    f(a.substr(pa, x.a - pa), b.substr(pb, x.b - pb), a.substr(x.a, x.length));
    pa = x.a + x.length;
    pb = x.b + x.length;
  }
  f(a.substr(pa), b.substr(pb), view());
}

// What comparing the stretches between the anchors may cost at most: the search's work grows
// with the square of each stretch's difference, which is at most the stretch's length.
double cost_between(view a, view b, const std::vector<anchor>& anchors) {
  double cost = 0;
  for_each_stretch(a, b, anchors,
                   [&](view sa, view sb, view) { cost += square(sa.size() + sb.size()); });
  return cost;
}

std::vector<anchor> chain_of(view a, const word_list& wa, view b, const word_list& wb,
                             std::size_t count, bool sampled) {
  return disjoint(longest_chain(unique_common_runs(a, wa, b, wb, count, sampled)));
}

// Anchors for a and b: the chain that leaves the cheapest stretches between anchors, trying
// runs from the shortest up and stopping once the stretches together cost no more than one
// search may; none when no run of words does better than comparing the texts whole. Single
// words anchor ordinary prose; longer runs serve texts that repeat a small vocabulary, where
// no word is unique.
std::vector<anchor> find_anchors(view a, const word_list& wa, view b, const word_list& wb,
                                 std::size_t limit) {
  std::vector<anchor> best;
  double best_cost = square(a.size() + b.size());
  for (std::size_t count = 1; count <= longest_run; count *= 2) {
    auto chain = chain_of(a, wa, b, wb, count, false);
    const double cost = cost_between(a, b, chain);
    if (cost < best_cost) {
      best_cost = cost;
      best = std::move(chain);
      if (cost <= square(limit)) break;
    }
  }
  return best;
}

// Units that differ in one replaced region, less what its two sides share at either end.
std::size_t region_bound(view sa, view sb) {
  const std::size_t p = diff_engine::diff_common_prefix(sa, sb);
  const std::size_t s = diff_engine::diff_common_suffix(sa.substr(p), sb.substr(p));
  return sa.size() + sb.size() - 2 * (p + s);
}

// Where the piece of `text` that starts at `at` ends: a piece is a word with what follows it up
// to the next word (or, at the start, what precedes the first word).
std::size_t piece_end(view text, std::size_t at) {
  const auto& is_word = word_units();
  std::size_t i = at;
  while (i < text.size() && is_word[text[i]])
    ++i;
  while (i < text.size() && !is_word[text[i]])
    ++i;
  return i > at ? i : text.size();
}

// A bound on the difference of two texts, found by walking them piece by piece: what is equal
// is kept, and each run of unequal pieces is replaced, up to the nearest pair of equal pieces a
// few pieces on; where none is that near, the rest is replaced whole. Scattered edits come out
// close to their own length, at about the cost of reading the texts once. The walk stops once
// the bound is past `cap`.
std::size_t walk(view a, view b, std::size_t cap) {
  constexpr std::size_t reach = 8;  // pieces skipped on both sides together
  const auto& is_word = word_units();
  std::size_t bound = 0;
  std::size_t x = 0;
  std::size_t y = 0;
  std::array<std::size_t, reach + 2> ends_a{};
  std::array<std::size_t, reach + 2> ends_b{};
  while (x < a.size() && y < b.size() && bound <= cap) {
    const std::size_t p = diff_engine::diff_common_prefix(a.substr(x), b.substr(y));
    if (x + p == a.size() && y + p == b.size()) return bound;
    // Back to the start of the piece the two differ in: a piece starts where a word does, and
    // before the first difference both texts have their pieces in the same places.
    const auto starts_piece = [&](view t, std::size_t i) {
      return i < t.size() && is_word[t[i]] && !is_word[t[i - 1]];
    };
    std::size_t q = p;
    while (q > 0 && !(starts_piece(a, x + q) && starts_piece(b, y + q)))
      --q;
    x += q;
    y += q;
    // Up to reach + 1 pieces ahead on each side: piece k runs from ends[k - 1] (x for k = 0)
    // to ends[k].
    std::size_t na = 0;
    std::size_t nb = 0;
    for (std::size_t at = x; na < ends_a.size() && at < a.size(); at = ends_a[na++])
      ends_a[na] = piece_end(a, at);
    for (std::size_t at = y; nb < ends_b.size() && at < b.size(); at = ends_b[nb++])
      ends_b[nb] = piece_end(b, at);
    const auto start_a = [&](std::size_t k) { return k == 0 ? x : ends_a[k - 1]; };
    const auto start_b = [&](std::size_t k) { return k == 0 ? y : ends_b[k - 1]; };
    const auto same = [&](std::size_t i, std::size_t j) {
      return a.substr(start_a(i), ends_a[i] - start_a(i)) ==
             b.substr(start_b(j), ends_b[j] - start_b(j));
    };
    bool found = false;
    for (std::size_t k = 1; k <= reach && !found; ++k) {
      for (std::size_t i = 0; i <= k && !found; ++i) {
        const std::size_t j = k - i;
        if (i < na && j < nb && same(i, j)) {
          bound += start_a(i) - x + start_b(j) - y;
          x = start_a(i);
          y = start_b(j);
          found = true;
        }
      }
    }
    if (!found) break;
  }
  return bound + (a.size() - x) + (b.size() - y);
}

// Whether a sample of the runs already bounds the difference within the limit: a difference
// that keeps the sampled anchors and, between two of them, the better of replacing what
// differs whole and the walk piece by piece is a difference too. Scattered edits in a long text are
// told apart this way at a fraction of the cost of all anchors. Runs of four words serve here:
// nearly every one is unique, and with few edits most of them survive.
bool sample_fits(view a, const word_list& wa, view b, const word_list& wb, std::size_t limit) {
  const auto chain = chain_of(a, wa, b, wb, 4, true);
  if (chain.empty()) return false;
  std::size_t bound = 0;
  for_each_stretch(a, b, chain, [&](view sa, view sb, view) {
    if (bound <= limit) bound += std::min(region_bound(sa, sb), walk(sa, sb, limit));
  });
  return bound <= limit;
}

void push_equal(diff_list& out, view text) {
  if (!text.empty()) out.push_back({diff_operation::equal, std::u16string(text)});
}

std::size_t edit_length(const diff_list& diffs) {
  std::size_t n = 0;
  for (const auto& d : diffs) {
    if (d.operation != diff_operation::equal) n += d.text.size();
  }
  return n;
}

// Compares stretches between anchors, anchoring again inside any stretch that is still too
// long; all searches share one deadline.
class aligner {
 public:
  aligner(const diff_engine& engine, std::size_t limit)
      : engine_(engine), limit_(limit), deadline_(engine.deadline_from_now()) {}

  void between(view a, view b, const std::vector<anchor>& anchors, int depth,
               diff_list& out) const {
    for_each_stretch(a, b, anchors, [&](view sa, view sb, view common) {
      compare(sa, sb, depth, out);
      push_equal(out, common);
    });
  }

 private:
  void compare(view a, view b, int depth, diff_list& out) const {
    const std::size_t p = diff_engine::diff_common_prefix(a, b);
    push_equal(out, a.substr(0, p));
    a.remove_prefix(p);
    b.remove_prefix(p);
    const std::size_t s = diff_engine::diff_common_suffix(a, b);
    const view suffix = a.substr(a.size() - s);
    a.remove_suffix(s);
    b.remove_suffix(s);
    std::vector<anchor> anchors;
    if (a.size() + b.size() > limit_ && depth < max_depth)
      anchors = find_anchors(a, word_list(a), b, word_list(b), limit_);
    if (anchors.empty()) {
      auto diffs = engine_.diff_main(a, b, true, deadline_);
      out.insert(out.end(), std::make_move_iterator(diffs.begin()),
                 std::make_move_iterator(diffs.end()));
    } else {
      between(a, b, anchors, depth + 1, out);
    }
    push_equal(out, suffix);
  }

  const diff_engine& engine_;
  std::size_t limit_;
  diff_engine::clock::time_point deadline_;
};

}  // namespace

std::size_t anchored_diff::walk_bound(std::u16string_view old_text, std::u16string_view new_text,
                                      std::size_t cap) {
  return walk(old_text, new_text, cap);
}

diff_list anchored_diff::diff_main(std::u16string_view old_text,
                                   std::u16string_view new_text) const {
  const std::size_t p = diff_engine::diff_common_prefix(old_text, new_text);
  const std::size_t s = diff_engine::diff_common_suffix(old_text.substr(p), new_text.substr(p));
  const view a = old_text.substr(p, old_text.size() - p - s);
  const view b = new_text.substr(p, new_text.size() - p - s);
  // No difference is longer than the two differing middles together.
  if (a.size() + b.size() <= edit_limit) return engine.diff_main(old_text, new_text);
  const aligner align(engine, edit_limit);
  if (walk(a, b, edit_limit) <= edit_limit) return engine.diff_main(old_text, new_text);
  const word_list wa(a);
  const word_list wb(b);
  if (sample_fits(a, wa, b, wb, edit_limit)) return engine.diff_main(old_text, new_text);
  const auto anchors = find_anchors(a, wa, b, wb, edit_limit);
  if (anchors.empty()) return engine.diff_main(old_text, new_text);

  diff_list out;
  push_equal(out, old_text.substr(0, p));
  align.between(a, b, anchors, 1, out);
  push_equal(out, old_text.substr(old_text.size() - s));
  diff_engine::diff_cleanup_merge(out);
  // The anchored difference is no shorter than the shortest one; within the limit the search
  // is affordable, and its own result stands.
  if (edit_length(out) <= edit_limit) return engine.diff_main(old_text, new_text);
  return out;
}

}  // namespace varnex::diff
