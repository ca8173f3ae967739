#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

#include "core/async/lifetime_guard.h"
#include "documents/document_manager.h"

namespace varnex::ui {

// The document managers' questions, messages and file choices as message boxes of the theme
// and Qt's file dialogs. No box waits for its answer; the boxes come one at a time, in the
// order asked for. The modal save-as choice goes through `pick_path`, which tests replace.
class qt_document_manager_ui : public document_manager_ui {
 public:
  // Returns the chosen path, or an empty text when the user cancelled.
  using path_picker =
      std::function<QString(QWidget* parent, const QString& caption, const QString& suggested)>;
  // Shows a save dialog that returns at once and reports the chosen path, or an empty one on
  // a cancel.
  using save_picker = std::function<void(const QString& suggested,
                                         const std::function<void(const QString&)>& chosen)>;
  // Shows an open dialog that returns at once and reports the chosen file, if any.
  using open_picker = std::function<void(QWidget* parent, const QString& caption,
                                         const std::function<void(const QString&)>& chosen)>;

  explicit qt_document_manager_ui(QWidget* parent);
  // The default download picker refers to this object.
  qt_document_manager_ui(const qt_document_manager_ui&) = delete;
  qt_document_manager_ui& operator=(const qt_document_manager_ui&) = delete;

  // The window the boxes and dialogs belong to, so that a window manager keeps them above it
  // and centred on it. Null (or a window that has gone) leaves them without parent.
  void set_parent(QWidget* parent) { parent_ = parent; }

  void show_create_document_error(const wstring& message) override;
  void show_open_file_error(const wstring& message) override;
  void show_load_document_error(const wstring& message) override;
  void confirm_remove_document(const wstring& name,
                               const std::function<void(bool)>& answer) override;
  void select_upload_document(
      const std::function<void(wstring name, bytes content)>& answer) override;
  void save_document_content(const wstring& name, const bytes& content) override;
  void confirm_close_document(const wstring& name,
                              const std::function<void(close_action)>& answer) override;
  void pick_save_as_path(const wstring& name,
                         const std::function<void(std::filesystem::path)>& answer) override;
  void show_save_error(const wstring& message) override;
  // A cloud document's new name that the service refused.
  void show_rename_error(const wstring& message);
  void confirm_save_all_on_exit(int unsaved,
                                const std::function<void(close_action)>& answer) override;

  // The file name that a save dialog proposes for a document: the last component of its name
  // without control characters, with ".txt" when it has no extension.
  static QString suggested_file_name(const wstring& name);

  // The seams to the modal and non-blocking file dialogs; Qt's own by default.
  path_picker pick_path;
  save_picker pick_save_path;
  open_picker pick_open_path;

 private:
  // Shows a box with `closed` to call when it has closed.
  using box = std::function<void(std::function<void()> closed)>;

  void show_error(const QString& format, const wstring& message);
  void show_question(const QString& title, const QString& text,
                     QMessageBox::StandardButtons buttons,
                     QMessageBox::StandardButton default_button,
                     std::function<void(QMessageBox::StandardButton)> on_answer);
  // A box is modal: one shown beside another blocks it until it closes, and would hide the
  // reason behind the question that follows from it. So each waits for the one before.
  void show_in_turn(box show);
  void show_next();

  QPointer<QWidget> parent_;
  std::deque<box> waiting_;
  bool box_shown_ = false;
  // Answers of dialogs without parent can come after this object has gone.
  async::lifetime_guard lifetime_;
};

}  // namespace varnex::ui
