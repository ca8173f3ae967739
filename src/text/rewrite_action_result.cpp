#include "text/rewrite_action_result.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "text/review_history.h"
#include "text/text_diff.h"
#include "text/text_document.h"
#include "tmvc/text_algorithms.h"

namespace varnex::text {

// --- text_rewrite ---

bool text_rewrite::handle_insert(const tmvc::range& inserted) {
  return range_follows_insert(range_, inserted);
}

bool text_rewrite::handle_erase(const tmvc::range& erased) {
  return range_follows_erase(range_, erased);
}

tmvc::range text_rewrite::highlight_range() const {
  if (!range_.empty()) return range_;
  const std::uint64_t l = range_.start.line;
  const std::uint64_t c = range_.start.column;
  if (l >= document_->lines_size()) return range_;
  const wstring_view line = document_->line_view(l);
  if (line.empty()) {
    if (l == 0) return document_->lines_size() > 1 ? tmvc::range{{0, c}, {1, 0}} : range_;
    if (c > 0) return {{l, c - 1}, {l, c}};
    return {{l - 1, document_->line_size(l - 1)}, {l, 0}};
  }
  if (c == 0) return {{l, 0}, {l, 1}};
  if (c <= line.size() && line[c - 1] == u' ') return {{l, c - 1}, {l, c}};
  if (c < line.size()) return {{l, c}, {l, c + 1}};
  return {{l, c - 1}, {l, c}};
}

void text_rewrite::accept() {
  owner_->accept_rewrite(this);
}

void text_rewrite::reject() {
  owner_->reject_rewrite(this);
}

// --- rewrite_action_result ---

std::unique_ptr<rewrite_action_result> rewrite_action_result::from_difference(
    text_document* document, tmvc::range range, wstring old_text) {
  const wstring new_text = tmvc::characters_str(*document, range);
  const text_diff::replacements changes = text_diff::compute(old_text, new_text);
  auto result = std::make_unique<rewrite_action_result>(document, range, old_text);

  // Offsets of the new text turn into positions by one walk over it; a line feed is where the
  // document breaks its lines.
  tmvc::position at = range.start;
  std::uint64_t walked = 0;
  const auto position_of = [&](std::uint64_t offset) {
    for (; walked < offset; ++walked) {
      if (new_text[walked] == u'\n') {
        ++at.line;
        at.column = 0;
      } else {
        ++at.column;
      }
    }
    return at;
  };
  std::int64_t shift = 0;  // new offset minus old offset before the current replacement
  for (const text_diff_replacement& change : changes) {
    const std::uint64_t start =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(change.start) + shift);
    const std::uint64_t end = start + change.text.size();
    const tmvc::position from = position_of(start);
    const tmvc::position to = position_of(end);
    result->add_rewrite({from, to}, old_text.substr(change.start, change.end - change.start),
                        change.text);
    shift += static_cast<std::int64_t>(change.text.size()) -
             static_cast<std::int64_t>(change.end - change.start);
  }
  return result;
}

text_rewrite* rewrite_action_result::add_rewrite(tmvc::range range, wstring old_text,
                                                 wstring new_text) {
  if (!rewrites_.empty() && range.start < rewrites_.back()->range().end) ordered_ = false;
  rewrites_.push_back(std::make_unique<text_rewrite>(document_, this, range, std::move(old_text),
                                                     std::move(new_text)));
  return rewrites_.back().get();
}

std::unique_ptr<text_rewrite> rewrite_action_result::take_rewrite(text_rewrite* rewrite) {
  return take_from_back(rewrite);
}

// Searched from the back, where a whole rejection takes its fragments.
std::unique_ptr<text_rewrite> rewrite_action_result::take_from_back(const text_rewrite* rewrite) {
  auto it = std::find_if(rewrites_.rbegin(), rewrites_.rend(),
                         [rewrite](const auto& r) { return r.get() == rewrite; });
  if (it == rewrites_.rend()) return nullptr;
  std::unique_ptr<text_rewrite> taken = std::move(*it);
  rewrites_.erase(std::next(it).base());
  return taken;
}

std::vector<std::unique_ptr<text_rewrite>> rewrite_action_result::take_rewrites(
    const std::unordered_set<const text_rewrite*>& which) {
  std::vector<std::unique_ptr<text_rewrite>> taken;
  if (which.size() == 1) {
    // One fragment, as one rejection brought back: looked for from the back, where redoing
    // a whole rejection takes them, one by one.
    if (auto one = take_from_back(*which.begin())) taken.push_back(std::move(one));
    return taken;
  }
  auto kept = rewrites_.begin();
  for (auto it = rewrites_.begin(); it != rewrites_.end(); ++it) {
    if (which.contains(it->get())) {
      taken.push_back(std::move(*it));
      continue;
    }
    if (kept != it) *kept = std::move(*it);
    ++kept;
  }
  rewrites_.erase(kept, rewrites_.end());
  return taken;
}

void rewrite_action_result::restore_rewrites(std::vector<std::unique_ptr<text_rewrite>> back) {
  if (back.empty()) return;
  for (auto& r : back)
    r->owner_ = this;
  const auto by_start = [](const auto& a, const auto& b) {
    return a->range().start < b->range().start;
  };
  if (back.size() == 1 && ordered_) {
    // One fragment, as undoing one rejection brings back: put in its place by halving, after
    // those that start with it.
    const auto at = std::upper_bound(rewrites_.begin(), rewrites_.end(), back.front(), by_start);
    const bool fits_between =
        (at == rewrites_.begin() ||
         !(back.front()->range().start < (*std::prev(at))->range().end)) &&
        (at == rewrites_.end() || !((*at)->range().start < back.front()->range().end));
    if (!fits_between) ordered_ = false;
    rewrites_.insert(at, std::move(back.front()));
    return;
  }
  std::stable_sort(back.begin(), back.end(), by_start);
  std::vector<std::unique_ptr<text_rewrite>> merged;
  merged.reserve(rewrites_.size() + back.size());
  if (ordered_) {
    std::merge(std::make_move_iterator(rewrites_.begin()), std::make_move_iterator(rewrites_.end()),
               std::make_move_iterator(back.begin()), std::make_move_iterator(back.end()),
               std::back_inserter(merged), by_start);
  } else {
    std::move(rewrites_.begin(), rewrites_.end(), std::back_inserter(merged));
    std::move(back.begin(), back.end(), std::back_inserter(merged));
  }
  rewrites_ = std::move(merged);
  for (std::size_t i = 1; ordered_ && i < rewrites_.size(); ++i)
    if (rewrites_[i]->range().start < rewrites_[i - 1]->range().end) ordered_ = false;
}

std::vector<text_rewrite*> rewrite_action_result::rewrite_list() const {
  std::vector<text_rewrite*> list;
  list.reserve(rewrites_.size());
  for (const auto& r : rewrites_)
    list.push_back(r.get());
  return list;
}

std::vector<text_rewrite*> rewrite_action_result::rewrites_on_lines(std::uint64_t first,
                                                                   std::uint64_t last) const {
  std::vector<text_rewrite*> list;
  const auto on_lines = [&](const auto& r) {
    return r->range().end.line >= first && r->range().start.line <= last;
  };
  if (!ordered_) {
    for (const auto& r : rewrites_)
      if (on_lines(r)) list.push_back(r.get());
    return list;
  }
  // In order both the starts and the ends of the fragments never go back.
  auto it = std::partition_point(rewrites_.begin(), rewrites_.end(),
                                 [first](const auto& r) { return r->range().end.line < first; });
  for (; it != rewrites_.end() && (*it)->range().start.line <= last; ++it)
    list.push_back(it->get());
  return list;
}

bool rewrite_action_result::in_document() const {
  const auto& popups = document_->popups();
  return std::any_of(popups.begin(), popups.end(),
                     [this](const auto& p) { return p.get() == this; });
}

void rewrite_action_result::accept_rewrite(text_rewrite* rewrite) {
  if (in_document()) end_rewrite(rewrite, false);
}

void rewrite_action_result::reject_rewrite(text_rewrite* rewrite) {
  if (in_document()) end_rewrite(rewrite, true);
}

bool rewrite_action_result::end_rewrite(text_rewrite* rewrite, bool reject) {
  text_document* document = document_;
  std::unique_ptr<text_rewrite> taken;
  bool last = false;
  {
    text_document::batch_update batch(*document);
    taken = take_rewrite(rewrite);
    if (!taken) return false;
    if (reject) {
      // Taken out first, so the fragment takes no part in the notices of its own edits; the
      // other fragments follow them as usual.
      const tmvc::range r = taken->range();
      const tmvc::range own = range();
      const std::uint64_t id = review_id();
      editing_ = true;
      struct editing_ends {
        bool& flag;
        ~editing_ends() { flag = false; }
      } editing_guard{editing_};
      auto t = document->begin_transaction();
      t.erase_characters(r);
      t.insert_characters(r.start, wstring_view(taken->old_text()));
      // Undoing the entry brings the fragment back under review, and with the last one the
      // result, each where it stood before.
      review_set& back = review_annex::of(t.annex()).on_undo;
      back.fragments.push_back({id, std::move(taken)});
      last = rewrites_.empty();
      if (last) {
        back.results.push_back({id, document->remove_popup(this), own});
        // This result is now kept by the undo entry: below, only locals.
      }
    } else if ((last = rewrites_.empty())) {
      std::unique_ptr<text_popup> self = document->remove_popup(this);
      // `self` ends here and this result with it: below, only locals.
    }
  }
  taken.reset();
  return last;
}

void rewrite_action_result::accept() {
  end_all(false);
}

void rewrite_action_result::reject() {
  end_all(true);
}

void rewrite_action_result::end_all(bool reject) {
  if (!in_document()) return;
  text_document* document = document_;
  text_document::batch_update batch(*document);
  if (!reject || rewrites_.empty()) {
    // Accepting leaves the text as it is, so every fragment goes at once with the result.
    std::vector<std::unique_ptr<text_rewrite>> taken = std::exchange(rewrites_, {});
    std::unique_ptr<text_popup> self = document->remove_popup(this);
    self.reset();
    // This result is gone by now; the fragments go after it, as one by one.
    return;
  }
  // In order, the last fragment first: the edits of a rejection then never move the fragments
  // still waiting, which all stand before it, and each edit touches none of them.
  if (ordered_) {
    while (!end_rewrite(rewrites_.back().get(), true)) {
    }
  } else {
    while (!end_rewrite(rewrites_.front().get(), true)) {
    }
  }
  // This result is gone by now; the batch holds its own pointer to the document.
}

// In order, only the fragments that the edit can reach follow it: those that end at or before
// its start stay as they are, and after an edit within one line so do those on later lines.
template <class Follow>
bool rewrite_action_result::follow_edit(Follow&& follow, const tmvc::range& edit,
                                        const tmvc::range& own) {
  if (rewrites_.empty()) {
    set_range(own);
    return true;
  }
  auto first = rewrites_.begin();
  auto last = rewrites_.end();
  if (ordered_) {
    first = std::partition_point(first, last,
                                 [&](const auto& r) { return r->range().end <= edit.start; });
    if (edit.start.line == edit.end.line)
      last = std::partition_point(
          first, last, [&](const auto& r) { return r->range().start.line <= edit.end.line; });
  }
  // Kept fragments close up in order; a dropped one goes when a kept one takes its place.
  auto kept = first;
  for (auto it = first; it != last; ++it) {
    if (!follow(**it)) {
      document_->discard_rewrite(review_id(), std::move(*it));
      continue;
    }
    if (kept != it) *kept = std::move(*it);
    ++kept;
  }
  rewrites_.erase(kept, last);
  set_range(own);
  return !rewrites_.empty() || editing_;
}

void rewrite_action_result::add_edges(std::vector<tmvc::position>& edges) const {
  text_action_result::add_edges(edges);
  for (const auto& rewrite : rewrites_) {
    edges.push_back(rewrite->range().start);
    edges.push_back(rewrite->range().end);
  }
}

bool rewrite_action_result::handle_insert(const tmvc::range& inserted) {
  return follow_edit([&](text_rewrite& r) { return r.handle_insert(inserted); }, inserted,
                     update_range_after_insert(range(), inserted));
}

bool rewrite_action_result::handle_erase(const tmvc::range& erased) {
  return follow_edit([&](text_rewrite& r) { return r.handle_erase(erased); }, erased,
                     update_range_after_erase(range(), erased));
}

}  // namespace varnex::text
