#pragma once

#include <boost/signals2/signal.hpp>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/async/event_queue.h"
#include "documents/document_storage.h"

namespace varnex {

// One of the user's cloud documents; owned by the list, valid until the list signals its
// removal or goes.
struct cloud_document_list_item {
  wstring id;
  wstring name;
  std::int64_t time = 0;  // whole seconds; zero until saved through the list in this run
  std::string chat_id;    // UTF-8; empty when the document has no chat
};

// The user's cloud documents, loaded once from the storage and kept in line with every
// change made through the list. Each completion emits its signal before the caller's
// callback runs, so listeners already see the new state.
//
// Operations that change the service run to their end even when the caller drops its handle
// (the handle then only suppresses the caller's callback), so the list never misses a
// document that was created or deleted. Saves and renames of one item run one after another,
// and a save sends the name the item has when it starts, so neither overwrites the other.
class cloud_document_list {
 public:
  using item = cloud_document_list_item;
  using bytes = document_storage::bytes;
  template <typename T>
  using callback = document_storage::callback<T>;
  using handle = async::operation_handle;

  boost::signals2::signal<void(item*)> item_added;
  // Emitted while the item is still in the list and alive. While a load answer's removals
  // are signalled, one by one in list order, the list holds the items that stay, in order,
  // with the one going at its place among them.
  boost::signals2::signal<void(item*)> item_removed;
  boost::signals2::signal<void(item*)> item_changed;
  boost::signals2::signal<void(const wstring&)> list_error;

  // Starts loading the list; `loaded` runs once after a successful load.
  cloud_document_list(async::event_queue& queue, std::unique_ptr<document_storage> storage,
                      std::function<void()> loaded);
  cloud_document_list(const cloud_document_list&) = delete;
  cloud_document_list& operator=(const cloud_document_list&) = delete;
  // Emits nothing; operations still running are cancelled.
  ~cloud_document_list();

  const std::vector<std::unique_ptr<item>>& items() const { return items_; }

  // "New Document", else "New Document 2", 3, ...: the first that no item is named.
  wstring new_document_name() const;

  handle create(wstring name, const bytes& content, const callback<item*>& done);
  handle save(const item* it, const bytes& content, const callback<bool>& done);
  handle delete_document(const item* it, const callback<bool>& done);
  // Gives the item this name and chat id. A value equal to the item's own when this is
  // called is taken as unchanged: the request carries the item's value when it goes out.
  handle update(const item* it, wstring name, std::string chat_id, const callback<bool>& done);
  handle load(const item* it, const callback<bytes>& done);

 private:
  class operation;
  struct target;

  operation* track(item* it, bool one_at_a_time, bool sends_content);
  std::shared_ptr<target> target_of(item* it);
  void begin(operation* op);
  void start_next(target& t);
  void settle(operation* op);
  void on_loaded(const async::async_result<std::vector<document_storage_item>>& result);
  // Brings the items in line with a load's answer, matching by id.
  void reconcile(const std::vector<document_storage_item>& answer);
  // Signals that the item goes and detaches its operations; the caller takes it out.
  void forget(item* it);
  void remove(item* it);
  // Takes out the items marked in `gone` (one flag per item), in list order.
  void remove_marked(const std::vector<bool>& gone);
  item* append(const document_storage_item& entry);

  async::event_queue& queue_;
  std::unique_ptr<document_storage> storage_;
  handle list_load_;
  std::vector<std::unique_ptr<item>> items_;
  std::function<void()> loaded_;
  // The list's own operations on the storage, the latest first, linked through themselves so
  // that one that ends leaves without a search.
  operation* operations_ = nullptr;
  // The items that operations work on, as those operations know them.
  std::unordered_map<const item*, std::shared_ptr<target>> targets_;
};

}  // namespace varnex
