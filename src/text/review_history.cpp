#include "text/review_history.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "text/text_document.h"
#include "tmvc/text_algorithms.h"

namespace varnex::text {
namespace {

text_action_result* live_result(const text_document& document, std::uint64_t id) {
  for (const auto& p : document.popups())
    if (auto* result = dynamic_cast<text_action_result*>(p.get());
        result && result->review_id() == id)
      return result;
  return nullptr;
}

bool fits(const text_document& document, const tmvc::range& r) {
  const auto in = [&](tmvc::position p) {
    return p.line < document.lines_size() && p.column <= document.line_size(p.line);
  };
  return in(r.start) && in(r.end) && !(r.end < r.start);
}

// Takes out what the entry's last step brought back and is still under review.
void take_back(text_document& document, std::vector<brought_back> restored, review_set& into) {
  for (brought_back& b : restored) {
    text_action_result* result = live_result(document, b.id);
    if (!result) continue;  // accepted, rejected or edited away since
    auto* rewrite = dynamic_cast<rewrite_action_result*>(result);
    if (!b.whole && rewrite) {
      const std::unordered_set<const text_rewrite*> which(b.fragments.begin(), b.fragments.end());
      for (std::unique_ptr<text_rewrite>& f : rewrite->take_rewrites(which))
        into.fragments.push_back({b.id, std::move(f)});
      if (rewrite->has_rewrites()) continue;
    }
    const tmvc::range own = result->range();
    into.results.push_back({b.id, document.remove_popup(result), own});
  }
}

// The old text of a stretch whose fragments all went back to their old texts.
wstring old_text_under(const text_document& document, const tmvc::range& span,
                       const std::vector<std::unique_ptr<text_rewrite>>& in_order) {
  wstring old;
  tmvc::position at = span.start;
  for (const auto& f : in_order) {
    old += tmvc::characters_str(document, {at, f->range().start});
    old += f->old_text();
    at = std::max(at, f->range().end);
  }
  old += tmvc::characters_str(document, {at, span.end});
  return old;
}

// Brings back what a step took out; returns what came back.
std::vector<brought_back> bring_back(text_document& document, review_set set) {
  std::vector<brought_back> restored;
  // Fragments by their results, in the order the results first appear.
  std::vector<std::uint64_t> owners;
  std::unordered_map<std::uint64_t, std::vector<std::unique_ptr<text_rewrite>>> by_owner;
  for (parked_fragment& f : set.fragments) {
    // Each comes back onto its own new text, or not at all.
    const tmvc::range r = f.fragment->range();
    if (!fits(document, r) || tmvc::characters_str(document, r) != f.fragment->new_text()) continue;
    auto [it, fresh] = by_owner.try_emplace(f.owner);
    if (fresh) owners.push_back(f.owner);
    it->second.push_back(std::move(f.fragment));
  }
  const auto take_fragments = [&](std::uint64_t id) {
    std::vector<std::unique_ptr<text_rewrite>> list;
    if (auto it = by_owner.find(id); it != by_owner.end()) list = std::move(it->second);
    by_owner.erase(id);
    return list;
  };
  for (parked_result& p : set.results) {
    if (!fits(document, p.range)) continue;
    p.popup->set_range(p.range);
    if (auto* rewrite = dynamic_cast<rewrite_action_result*>(p.popup.get()))
      rewrite->restore_rewrites(take_fragments(p.id));
    restored.push_back({p.id, true, {}});
    document.add_popup(std::move(p.popup));
  }
  for (std::uint64_t id : owners) {
    std::vector<std::unique_ptr<text_rewrite>> list = take_fragments(id);
    if (list.empty()) continue;
    if (auto* live = dynamic_cast<rewrite_action_result*>(live_result(document, id))) {
      brought_back b{id, false, {}};
      for (const auto& f : list)
        b.fragments.push_back(f.get());
      live->restore_rewrites(std::move(list));
      restored.push_back(std::move(b));
      continue;
    }
    // Their result went meanwhile (the user decided on the rest): they come back in a result
    // of their own over just their stretch, under the old identity.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
      return a->range().start < b->range().start;
    });
    tmvc::range span = list.front()->range();
    for (const auto& f : list)
      span.end = std::max(span.end, f->range().end);
    auto result = std::make_unique<rewrite_action_result>(&document, span,
                                                          old_text_under(document, span, list));
    result->set_review_id(id);
    result->restore_rewrites(std::move(list));
    restored.push_back({id, true, {}});
    document.add_popup(std::move(result));
  }
  return restored;
}

}  // namespace

review_annex& review_annex::of(std::unique_ptr<tmvc::modification_annex>& annex) {
  if (auto* review = dynamic_cast<review_annex*>(annex.get())) return *review;
  auto made = std::make_unique<review_annex>();
  review_annex& review = *made;
  annex = std::move(made);
  return review;
}

void step_with_review(text_document& document, tmvc::modification& entry, bool redo,
                      const std::function<void()>& apply) {
  // Nothing under review and nothing kept: the step is the edit alone.
  if (!entry.annex && !document.has_action_results()) return apply();
  review_annex& review = review_annex::of(entry.annex);
  review_set& taken = redo ? review.on_undo : review.on_redo;
  review_set& coming = redo ? review.on_redo : review.on_undo;
  // One notice of the change once the review fits the text again.
  text_document::batch_update batch(document);
  take_back(document, std::exchange(review.restored, {}), taken);
  {
    document.parking_ = &taken;
    struct parking_ends {
      text_document& document;
      ~parking_ends() { document.parking_ = nullptr; }
    } parking_guard{document};
    apply();
  }
  review.restored = bring_back(document, std::exchange(coming, {}));
}

}  // namespace varnex::text
