#include "documents/cloud_ai_text_document.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "agent/text_agent.h"
#include "core/async/self_deleting_operation.h"
#include "core/utf8.h"
#include "text/text_document.h"

namespace varnex {

// One caller's wait for a save, and the caller's side of its handle. It finishes when it is
// answered, cancelled or the document has gone.
class cloud_ai_text_document::request : public async::self_deleting_operation {
 public:
  request(cloud_ai_text_document* doc, save_callback done) : doc(doc), done(std::move(done)) {}
  ~request() override {
    if (doc) doc->forget(this);
  }

  // A caller who gives up before the answer is no longer waited for.
  void cancel() override {
    self_deleting_operation::cancel();
    finish();
  }

  cloud_ai_text_document* doc;
  save_callback done;
};

cloud_ai_text_document::cloud_ai_text_document(cloud_document_list& list,
                                               cloud_document_list_item* item,
                                               async::event_queue& queue,
                                               std::unique_ptr<text::text_document> doc,
                                               std::unique_ptr<text::text_agent> agent,
                                               chat_history history)
    : ai_text_document(std::move(doc), std::move(agent), std::move(history)),
      cloud_document(list, item),
      queue_(queue) {
  auto& d = text_doc();
  const auto changed = [this](const tmvc::range&) { on_text_modified(); };
  text_connections_.emplace_back(d.after_inserted.connect(changed));
  text_connections_.emplace_back(d.after_erased.connect(changed));
  text_connections_.emplace_back(d.after_replaced.connect(changed));
}

cloud_ai_text_document::~cloud_ai_text_document() {
  text_connections_.clear();
  autosave_wait_.reset();
  lifetime_.retire();
  // The list lets the save run to its end on the service; only its report is dropped.
  save_in_flight_.reset();
  running_.clear();
  waiting_.clear();
  for (request* r : std::exchange(requests_, {})) {
    r->doc = nullptr;
    r->finish();
  }
}

cloud_ai_text_document::request* cloud_ai_text_document::add_request(save_callback done,
                                                                     bool has_handle) {
  auto* r = new request(this, std::move(done));
  requests_.push_back(r);
  (save_in_flight_ ? waiting_ : running_).push_back(r);
  if (!has_handle) r->release_operation();
  return r;
}

void cloud_ai_text_document::forget(request* r) {
  std::erase(requests_, r);
  std::erase(running_, r);
  std::erase(waiting_, r);
}

async::operation_handle cloud_ai_text_document::save(const save_callback& done) {
  const bool idle = !save_in_flight_;
  request* r = add_request(done, true);
  if (idle) start_save();
  return async::operation_handle(r);
}

cloud_document_list::bytes cloud_ai_text_document::content_of(const text::text_document& doc) {
  const std::string text = to_utf8(doc.plain_text());
  const auto* first = reinterpret_cast<const std::byte*>(text.data());
  return cloud_document_list::bytes(first, first + text.size());
}

void cloud_ai_text_document::start_save() {
  const cloud_document_list::bytes content = content_of(text_doc());
  const std::uint64_t change_count = change_count_;
  save_in_flight_ =
      list().save(item(), content, lifetime_.guard([this, change_count](const save_result& result) {
        on_saved(change_count, result);
      }));
}

void cloud_ai_text_document::on_saved(std::uint64_t change_count, const save_result& result) {
  save_in_flight_.reset();
  std::vector<request*> answered = std::exchange(running_, {});
  // A caller who gave up before the answer leaves the document as it was.
  const bool wanted = std::any_of(answered.begin(), answered.end(),
                                  [](const request* r) { return !r->cancelled(); });
  // What waited goes out now, with the text as it is now.
  running_ = std::exchange(waiting_, {});
  std::erase_if(running_, [](const request* r) { return r->cancelled(); });
  if (!running_.empty()) start_save();

  const auto alive = lifetime_.watch_owner();
  if (wanted && result.ok() && result.value() && change_count == change_count_)
    text_doc().set_modified(false);
  if (alive.owner_gone()) return;
  // A callback may give up any request, its own or one still to come here: those are held
  // until the loop is done, and one cancelled meanwhile gets no answer.
  std::deque<async::self_deleting_operation::hold> held;
  for (request* r : answered)
    held.emplace_back(*r);
  for (request* r : answered) {
    const bool cancelled = r->cancelled();
    r->finish();
    if (cancelled) continue;
    const save_callback done = r->done;
    if (done) done(result);
    // The document's destructor has finished every request.
    if (alive.owner_gone()) return;
  }
}

void cloud_ai_text_document::on_text_modified() {
  ++change_count_;
  autosave_wait_ = queue_.post_action_delayed(autosave_delay, [this] { on_autosave_timer(); });
}

void cloud_ai_text_document::on_autosave_timer() {
  autosave_started();
  const bool idle = !save_in_flight_;
  // Given up at once: the save runs on, and `saved` follows whatever its result.
  add_request([this](const save_result& result) { saved(result); }, false);
  if (idle) start_save();
}

}  // namespace varnex
