/*
 * Runs changes to the action list from dialogs and reports how they ended. A dialog's apply()
 * wraps one list call in a starter, run() hands it to action_list_operation, and the result comes
 * back through finish(), which closes the dialog or leaves it open with an error. The update
 * dialog skips that path and starts its operation from its constructor. Closing by rejection
 * detaches the operation, so its completion no longer reaches the dialog.
 */
#include "ui/editor/action_dialogs.h"

#include <QLabel>
#include <QObject>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "ui/editor/action_edit_widget.h"
#include "ui/editor/actions_edit_widget.h"
#include "ui/ui_theme.h"

namespace varnex::ui {
namespace {

// In pixels; a longer caption wraps at this width.
constexpr int max_caption_width = 480;

void show_error(QWidget* parent, const wstring& error) {
  ui_theme::theme_->show_critical(parent, QObject::tr("Error"), QString::fromStdU16String(error));
}

// Action names come from the service: never read as markup.
QLabel* plain_label(const QString& text) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// The layout makes the content a child of the body, so deleting the body deletes both.
QWidget* body_of(QWidget* content) {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  return body;
}

}  // namespace

// Shared by the operation object and the completion callback, so the callback can still run after
// a detached operation's object is gone. An empty on_done means that the result was already
// delivered or that nobody waits for it.
struct action_list_operation::state {
  done_callback on_done;
  bool finished = false;
};

action_list_operation::~action_list_operation() {
  // The completion of a cancelled operation never runs; the state goes with its last holder.
  handle_.reset();
}

void action_list_operation::start(const starter& start, done_callback on_done) {
  // The completion captures this state and not the object, which may be destroyed first.
  auto current = std::make_shared<state>();
  current->on_done = std::move(on_done);
  async::operation_handle handle = start([current](const async::async_result<void>& result) {
    // Marked before the callback runs, so running() is already false if the callback closes the
    // dialog or starts another operation. Taking on_done out of the state means it is called at
    // most once. After a detach it is empty: success then passes silently and failure is shown
    // without a parent window.
    current->finished = true;
    if (done_callback attached = std::exchange(current->on_done, nullptr))
      attached(result);
    else if (!result)
      show_error(nullptr, result.error());
  });
  // Only once the new operation runs does an earlier one go.
  state_ = current;
  // Assigning drops the handle of an earlier operation that is still attached, which cancels it.
  handle_ = std::move(handle);
  // A list that refuses the operation (an action no longer in it) never answers.
  if (!handle_ && !current->finished) {
    // Reached only with an empty handle and no answer so far; a starter that answered before
    // returning has set finished and is not reported twice.
    current->finished = true;
    if (done_callback attached = std::exchange(current->on_done, nullptr))
      attached(async::async_result<void>::failure(
          QObject::tr("The action no longer exists.").toStdU16String()));
  }
}

// False before the first start, and still true after a detach until the operation ends.
bool action_list_operation::running() const {
  return state_ && !state_->finished;
}

void action_list_operation::detach() {
  if (!running()) return;
  // The callback goes first, since it may point into a dialog that is closing; releasing the
  // handle then lets the operation continue without an owner.
  state_->on_done = nullptr;
  handle_.release();
}

action_async_dialog::action_async_dialog(text_action_list& list, QWidget* parent)
    : async_dialog(buttons::ok_cancel, parent), list_(list) {}

void action_async_dialog::on_rejected() {
  // The callback given by run() captures this dialog, so it must be dropped before the dialog goes
  // away.
  operation_.detach();
}

void action_async_dialog::run(const action_list_operation::starter& start) {
  operation_.start(start, [this](const async::async_result<void>& result) { finish(result); });
}

void action_async_dialog::finish(const async::async_result<void>& result) {
  // Enabled again before the result is looked at, so that after a failure the user can correct the
  // input and press Ok again.
  set_enabled(true);
  if (!result) return show_error(nullptr, result.error());
  if (accept_after_apply) accept();
}

void action_async_dialog::set_body(QWidget* content) {
  set_body_widget(body_of(content));
}

actions_edit_dialog::actions_edit_dialog(text_action_list& list, QWidget* parent)
    : action_async_dialog(list, parent), editor_(new actions_edit_widget(list.actions())) {
  set_title(QObject::tr("Edit Actions"));
  set_body(editor_);
}

void actions_edit_dialog::apply() {
  // A snapshot of the editor: the comparison and the save below use the same values. With nothing
  // changed, finish() gets a success directly and no operation starts.
  const std::vector<text_action_info> infos = editor_->actions();
  // The list also counts as different while a save of it failed or was dropped, so that a
  // second Ok saves again.
  if (!list_.are_actions_changed(infos)) return finish(async::async_result<void>::success());
  run([this, infos](const auto& on_done) { return list_.update_actions(infos, on_done); });
}

new_action_dialog::new_action_dialog(text_action_list& list, QWidget* parent)
    : action_async_dialog(list, parent), form_(new action_edit_widget) {
  set_title(QObject::tr("New action"));
  set_body(form_);
}

void new_action_dialog::apply() {
  // The form is read once here, and the starter carries its own copy of the values.
  run([this, info = form_->info()](const auto& on_done) {
    return list_.add_action(info, on_done);
  });
}

edit_action_dialog::edit_action_dialog(text_action_list& list, text_action* action, QWidget* parent)
    : action_async_dialog(list, parent), action_(action), form_(new action_edit_widget) {
  set_title(QObject::tr("Edit action"));
  form_->set_action(action_);
  set_body(form_);
}

void edit_action_dialog::apply() {
  // The action is passed on as a pointer. If the list refuses it with an empty handle, start()
  // turns that into a failure and the dialog stays open.
  run([this, info = form_->info()](const auto& on_done) {
    return list_.update_action(action_, info, on_done);
  });
}

delete_action_dialog::delete_action_dialog(text_action_list& list, text_action* action,
                                           QWidget* parent)
    : action_async_dialog(list, parent), action_(action) {
  set_title(QObject::tr("Delete action"));
  QLabel* question = plain_label(QObject::tr("Are you sure you want to delete action \"%1\"?")
                                     .arg(QString::fromStdU16String(action_->name())));
  // Wraps a long action name instead of stretching the dialog.
  question->setWordWrap(true);
  set_body(question);
}

void delete_action_dialog::apply() {
  run([this](const auto& on_done) { return list_.delete_action(action_, on_done); });
}

update_action_dialog::update_action_dialog(text_action_list& list, text_action* action,
                                           text_action_info info, QWidget* parent)
    : dialog(buttons::cancel, parent), list_(list) {
  set_title(QObject::tr("Update action"));
  QLabel* caption = plain_label(
      QObject::tr("Updating action \"%1\"...").arg(QString::fromStdU16String(info.name)));
  // A long name wraps rather than widening the dialog past the screen; a short one keeps to
  // one line.
  caption->setWordWrap(true);
  // Text 200 pixels wide gives a minimum of 201 and stays on one line; text 700 pixels wide gives
  // 480 and wraps.
  caption->setMinimumWidth(
      std::min(caption->fontMetrics().horizontalAdvance(caption->text()) + 1, max_caption_width));
  set_body_widget(body_of(caption));
  // info is moved only here, after the caption has used its name. A refusal by the list is
  // reported before this constructor returns.
  operation_.start([this, action, info = std::move(info)](
                       const auto& on_done) { return list_.update_action(action, info, on_done); },
                   [this](const async::async_result<void>& result) {
                     // A failure leaves the dialog open beneath the error, to be closed with
                     // Cancel.
                     if (!result) return show_error(widget(), result.error());
                     accept();
                   });
}

void update_action_dialog::on_rejected() {
  // The save goes on after Cancel, but its result no longer calls into this dialog.
  operation_.detach();
}

}  // namespace varnex::ui
