#include "documents/cloud_document_list.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/async/self_deleting_operation.h"

namespace varnex {

namespace {

std::int64_t now_in_seconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

// An item as the operations on it know it. Its saves and updates go one after another, in
// call order, also once it has gone: then its fields as they were stand in for it.
struct cloud_document_list::target {
  item* it;  // null once the item has gone
  item last;
  // Its saves and updates not yet finished, in call order, linked through `next_in_turn`;
  // only the first has started.
  operation* first = nullptr;
  operation* latest = nullptr;

  const item& fields() const { return it ? *it : last; }
};

// One operation of the list on the storage, and the caller's side of its handle: cancelling
// only keeps the caller's callback from running, while the storage operation (which the
// list holds) runs on and the list still takes in its result. It finishes with its result,
// or with the list.
class cloud_document_list::operation : public async::self_deleting_operation {
 public:
  operation(cloud_document_list* list, std::shared_ptr<target> on, bool one_at_a_time,
            bool sends_content)
      : list(list), on(std::move(on)), one_at_a_time(one_at_a_time), sends_content(sends_content) {}

  ~operation() override {
    if (list) {
      (before ? before->after : list->operations_) = after;
      if (after) after->before = before;
    }
  }

  // The item worked on; null for a creation and once the item has gone.
  item* target_item() const { return on ? on->it : nullptr; }

  cloud_document_list* list;
  // The neighbours in the list's operations, while the list lives.
  operation* before = nullptr;
  operation* after = nullptr;
  std::shared_ptr<target> on;         // null for a creation
  operation* next_in_turn = nullptr;  // the next save or update of the same item
  const bool one_at_a_time;
  // A save carries the user's text: it is sent even when its caller has given up.
  const bool sends_content;
  // Sends the operation; kept only while it waits for an earlier one on the same item.
  std::function<handle()> starter;
  handle running;
  bool started = false;
};

cloud_document_list::cloud_document_list(async::event_queue& queue,
                                         std::unique_ptr<document_storage> storage,
                                         std::function<void()> loaded)
    : queue_(queue), storage_(std::move(storage)), loaded_(std::move(loaded)) {
  list_load_ = storage_->get_list(
      [this](const async::async_result<std::vector<document_storage_item>>& result) {
        on_loaded(result);
      });
}

cloud_document_list::~cloud_document_list() {
  items_.clear();
  list_load_.reset();
  for (operation* op = std::exchange(operations_, nullptr); op;) {
    operation* next = op->after;
    op->list = nullptr;
    op->on.reset();
    op->starter = nullptr;
    op->running.reset();
    op->finish();
    op = next;
  }
  targets_.clear();
  storage_.reset();
}

// One pass marks which of the candidates are taken; with n items a free one is found among
// the first n + 1, so larger numbers need no mark.
wstring cloud_document_list::new_document_name() const {
  static constexpr wstring_view base = u"New Document";
  bool base_taken = false;
  std::vector<bool> taken(items_.size() + 2);
  for (const auto& it : items_) {
    const wstring_view name = it->name;
    if (!name.starts_with(base)) continue;
    const wstring_view rest = name.substr(base.size());
    if (rest.empty()) {
      base_taken = true;
      continue;
    }
    // Only the exact form of a candidate counts: one space, digits without a leading zero.
    if (rest.size() < 2 || rest.size() > 10 || rest[0] != u' ' || rest[1] == u'0') continue;
    std::size_t n = 0;
    bool digits = true;
    for (const char16_t c : rest.substr(1)) {
      digits = digits && c >= u'0' && c <= u'9';
      n = n * 10 + (c - u'0');
    }
    if (digits && n < taken.size()) taken[n] = true;
  }
  if (!base_taken) return wstring(base);
  std::size_t n = 2;
  while (n < taken.size() && taken[n])
    ++n;
  return wstring(base) + u" " + widen_bytes(std::to_string(n));
}

cloud_document_list::operation* cloud_document_list::track(item* it, bool one_at_a_time,
                                                           bool sends_content) {
  auto* op = new operation(this, it ? target_of(it) : nullptr, one_at_a_time, sends_content);
  op->after = std::exchange(operations_, op);
  if (op->after) op->after->before = op;
  return op;
}

std::shared_ptr<cloud_document_list::target> cloud_document_list::target_of(item* it) {
  auto& t = targets_[it];
  if (!t) t = std::make_shared<target>(target{it, {}, {}});
  return t;
}

// Starts a save or rename now, unless one of its item is under way; the waiting ones start
// in the order they were asked for, each when the one before has finished.
void cloud_document_list::begin(operation* op) {
  target& t = *op->on;
  const bool idle = !t.first;
  (idle ? t.first : t.latest->next_in_turn) = op;
  t.latest = op;
  if (idle) start_next(t);
}

void cloud_document_list::start_next(target& t) {
  while (operation* op = t.first) {
    op->started = true;
    // Nothing has reached the service, so a rename whose caller gave up meanwhile changes
    // nothing; a save still goes, or the user's last edits would be lost.
    if (!op->cancelled() || op->sends_content) {
      op->running = std::exchange(op->starter, nullptr)();
      return;
    }
    t.first = op->next_in_turn;
    op->finish();
  }
}

void cloud_document_list::settle(operation* op) {
  // Taken first: the operation may go now, and with it the last hold on its item's target.
  std::shared_ptr<target> t;
  if (op->one_at_a_time && op->on->first == op) {
    t = op->on;
    t->first = op->next_in_turn;
  }
  op->finish();
  if (t) start_next(*t);
}

namespace {

// The caller's callback goes last: it may drop its handle or even the list.
template <typename T, typename Settle>
void finish(bool notify, const document_storage::callback<T>& done,
            const async::async_result<T>& result, Settle&& settle) {
  const auto callback = done;
  settle();
  if (notify) callback(result);
}

}  // namespace

cloud_document_list::handle cloud_document_list::create(wstring name, const bytes& content,
                                                        const callback<item*>& done) {
  operation* op = track(nullptr, false, false);
  op->started = true;
  op->running =
      storage_->create(std::move(name), content,
                       [this, op, done](const async::async_result<document_storage_item>& r) {
                         const auto result = r ? async::async_result<item*>(append(r.value()))
                                               : async::async_result<item*>::failure(r.error());
                         finish(!op->cancelled(), done, result, [&] { settle(op); });
                       });
  return handle(op);
}

cloud_document_list::handle cloud_document_list::save(const item* it, const bytes& content,
                                                      const callback<bool>& done) {
  operation* op = track(const_cast<item*>(it), true, true);
  op->starter = [this, op, content, done] {
    const item& fields = op->on->fields();
    return storage_->save(fields.id, fields.name, content,
                          [this, op, done](const async::async_result<bool>& result) {
                            if (item* target = op->target_item(); result && target) {
                              target->time = now_in_seconds();
                              item_changed(target);
                            }
                            finish(!op->cancelled(), done, result, [&] { settle(op); });
                          });
  };
  begin(op);
  return handle(op);
}

cloud_document_list::handle cloud_document_list::update(const item* it, wstring name,
                                                        std::string chat_id,
                                                        const callback<bool>& done) {
  // A field passed as the item has it now is one the caller does not change: it is read
  // when the request goes out, so that an update still waiting keeps what the one before it
  // changed (a rename, a new chat id) instead of writing the old value back.
  std::optional<wstring> new_name;
  if (name != it->name) new_name = std::move(name);
  std::optional<std::string> new_chat_id;
  if (chat_id != it->chat_id) new_chat_id = std::move(chat_id);
  operation* op = track(const_cast<item*>(it), true, false);
  op->starter = [this, op, new_name = std::move(new_name), new_chat_id = std::move(new_chat_id),
                 done] {
    const item& fields = op->on->fields();
    const document_storage_item entry{fields.id, new_name.value_or(fields.name), fields.time,
                                      new_chat_id.value_or(fields.chat_id)};
    return storage_->update(entry,
                            [this, op, entry, done](const async::async_result<bool>& result) {
                              // The time stays: a save may have set it since this update started.
                              if (item* target = op->target_item(); result && target) {
                                target->name = entry.name;
                                target->chat_id = entry.chat_id;
                                item_changed(target);
                              }
                              finish(!op->cancelled(), done, result, [&] { settle(op); });
                            });
  };
  begin(op);
  return handle(op);
}

cloud_document_list::handle cloud_document_list::delete_document(const item* it,
                                                                 const callback<bool>& done) {
  operation* op = track(const_cast<item*>(it), false, false);
  op->started = true;
  op->running =
      storage_->delete_document(it->id, [this, op, done](const async::async_result<bool>& result) {
        if (item* target = op->target_item(); result && target) remove(target);
        finish(!op->cancelled(), done, result, [&] { settle(op); });
      });
  return handle(op);
}

cloud_document_list::handle cloud_document_list::load(const item* it, const callback<bytes>& done) {
  return storage_->load(it->id, done);
}

void cloud_document_list::on_loaded(
    const async::async_result<std::vector<document_storage_item>>& result) {
  list_load_.reset();
  if (!result) return list_error(result.error());
  reconcile(result.value());
  if (auto loaded = std::exchange(loaded_, nullptr)) loaded();
}

void cloud_document_list::reconcile(const std::vector<document_storage_item>& answer) {
  // One map from each id to the first item with it, built once, and each entry's match
  // kept, so the whole answer costs one lookup per entry and per item. Keys view the items'
  // own ids, which nothing here reassigns; a removed item's key goes with it.
  struct known_id {
    std::size_t first;    // index into `known`
    bool listed = false;  // the answer has an entry with this id
  };
  std::vector<item*> known;
  known.reserve(items_.size() + answer.size());
  std::unordered_map<wstring_view, known_id> by_id;
  by_id.reserve(items_.size() + answer.size());
  std::vector<known_id*> key_of;  // each item's map entry; entries stay put as the map grows
  key_of.reserve(items_.size());
  for (const auto& it : items_) {
    key_of.push_back(&by_id.try_emplace(it->id, known_id{known.size()}).first->second);
    known.push_back(it.get());
  }
  constexpr std::size_t unmatched = SIZE_MAX;
  std::vector<std::size_t> match(answer.size(), unmatched);
  for (std::size_t i = 0; i < answer.size() && !by_id.empty(); ++i) {
    if (auto found = by_id.find(answer[i].id); found != by_id.end()) {
      found->second.listed = true;
      match[i] = found->second.first;
    }
  }

  // Decided before anything is erased: items with one id share their map entry.
  std::vector<char> gone(key_of.size());  // 1: goes, 2: goes and its id's key with it
  for (std::size_t i = 0; i < key_of.size(); ++i)
    if (!key_of[i]->listed) gone[i] = key_of[i]->first == i ? 2 : 1;
  std::vector<bool> goes(gone.size());
  for (std::size_t i = 0; i < gone.size(); ++i) {
    goes[i] = gone[i] != 0;
    if (gone[i] == 2) by_id.erase(known[i]->id);  // the key views this item's id
  }
  remove_marked(goes);  // `items_` is still in the order of `known`

  items_.reserve(items_.size() + answer.size());
  for (std::size_t i = 0; i < answer.size(); ++i) {
    const auto& entry = answer[i];
    // An id that no item had may come again later in the answer; such keys view the
    // answer's own ids, which outlive this.
    if (match[i] == unmatched) {
      const auto [found, added] = by_id.try_emplace(entry.id, known_id{known.size(), true});
      if (added) {
        known.push_back(append(entry));
        continue;
      }
      match[i] = found->second.first;
    }
    item* it = known[match[i]];
    if (it->name == entry.name && it->time == entry.time && it->chat_id == entry.chat_id) continue;
    it->name = entry.name;
    it->time = entry.time;
    it->chat_id = entry.chat_id;
    item_changed(it);
  }
}

cloud_document_list::item* cloud_document_list::append(const document_storage_item& entry) {
  items_.push_back(std::make_unique<item>(item{entry.id, entry.name, entry.time, entry.chat_id}));
  item* added = items_.back().get();
  item_added(added);
  return added;
}

// Saves and renames still waiting for the item keep its fields and go on one after another;
// every operation on it then forgets it.
void cloud_document_list::forget(item* it) {
  item_removed(it);
  if (auto found = targets_.find(it); found != targets_.end()) {
    target& t = *found->second;
    t.last = *it;
    t.it = nullptr;
    targets_.erase(found);
  }
}

void cloud_document_list::remove(item* it) {
  forget(it);
  std::erase_if(items_, [it](const std::unique_ptr<item>& p) { return p.get() == it; });
}

// The items that stay are gathered first, in order; then each one that goes is put back at
// its place among them for its signal and taken out again, so that the signal finds it in
// the list and none of those signalled before it. Moving from one place to the next moves
// only the items between, so the whole costs one pass over the list, not one per item.
void cloud_document_list::remove_marked(const std::vector<bool>& gone) {
  std::vector<std::unique_ptr<item>> going;
  std::vector<std::size_t> place;  // the number of staying items before each one that goes
  std::size_t kept = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (gone[i]) {
      going.push_back(std::move(items_[i]));
      place.push_back(kept);
    } else {
      items_[kept++] = std::move(items_[i]);
    }
  }
  if (going.empty()) return;
  // One free slot, at the end; moving it from one place to another shifts only the items
  // between by one.
  items_.resize(kept + 1);
  std::size_t hole = kept;
  const auto move_hole = [this, &hole](std::size_t to) {
    const auto at = [this](std::size_t i) {
      return items_.begin() + static_cast<std::ptrdiff_t>(i);
    };
    if (to < hole)
      std::rotate(at(to), at(hole), at(hole + 1));
    else if (to > hole)
      std::rotate(at(hole), at(hole + 1), at(to + 1));
    hole = to;
  };
  for (std::size_t k = 0; k < going.size(); ++k) {
    move_hole(place[k]);
    items_[hole] = std::move(going[k]);
    forget(items_[hole].get());
    items_[hole].reset();
  }
  move_hole(kept);
  items_.pop_back();
}

}  // namespace varnex
