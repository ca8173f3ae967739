/*
 * Turns the document managers' requests into message boxes and file dialogs and passes the answers
 * back through callbacks. Errors and questions are wrapped as functions and queued: show_in_turn
 * starts the first, and each box's closed callback lets show_next start the one after. File
 * choices do not join that queue; they go through the three replaceable pickers, and the chosen
 * paths are then read, written or handed on. Callbacks can run long after the request returned, so
 * they hold copies of their data and check that this object still exists before they use it.
 */
#include "ui/qt_document_manager_ui.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <string_view>

#include "documents/local_text_file.h"
#include "ui/ui_theme.h"

namespace varnex::ui {
namespace {

// wstring holds UTF-16 here, as fromStdU16String requires.
QString qstr(const wstring& text) {
  return QString::fromStdU16String(text);
}

// Looks texts up under the context "QObject". The text with a count in confirm_save_all_on_exit
// calls translate itself, as this helper passes no number.
QString tr(const char* text) {
  return QCoreApplication::translate("QObject", text);
}

QString default_pick_path(QWidget* parent, const QString& caption, const QString& suggested) {
  // Qt asks before it replaces an existing file: a save as never overwrites one silently.
  return QFileDialog::getSaveFileName(parent, caption, suggested);
}

void default_pick_save_path(QWidget* parent, const QString& suggested,
                            const std::function<void(const QString&)>& chosen) {
  auto* dialog = new QFileDialog(parent, tr("Save document"), suggested);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  // open() returns while the dialog is still up, so the dialog frees itself on closing.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->selectFile(suggested);
  // The connection keeps its own copy of chosen, so the caller's reference may end when this
  // function returns.
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog, chosen);
  dialog->open();
}

void default_pick_open_path(QWidget* parent, const QString& caption,
                            const std::function<void(const QString&)>& chosen) {
  auto* dialog = new QFileDialog(parent, caption);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Emitted on acceptance only: a cancel calls nothing.
  QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [chosen](const QStringList& files) {
    if (!files.isEmpty()) chosen(files.front());
  });
  dialog->open();
}

// The save button differs by question, Save for one document and SaveAll for several. A button
// that is neither it nor Discard counts as a cancel, so an unexpected answer loses no changes.
close_action close_answer(QMessageBox::StandardButton button, QMessageBox::StandardButton save) {
  if (button == save) return close_action::save;
  if (button == QMessageBox::Discard) return close_action::discard;
  return close_action::cancel;
}

}  // namespace

qt_document_manager_ui::qt_document_manager_ui(QWidget* parent)
    : pick_path(default_pick_path),
      pick_save_path([this](const QString& suggested,
                            const std::function<void(const QString&)>& chosen) {
        // parent_ is read when the dialog is asked for, so a later set_parent takes effect.
        default_pick_save_path(parent_, suggested, chosen);
      }),
      pick_open_path(default_pick_open_path),
      parent_(parent) {}

void qt_document_manager_ui::show_in_turn(box show) {
  waiting_.push_back(std::move(show));
  if (!box_shown_) show_next();
}

void qt_document_manager_ui::show_next() {
  if (waiting_.empty()) return;
  // Moved out of the queue before it runs: showing a box or answering it may add to the queue or
  // end this object, and the local copy outlives both.
  const box show = std::move(waiting_.front());
  waiting_.pop_front();
  // Set before the call, so that a request made while the box is up waits in the queue.
  box_shown_ = true;
  // An answer may end this object (the session it belongs to).
  show(lifetime_.guard([this] {
    box_shown_ = false;
    show_next();
  }));
}

void qt_document_manager_ui::show_error(const QString& format, const wstring& message) {
  // The text is fixed when the error is reported, but parent_ is read when the box's turn comes.
  show_in_turn([this, text = format.arg(qstr(message))](std::function<void()> closed) {
    ui_theme::theme_->show_critical(parent_, tr("Error"), text, closed);
  });
}

void qt_document_manager_ui::show_question(
    const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton default_button,
    std::function<void(QMessageBox::StandardButton)> on_answer) {
  show_in_turn([=, this](std::function<void()> closed) {
    ui_theme::theme_->show_question(parent_, title, text, buttons, default_button,
                                    [on_answer, closed](QMessageBox::StandardButton button) {
                                      // The answer comes before closed, while box_shown_ is still
                                      // true, so a box asked for by the answer joins the end of
                                      // the queue. With A shown and B waiting, a question C raised
                                      // by A's answer comes after B.
                                      on_answer(button);
                                      closed();
                                    });
  });
}

void qt_document_manager_ui::show_create_document_error(const wstring& message) {
  show_error(tr("Can't create document: %1"), message);
}

void qt_document_manager_ui::show_open_file_error(const wstring& message) {
  show_error(tr("Can't open document: %1"), message);
}

void qt_document_manager_ui::show_load_document_error(const wstring& message) {
  show_error(tr("Can't load document: %1"), message);
}

void qt_document_manager_ui::show_save_error(const wstring& message) {
  show_error(tr("Can't save document: %1"), message);
}

void qt_document_manager_ui::show_rename_error(const wstring& message) {
  show_error(tr("Can't rename document: %1"), message);
}

void qt_document_manager_ui::confirm_remove_document(const wstring& name,
                                                     const std::function<void(bool)>& answer) {
  show_question(tr("Remove document"),
                tr("Are you sure you want to remove document %1?").arg(qstr(name)),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                [answer](QMessageBox::StandardButton button) {
                  // Any button but Yes leaves the document in place.
                  if (answer) answer(button == QMessageBox::Yes);
                });
}

void qt_document_manager_ui::confirm_close_document(
    const wstring& name, const std::function<void(close_action)>& answer) {
  show_question(tr("Unsaved changes"), tr("Do you want to save changes to \"%1\"?").arg(qstr(name)),
                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save,
                [answer](QMessageBox::StandardButton button) {
                  if (answer) answer(close_answer(button, QMessageBox::Save));
                });
}

void qt_document_manager_ui::confirm_save_all_on_exit(
    int unsaved, const std::function<void(close_action)>& answer) {
  // The count fills %n and picks the plural form of the translation: without one, 3 gives "3
  // document(s) have unsaved changes. Save all changes?".
  show_question(
      tr("Unsaved changes"),
      QCoreApplication::translate(
          "QObject", "%n document(s) have unsaved changes. Save all changes?", nullptr, unsaved),
      QMessageBox::SaveAll | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::SaveAll,
      [answer](QMessageBox::StandardButton button) {
        if (answer) answer(close_answer(button, QMessageBox::SaveAll));
      });
}

void qt_document_manager_ui::select_upload_document(
    const std::function<void(wstring name, bytes content)>& answer) {
  pick_open_path(parent_, tr("Open document"), lifetime_.guard([this, answer](const QString& path) {
    // Read as an opened file is: a named pipe or a device would hold the window or fill the
    // memory, so only a regular file is read, and nothing waits.
    auto read = read_local_file(std::filesystem::path(path.toStdU16String()));
    if (!read) {
      // A failed read ends in an error box, and answer is not called.
      show_open_file_error(read.error());
      return;
    }
    // Only the file's name is passed on, without its folder.
    if (answer) answer(QFileInfo(path).fileName().toStdU16String(), std::move(read).value());
  }));
}

void qt_document_manager_ui::save_document_content(const wstring& name, const bytes& content) {
  // Not guarded: the content is written even after this object has gone, only the error then
  // goes to a box of its own.
  pick_save_path(suggested_file_name(name), [this, alive = lifetime_.watch_owner(),
                                             content](const QString& path) {
    // No path means a cancel, and nothing is written.
    if (path.isEmpty()) return;
    // Written as a save as writes: a pipe or a device is refused, a link is followed.
    const auto written = write_local_file(
        std::filesystem::path(path.toStdU16String()),
        std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
    if (written) return;
    if (alive)
      show_save_error(written.error());
    else
      ui_theme::theme_->show_critical(nullptr, tr("Error"),
                                      tr("Can't save document: %1").arg(qstr(written.error())));
  });
}

void qt_document_manager_ui::pick_save_as_path(
    const wstring& name, const std::function<void(std::filesystem::path)>& answer) {
  // This picker blocks until the user has chosen, so answer runs before this method returns. A
  // cancel is reported too, as an empty path.
  const QString path = pick_path(parent_, tr("Save file as"), suggested_file_name(name));
  if (!answer) return;
  answer(path.isEmpty() ? std::filesystem::path() : std::filesystem::path(path.toStdU16String()));
}

QString qt_document_manager_ui::suggested_file_name(const wstring& name) {
  // The name comes from outside: only its last component, so that it cannot point the
  // dialog at another folder, and nothing that no file name should hold.
  QString text = qstr(name);
  // Both separators count on every platform. lastIndexOf gives -1 when there is none, so a plain
  // name is kept whole from 0; "a/b\c.md" has its last cut at 3 and leaves "c.md".
  const qsizetype cut = std::max(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf('\\'));
  text = text.mid(cut + 1);
  QString clean;
  clean.reserve(text.size());
  for (const QChar c : text)
    if (c.category() != QChar::Other_Control) clean.append(c);
  // A name that ends in a separator, such as "notes/", leaves nothing and becomes "Untitled.txt"
  // when untranslated.
  if (clean.isEmpty()) clean = tr("Untitled");
  // Without this test the second dot of ".." at index 1 would pass for the start of an extension.
  const bool short_dotted = clean.size() <= 2 && clean.startsWith(QLatin1Char('.'));
  // A leading dot alone starts no extension: ".profile" has its last dot at 0 and becomes
  // ".profile.txt", while "report.md" has it at 6 and stays.
  const bool has_extension = !short_dotted && clean.lastIndexOf(QLatin1Char('.')) > 0;
  if (!has_extension) clean += QStringLiteral(".txt");
  return clean;
}

}  // namespace varnex::ui
