#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "core/async/event_queue.h"
#include "core/async/lifetime_guard.h"
#include "documents/ai_text_document.h"
#include "documents/cloud_document.h"

namespace varnex {

// The AI text document of an item of the cloud document list. It saves through the list and
// saves itself 10 s after the last change of its text.
//
// One save of the document runs at a time, so older content can never land after newer: a
// save asked for meanwhile waits and then sends the content of that moment, one save for all
// who asked. A save clears the modified state only when the text has not changed since its
// content was taken. Completions check that the document still lives; a document destroyed
// while it saves lets the save run to its end on the service and reports nothing.
class cloud_ai_text_document : public virtual ai_text_document, public virtual cloud_document {
 public:
  static constexpr std::chrono::milliseconds autosave_delay{10'000};

  cloud_ai_text_document(cloud_document_list& list, cloud_document_list_item* item,
                         async::event_queue& queue, std::unique_ptr<text::text_document> doc,
                         std::unique_ptr<text::text_agent> agent, chat_history history);
  ~cloud_ai_text_document() override;

  async::operation_handle save(const save_callback& done) override;

  // What a save sends: the text as UTF-8, lines ended by line feeds, none after the last.
  static cloud_document_list::bytes content_of(const text::text_document& doc);

  // Starts the autosave wait again; called on every change of the text.
  void on_text_modified();
  // Runs an autosave once the wait has passed.
  void on_autosave_timer();

 private:
  class request;

  request* add_request(save_callback done, bool has_handle);
  void start_save();
  void on_saved(std::uint64_t change_count, const save_result& result);
  void forget(request* r);

  async::event_queue& queue_;
  async::operation_handle autosave_wait_;
  std::vector<boost::signals2::scoped_connection> text_connections_;
  // Counts the changes of the text; a save takes it together with its content.
  std::uint64_t change_count_ = 0;
  async::operation_handle save_in_flight_;
  // Served by the save in flight, and waiting for the next one.
  std::vector<request*> running_;
  std::vector<request*> waiting_;
  // Every request not yet both answered and given up by its holder.
  std::vector<request*> requests_;
  async::lifetime_guard lifetime_;
};

}  // namespace varnex
