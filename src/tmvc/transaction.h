#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "tmvc/modification.h"
#include "tmvc/modification_history.h"
#include "tmvc/simple_text_model.h"
#include "tmvc/text_algorithms.h"

namespace tmvc {

// A scoped group of edits: each edit signals at once, and the group becomes one undo entry
// when the transaction ends (an empty group is dropped silently).
template <class Char>
class transaction {
 public:
  using model_type = basic_simple_text_model<Char>;
  using history_type = modification_history<Char>;

  transaction(model_type& model, history_type& history)
      : model_(&model), history_(&history), group_(std::make_unique<modification_group>()) {}

  transaction(transaction&& other) noexcept
      : model_(other.model_), history_(other.history_), group_(std::move(other.group_)) {
    other.model_ = nullptr;
  }
  transaction(const transaction&) = delete;
  transaction& operator=(const transaction&) = delete;
  transaction& operator=(transaction&&) = delete;

  ~transaction() {
    if (group_ && !group_->items.empty()) history_->add(std::move(group_));
  }

  // Both check their positions first (std::out_of_range, nothing changes).
  range insert_characters(position p, std::basic_string_view<Char> chars) {
    model_->check(p);
    if (chars.empty()) return {p, p};
    const range r = model_insert(*model_, p, chars);
    group_->items.push_back(std::make_unique<insert_modification<Char>>(
        r, std::vector<Char>(chars.begin(), chars.end())));
    return r;
  }
  range insert_characters(position p, const std::vector<Char>& chars) {
    return insert_characters(p, std::basic_string_view<Char>(chars.data(), chars.size()));
  }

  // What the entry keeps beside its edits; it goes with the group when the group is empty.
  std::unique_ptr<modification_annex>& annex() { return group_->annex; }

  void erase_characters(const range& r) {
    model_->check(r);
    if (r.empty()) return;
    auto chars = characters_vector(*model_, r);
    model_erase(*model_, r);
    group_->items.push_back(std::make_unique<erase_modification<Char>>(r, std::move(chars)));
  }

 private:
  model_type* model_;
  history_type* history_;
  std::unique_ptr<modification_group> group_;
};

}  // namespace tmvc
