#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/async/event_queue.h"
#include "documents/document_manager.h"

namespace varnex {

// The documents the user has open, in the order of opening, one of them selected: opening,
// untitled numbering, recent files, autosave status texts, and saving and closing with every
// decision asked through the user interface. Documents are known by the address of what the
// factory returned (the loading placeholder, when there is one). GUI thread only.
class multi_document_manager : public document_manager {
 public:
  using document_factory = std::function<std::unique_ptr<document>()>;
  using named_factory = std::function<std::unique_ptr<document>(const wstring&)>;
  using cloud_factory = std::function<std::unique_ptr<document>(item*)>;
  using callback = std::function<void(bool)>;
  using group = std::shared_ptr<std::vector<document*>>;
  // A document of a group whose save failed, with the error text.
  struct failed_save {
    document* doc;
    wstring error;
  };
  using failures = std::shared_ptr<std::vector<failed_save>>;

  // One save of everything (save_all, close_all), over as many rounds as it takes.
  struct save_all_run {
    // The user gave up their edits: not saved, and closed as they are.
    std::unordered_set<document*> given_up;
  };
  using run = std::shared_ptr<save_all_run>;

  // What follows a running autosave: the autosave's result, then it ends.
  using waiting_action = std::function<void(const document::save_result&)>;

  // A completion of a save the manager started; empty once it has run.
  using pending_save = std::shared_ptr<document::save_callback>;

  struct document_info {
    boost::signals2::scoped_connection autosave_started;
    boost::signals2::scoped_connection saved;
    boost::signals2::scoped_connection loaded;
    boost::signals2::scoped_connection load_failed;
    bool autosaving = false;
    // A failed load no longer holds its path: opening the file again tries again.
    bool load_has_failed = false;
    // Run in order when the autosave ends; every waiter gets its turn.
    std::vector<waiting_action> waiting;
    // The manager's saves still running; answered as failed when the document goes.
    std::vector<pending_save> saving;
  };

  boost::signals2::signal<void(document*)> document_added;
  // While the document still exists, just before it is destroyed.
  boost::signals2::signal<void(document*)> document_removed;
  boost::signals2::signal<void()> recent_files_changed;

  multi_document_manager(cloud_document_list& list, async::event_queue& queue,
                         document_manager_ui& ui, cloud_factory cloud_documents);
  // Destroys every open document without saving, asking or emitting.
  ~multi_document_manager() override;

  document* selected_document() const override { return selected_; }
  bool modified() const override;
  void open_cloud_document(item* it) override;

  // Returns the document added.
  document* add_document(document_factory factory);
  void new_document(named_factory factory);
  void set_selected_document(document* doc);
  // The open document that holds the file at `path` under any spelling (a link, a hard link,
  // a path through ".."); a loading file is found by the path it loads.
  document* find_open_file_document(const std::filesystem::path& path) const;
  bool is_cloud_document(document* doc) const;
  const std::vector<std::unique_ptr<document>>& documents() const { return documents_; }
  // Puts an open document at another place among the open documents, as the user arranged
  // their tabs, so that the order of closing and of the next selection is the one on screen.
  void move_document(const document* doc, std::size_t to);
  const std::deque<std::filesystem::path>& recent_files() const { return recent_; }
  void set_recent_files(std::vector<std::filesystem::path> paths);
  void record_recent_file(const std::filesystem::path& path);
  void do_remove_document(document* doc);

  void save(document* doc, callback done);
  void save_as(document* doc, callback done);
  void save_all(callback done);
  void close_document(document* doc, bool force);
  void close_all(callback done);
  void save_modified_sequential(group docs, std::size_t index, callback done);
  // Failed saves do not stop the chain; `failed` collects them for the caller.
  void save_cloud_docs_sequential(group docs, std::size_t index, failures failed,
                                  std::function<void()> done);

 private:
  static constexpr std::size_t max_recent_files = 10;

  document_info* info(document* doc);
  bool is_open(document* doc) const;
  void on_autosave_started(document* doc);
  void on_autosave_ended(document* doc, const document::save_result& result);
  void on_item_removed(item* it);
  void connect_selected_modified();
  // `closed` learns whether the document went (true) or the user kept it (false).
  using closed_callback = std::function<void(bool)>;
  void close_document(document* doc, bool force, const closed_callback& closed);
  void close_cloud_document(document* doc, const closed_callback& closed);
  void ask_after_failed_cloud_save(document* doc, const closed_callback& closed);
  // `then` runs when the autosave of `doc`, which is running, has ended.
  void after_autosave(document* doc, waiting_action then);
  // A save of `doc` by the manager: `done` runs once, with a failure if the document goes
  // first, and nothing after the manager has gone.
  document::save_callback tracked(document* doc, document::save_callback done);
  // The open document other than `doc` that holds the file at `path`, under any spelling.
  document* holder_of_file(const std::filesystem::path& path, const document* doc) const;
  void close_next(const run& r, callback done);
  // The groups are made when they are saved, not before: documents change while the user
  // answers and while other documents are saved.
  void save_all_round(const run& r, callback done);
  void save_cloud_group(const run& r, bool blocked, callback done);
  void ask_again_after_failed_saves(const run& r, const failures& failed, callback done);
  // Another round while a document not given up still has something to save; otherwise true.
  void look_again(const run& r, callback done);
  group modified_local_documents(const run& r) const;
  void report_save_failure(const wstring& name, const wstring& error);
  document::save_callback save_finished(document* doc, const wstring& name,
                                        std::filesystem::path saved_to, callback done);

  async::event_queue& queue_;
  std::vector<std::unique_ptr<document>> documents_;
  document* selected_ = nullptr;
  boost::signals2::scoped_connection selected_modified_;
  std::unordered_map<document*, document_info> records_;
  int untitled_ = 0;
  std::deque<std::filesystem::path> recent_;
  cloud_factory cloud_factory_;
  std::unordered_map<item*, document*> cloud_documents_;
  boost::signals2::scoped_connection list_removed_;
  // Documents whose close question is open, so that a second close does not ask again.
  std::unordered_set<document*> asking_close_;
};

}  // namespace varnex
