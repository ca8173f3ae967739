#pragma once

#include <deque>
#include <filesystem>
#include <memory>

#include "core/async/event_queue.h"
#include "documents/cloud_document.h"
#include "documents/file_document.h"
#include "documents/loadable_document.h"
#include "documents/loading_file.h"

namespace varnex::test {

// The part that the test documents share: a modified flag the test sets, and saves that
// answer on a later turn of the queue with the next scripted result (a success when none is
// scripted); a success clears the modified state, when the answer comes or, for a document
// that takes its content when the save is called (a local file), at once.
class scripted_document : public virtual document {
 public:
  std::deque<save_result> results;
  int saves = 0;
  // Also readable after the document has gone.
  std::shared_ptr<int> saves_total = std::make_shared<int>(0);

  explicit scripted_document(async::event_queue& queue) : queue_(queue) {}

  bool is_modified() const override { return modified_; }
  void set_modified(bool m) {
    if (m == modified_) return;
    modified_ = m;
    modified_changed(m);
  }

 protected:
  async::operation_handle answer(const save_callback& done) {
    ++saves;
    ++*saves_total;
    save_result r = save_result::success(true);
    if (!results.empty()) {
      r = results.front();
      results.pop_front();
    }
    if (r && content_taken_at_call_) set_modified(false);
    // A document closed while it saves is never touched again; whether its caller still
    // hears of the save depends on the kind of document.
    return queue_.post_action([alive = std::weak_ptr<scripted_document*>(alive_), r, done,
                               answers = answers_when_destroyed_,
                               cleared = content_taken_at_call_] {
      if (auto self = alive.lock()) {
        if (r && !cleared) (*self)->set_modified(false);
      } else if (!answers) {
        return;
      }
      if (done) done(r);
    });
  }
  // A cloud document drops the answers of saves still running when it is destroyed.
  void drop_answers_when_destroyed() { answers_when_destroyed_ = false; }
  // An edit made after the call stays unsaved, as it does in a local file.
  void take_content_at_call() { content_taken_at_call_ = true; }

 private:
  async::event_queue& queue_;
  bool modified_ = false;
  bool answers_when_destroyed_ = true;
  bool content_taken_at_call_ = false;
  std::shared_ptr<scripted_document*> alive_ = std::make_shared<scripted_document*>(this);
};

class test_file_document : public file_document, public scripted_document {
 public:
  test_file_document(async::event_queue& queue, std::filesystem::path path, wstring name = u"")
      : file_document(std::move(path), std::move(name)), scripted_document(queue) {
    take_content_at_call();
  }
  async::operation_handle save(const save_callback& done) override { return answer(done); }
  async::operation_handle save_file(const std::filesystem::path&,
                                    const save_callback& done) override {
    return answer(done);
  }
};

class test_cloud_document : public cloud_document, public scripted_document {
 public:
  test_cloud_document(async::event_queue& queue, cloud_document_list& list,
                      cloud_document_list_item* it)
      : cloud_document(list, it), scripted_document(queue) {
    drop_answers_when_destroyed();
  }
  async::operation_handle save(const save_callback& done) override { return answer(done); }
  // The automatic save, as the document's own timer runs it.
  void start_autosave() { autosave_started(); }
  // `changed_meanwhile`: the text changed while the autosave ran, so it stays modified.
  void end_autosave(const save_result& r, bool changed_meanwhile = false) {
    if (r && !changed_meanwhile) set_modified(false);
    saved(r);
  }
};

// A local file while its content is on its way; `finish` hands over the loaded document.
class test_loading_file : public loadable_document, public loading_file {
 public:
  test_loading_file(async::event_queue& queue, std::filesystem::path path)
      : loadable_document(from_path(path), queue), queue_(queue), path_(std::move(path)) {}
  const std::filesystem::path& loading_path() const override { return path_; }
  test_file_document* finish() {
    auto doc = std::make_unique<test_file_document>(queue_, path_);
    test_file_document* raw = doc.get();
    set_loaded_document(std::move(doc));
    return raw;
  }
  void fail(const wstring& error) { load_error(error); }

 private:
  static wstring from_path(const std::filesystem::path& p) {
    const std::string n = p.filename().string();
    return wstring(n.begin(), n.end());
  }
  async::event_queue& queue_;
  std::filesystem::path path_;
};

}  // namespace varnex::test
