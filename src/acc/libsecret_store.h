#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "acc/secret_store.h"
#include "core/async/event_queue.h"
#include "core/async/lifetime_guard.h"

namespace varnex::acc {

// The API key in the desktop's Secret Service (through libsecret), labelled for this
// program. Calls go out without waiting, and their answers are fetched on turns of the event
// queue while a call is out. A service that has not answered within the patience (a locked
// keyring waiting for its prompt, a bus whose service hangs) counts as absent for the rest of
// the run: the call reports failure, so that the key goes to the next store, and later calls
// report at once.
class libsecret_store : public secret_store {
 public:
  static constexpr std::chrono::milliseconds default_patience{10'000};

  // `application` tells this program's entry apart from others in the service.
  explicit libsecret_store(async::event_queue& queue, std::string application = "penlark-desktop",
                           std::chrono::milliseconds patience = default_patience);
  libsecret_store(const libsecret_store&) = delete;
  libsecret_store& operator=(const libsecret_store&) = delete;
  ~libsecret_store() override;

  const wstring& marker() const override;
  void store(const wstring& key, const stored_callback& done) override;
  void load(const loaded_callback& done) override;
  void erase() override;
  // Lets the stores and erases still out end, each within what is left of its patience (none
  // once the service has let a call go unanswered), and reports them as a poll would.
  void finish() override;

 private:
  struct call;

  void start(std::unique_ptr<call> owned);
  void poll();
  // Counts `polls` more for every call out and gives up on those past the patience.
  void give_up_overdue(int polls);

  async::event_queue& queue_;
  std::string application_;
  int patience_polls_;
  // A call went unanswered in this run.
  bool unanswered_ = false;
  // The calls out now, in the order they went.
  std::vector<call*> calls_;
  async::operation_handle poll_;
  async::lifetime_guard lifetime_;
};

}  // namespace varnex::acc
