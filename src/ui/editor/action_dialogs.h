#pragma once

#include <functional>
#include <memory>

#include "actions/text_action.h"
#include "actions/text_action_info.h"
#include "actions/text_action_list.h"
#include "core/async/async_operation_handle.h"
#include "ui/async_dialog.h"
#include "ui/dialog.h"

class QLabel;

namespace varnex::ui {

class action_edit_widget;
class actions_edit_widget;

// The one list operation of an action dialog at a time. A dialog that closes while its
// operation runs detaches it: the operation goes on to its end, so the list either keeps
// the change or undoes it, and a failure is still shown. Only destroying an attached
// operation cancels it.
class action_list_operation {
 public:
  using done_callback = text_action_list::done_callback;
  using starter = std::function<async::operation_handle(const done_callback& on_done)>;

  action_list_operation() = default;
  action_list_operation(const action_list_operation&) = delete;
  action_list_operation& operator=(const action_list_operation&) = delete;
  ~action_list_operation();

  // Starts an operation through `start`; `on_done` gets its result later, unless detached.
  void start(const starter& start, done_callback on_done);
  bool running() const;
  void detach();

 private:
  struct state;
  std::shared_ptr<state> state_;
  async::operation_handle handle_;
};

// What the four confirming dialogs share: Ok runs one list operation, a failure is shown
// and keeps the dialog open as the user left it, a success after Ok closes it.
class action_async_dialog : public async_dialog {
 public:
  action_async_dialog(text_action_list& list, QWidget* parent);

 protected:
  void on_rejected() override;
  // Runs the list operation that `start` begins and ends the wait with its result.
  void run(const action_list_operation::starter& start);
  void finish(const async::async_result<void>& result);
  // The body as every action dialog lays it out: the one widget in a margin-free column.
  void set_body(QWidget* content);

  text_action_list& list_;
  action_list_operation operation_;
};

// "Edit Actions": the whole list at once; saves only when something differs.
class actions_edit_dialog : public action_async_dialog {
 public:
  explicit actions_edit_dialog(text_action_list& list, QWidget* parent = nullptr);
  actions_edit_widget* editor() const { return editor_; }

 protected:
  void apply() override;

 private:
  actions_edit_widget* editor_;
};

// "New action": one new action from an empty form.
class new_action_dialog : public action_async_dialog {
 public:
  explicit new_action_dialog(text_action_list& list, QWidget* parent = nullptr);
  action_edit_widget* form() const { return form_; }

 protected:
  void apply() override;

 private:
  action_edit_widget* form_;
};

// "Edit action": the fields of one action.
class edit_action_dialog : public action_async_dialog {
 public:
  edit_action_dialog(text_action_list& list, text_action* action, QWidget* parent = nullptr);
  action_edit_widget* form() const { return form_; }

 protected:
  void apply() override;

 private:
  text_action* action_;
  action_edit_widget* form_;
};

// "Delete action": asks, and Ok removes the action.
class delete_action_dialog : public action_async_dialog {
 public:
  delete_action_dialog(text_action_list& list, text_action* action, QWidget* parent = nullptr);

 protected:
  void apply() override;

 private:
  text_action* action_;
};

// "Update action": a busy dialog that saves a change decided elsewhere, started at once,
// and closes by itself when the save succeeds. Cancel stays usable throughout.
class update_action_dialog : public dialog {
 public:
  update_action_dialog(text_action_list& list, text_action* action, text_action_info info,
                       QWidget* parent = nullptr);

 protected:
  void on_rejected() override;

 private:
  text_action_list& list_;
  action_list_operation operation_;
};

}  // namespace varnex::ui
