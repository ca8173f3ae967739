#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "core/async/async_operation_handle.h"
#include "core/async/async_result.h"
#include "core/async/lifetime_guard.h"
#include "core/wide_string.h"
#include "documents/cloud_document_list.h"
#include "documents/document.h"

namespace varnex {

// The answer to a close or exit question.
enum class close_action { save = 0, discard = 1, cancel = 2 };

// Every choice, file and message that the document managers need from the user. A question
// answers through its callback, later or before it returns (a modal dialog); a message is
// shown and returns at once.
class document_manager_ui {
 public:
  using bytes = std::vector<std::byte>;

  virtual ~document_manager_ui() = default;

  virtual void show_create_document_error(const wstring& message) = 0;
  virtual void show_open_file_error(const wstring& message) = 0;
  virtual void show_load_document_error(const wstring& message) = 0;
  virtual void confirm_remove_document(const wstring& name,
                                       const std::function<void(bool)>& answer) = 0;
  // Not answered when the user cancels the choice or the file cannot be read.
  virtual void select_upload_document(
      const std::function<void(wstring name, bytes content)>& answer) = 0;
  virtual void save_document_content(const wstring& name, const bytes& content) = 0;
  virtual void confirm_close_document(const wstring& name,
                                      const std::function<void(close_action)>& answer) = 0;
  // An empty path when the user chose none.
  virtual void pick_save_as_path(const wstring& name,
                                 const std::function<void(std::filesystem::path)>& answer) = 0;
  virtual void show_save_error(const wstring& message) = 0;
  virtual void confirm_save_all_on_exit(int unsaved,
                                        const std::function<void(close_action)>& answer) = 0;
};

// The documents the user has open, as the user interface sees them: the cloud document
// selected in the documents panel, the selected open document and the real one behind it,
// the progress of long operations, and the four operations on cloud documents. GUI thread
// only; nothing blocks.
class document_manager {
 public:
  using item = cloud_document_list_item;

  boost::signals2::signal<void(item*)> selected_cloud_document_changed;
  boost::signals2::signal<void()> before_document_selected;
  boost::signals2::signal<void()> after_document_selected;
  boost::signals2::signal<void(document*)> selected_loaded_document_changed;
  boost::signals2::signal<void(bool)> selected_document_modified_changed;
  // Status bar: shown until the next message.
  boost::signals2::signal<void(const wstring&)> operation_started;
  // Status bar: shown for a while.
  boost::signals2::signal<void(const wstring&)> operation_finished;
  // A progress dialog that the user cannot close, until blocked_operation_finished.
  boost::signals2::signal<void(const wstring&)> blocked_operation_started;
  boost::signals2::signal<void()> blocked_operation_finished;

  document_manager(cloud_document_list& list, document_manager_ui& ui);
  document_manager(const document_manager&) = delete;
  document_manager& operator=(const document_manager&) = delete;
  // Cancels the cloud operations still running; emits nothing.
  virtual ~document_manager();

  virtual document* selected_document() const = 0;
  // Null while the selected document loads and after a failed load.
  document* selected_loaded_document() const;
  virtual bool modified() const = 0;
  virtual void open_cloud_document(item* it);

  item* selected_cloud_document() const { return selected_cloud_; }
  void set_selected_cloud_document(item* it);

  void create_cloud_document();
  // Selects the new item on success; `done` (not empty) gets the result either way.
  async::operation_handle create_new_cloud_document(
      wstring name, const std::function<void(const async::async_result<item*>&)>& done);
  void upload_cloud_document();
  void download_cloud_document(const item* it);
  void remove_cloud_document(const item* it);

 protected:
  document_manager_ui& ui() const { return ui_; }
  cloud_document_list& list() const { return list_; }

 private:
  void emit_selected_loaded_document_changed();
  void select_first_document_if_needed();
  void on_document_added(item* it);
  void on_document_removed(item* it);
  bool is_listed(const item* it) const;

  document_manager_ui& ui_;
  cloud_document_list& list_;
  boost::signals2::scoped_connection list_added_;
  boost::signals2::scoped_connection list_removed_;
  item* selected_cloud_ = nullptr;
  boost::signals2::connection loaded_;
  async::operation_handle create_;
  async::operation_handle upload_;
  async::operation_handle download_;
  async::operation_handle remove_;

 protected:
  // Guards the callbacks that may come after the manager has gone (a user's late answer, a
  // save's completion); a derived destructor retires it before it tears down.
  async::lifetime_guard lifetime_;
};

}  // namespace varnex
