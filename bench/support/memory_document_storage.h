#pragma once

// Shared pieces of the benchmarks over the cloud document list: the fastest of the runs, and
// a document storage in memory whose list answer can wait until documents made meanwhile are
// items of the list.

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/async/event_queue.h"
#include "documents/document_storage.h"

namespace varnex::bench {

using namespace std::chrono_literals;
using varnex::document_storage;
using varnex::document_storage_item;
using varnex::wstring;

inline double fastest(const std::vector<double>& runs) {
  return *std::min_element(runs.begin(), runs.end());
}

inline wstring decimal(int n) {
  return varnex::widen_bytes(std::to_string(n));
}

// A storage in memory: the list answer comes after `answer_delay`, so that creations made
// meanwhile are in the list when it arrives; creations are numbered from zero.
class memory_storage : public document_storage {
 public:
  memory_storage(varnex::async::event_queue& queue, std::vector<document_storage_item> answer,
                 std::chrono::milliseconds answer_delay)
      : queue_(queue), answer_(std::move(answer)), answer_delay_(answer_delay) {}

  handle get_list(const callback<std::vector<document_storage_item>>& done) override {
    const auto deliver = [this, done] { done(std::move(answer_)); };
    if (answer_delay_ == 0ms) return queue_.post_action(deliver);
    return queue_.post_action_delayed(answer_delay_, deliver);
  }
  handle create(wstring name, const bytes&, const callback<document_storage_item>& done) override {
    return queue_.post_action(
        [done, item = document_storage_item{decimal(next_id_++), std::move(name), 0, ""}] {
          done(item);
        });
  }
  handle save(const wstring&, const wstring&, const bytes&, const callback<bool>& d) override {
    return unused(d);
  }
  handle delete_document(const wstring&, const callback<bool>& d) override { return unused(d); }
  handle load(const wstring&, const callback<bytes>& d) override { return unused(d); }
  handle update(const document_storage_item&, const callback<bool>& d) override {
    return unused(d);
  }

 private:
  template <typename T>
  handle unused(const callback<T>& done) {
    return queue_.post_action(
        [done] { done(varnex::async::async_result<T>::failure(u"not in this benchmark")); });
  }

  varnex::async::event_queue& queue_;
  std::vector<document_storage_item> answer_;
  std::chrono::milliseconds answer_delay_;
  int next_id_ = 0;
};

}  // namespace varnex::bench
