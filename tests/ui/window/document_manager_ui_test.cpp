/*
 * Drives qt_document_manager_ui through the questions, error boxes and file choices it offers, and
 * checks what each one reports back. The message boxes are real: a test makes the request, runs
 * the event loop until a box with the expected title is visible, then clicks a button and looks at
 * the callback's result. File dialogs are replaced through the pick_ members, which return a path
 * or pass it on at once, so those results can be checked without running events. Each test closes
 * the boxes it opened, because they are found by title among the application's windows and one
 * left open would be taken for the next.
 */
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include "documents/local_text_file.h"
#include "ui/qt_document_manager_ui.h"
#include "window_fixture.h"

namespace varnex::test {

using ui::qt_document_manager_ui;

TEST(document_manager_ui_test, suggested_file_names) {
  // The name is what follows the last slash or backslash, without control characters, and
  // "Untitled" if nothing is left. A name without an extension gets ".txt". A leading dot does not
  // start an extension, so ".env" becomes ".env.txt", but the closing dot of "draft." counts as
  // one. The name ".." has none either and becomes ".." plus ".txt", which is "...txt".
  const std::vector<std::pair<std::u16string, QString>> rows = {
      {u"Untitled-1", "Untitled-1.txt"},
      {u"notes.md", "notes.md"},
      {u".env", ".env.txt"},
      {u"draft.", "draft."},
      {u"..", "...txt"},
      {u"../../etc/passwd", "passwd.txt"},
      {u"a\\b\\report.txt", "report.txt"},
      {u"dir/", "Untitled.txt"},
      {u"bad\nname\u0007.txt", "badname.txt"},
      {u"", "Untitled.txt"},
  };
  for (const auto& [name, expected] : rows)
    EXPECT_EQ(qt_document_manager_ui::suggested_file_name(name), expected)
        << QString::fromStdU16String(name).toStdString();
}

TEST(document_manager_ui_test, questions_map_their_buttons) {
  qt_document_manager_ui ui(nullptr);
  // The expected answers when the same button is tried on the question for one document and on the
  // one at exit. Save exists only in the first and SaveAll only in the second; where the button is
  // missing the answer is cancel.
  struct row {
    QMessageBox::StandardButton button;
    close_action close;
    close_action exit;
  };
  const std::vector<row> rows = {
      {QMessageBox::Save, close_action::save, close_action::cancel},
      {QMessageBox::SaveAll, close_action::cancel, close_action::save},
      {QMessageBox::Discard, close_action::discard, close_action::discard},
      {QMessageBox::Cancel, close_action::cancel, close_action::cancel},
  };
  // Opens the question, checks its text and default, answers it and returns the answer.
  const auto ask = [](const auto& open, const QString& text, QMessageBox::StandardButton fallback,
                      QMessageBox::StandardButton button) {
    std::optional<close_action> answer;
    // The box need not be visible when the request returns, so the event loop runs until it is.
    open([&](close_action a) { answer = a; });
    EXPECT_TRUE(process_events_until([] { return find_box("Unsaved changes") != nullptr; }));
    QMessageBox* box = find_box("Unsaved changes");
    EXPECT_EQ(box->text(), text);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(fallback));
    // A question without this button is dismissed instead, as the Escape key would do, and must
    // then answer cancel.
    if (box->button(button)) {
      box->button(button)->click();
    } else {
      box->reject();
    }
    EXPECT_TRUE(process_events_until([&] { return answer.has_value(); }));
    // If no answer came, the wait above has already failed the test; the fallback only avoids
    // reading an empty optional.
    return answer.value_or(close_action::save);
  };
  for (const row& r : rows) {
    // The title contains markup on purpose: it must appear in the question as typed, not as bold
    // text.
    EXPECT_EQ(ask([&](auto cb) { ui.confirm_close_document(u"<b>a</b>", cb); },
                  "Do you want to save changes to \"<b>a</b>\"?", QMessageBox::Save, r.button),
              r.close);
    EXPECT_EQ(ask([&](auto cb) { ui.confirm_save_all_on_exit(1, cb); },
                  "1 document(s) have unsaved changes. Save all changes?", QMessageBox::SaveAll,
                  r.button),
              r.exit);
  }

  for (auto [button, expected] : {std::pair{QMessageBox::Yes, true}, {QMessageBox::No, false}}) {
    std::optional<bool> removed;
    ui.confirm_remove_document(u"doc", [&](bool yes) { removed = yes; });
    ASSERT_TRUE(process_events_until([] { return find_box("Remove document") != nullptr; }));
    QMessageBox* box = find_box("Remove document");
    EXPECT_EQ(box->text(), "Are you sure you want to remove document doc?");
    // The default is No, so pressing Enter without reading does not remove the document.
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::No));
    box->button(button)->click();
    ASSERT_TRUE(process_events_until([&] { return removed.has_value(); }));
    EXPECT_EQ(*removed, expected);
  }
  // Lets events left over from the last box run while ui still exists.
  process_pending_events();
}

TEST(document_manager_ui_test, errors_show_outside_text_literally) {
  qt_document_manager_ui ui(nullptr);
  // By default a message box guesses whether its text is rich text, and this message would turn
  // into a link. The plain text format keeps it as written.
  ui.show_load_document_error(u"<a href=y>z</a>");
  ASSERT_TRUE(process_events_until([] { return find_box("Error") != nullptr; }));
  EXPECT_EQ(find_box("Error")->text(), "Can't load document: <a href=y>z</a>");
  EXPECT_EQ(find_box("Error")->textFormat(), Qt::PlainText);
  ASSERT_TRUE(answer_box("Error", QMessageBox::Ok));
}

// Message boxes are modal: a question shown beside the error it follows from would keep the
// error from being closed until the question is answered, so they come one after the other.
TEST(document_manager_ui_test, boxes_come_one_at_a_time_in_asking_order) {
  qt_document_manager_ui ui(nullptr);
  std::optional<close_action> answer;
  // All three requests are made before any event is processed, so they are pending together and
  // the order in which they show is up to the class.
  ui.show_save_error(u"Database error");
  ui.confirm_save_all_on_exit(1, [&](close_action a) { answer = a; });
  ui.show_save_error(u"Connection refused");
  // Lists every visible message box, not just the first found. Two open at once would be joined
  // with " | " below and match no expected text.
  const auto shown = [] {
    QStringList texts;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
        texts << box->windowTitle() + ": " + box->text();
    return texts;
  };
  // Each box as it shows, alone, and the button that closes it.
  const std::vector<std::pair<QString, QMessageBox::StandardButton>> boxes = {
      {"Error: Can't save document: Database error", QMessageBox::Ok},
      {"Unsaved changes: 1 document(s) have unsaved changes. Save all changes?",
       QMessageBox::SaveAll},
      {"Error: Can't save document: Connection refused", QMessageBox::Ok},
  };
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const auto& [text, button] = boxes[i];
    ASSERT_TRUE(process_events_until([&] { return !shown().isEmpty(); })) << i;
    // Once a box is up, the remaining events get a chance to bring up a second one too early.
    process_pending_events();
    EXPECT_EQ(shown().join(" | ").toStdString(), text.toStdString());
    // The part before the first colon is the window title, such as "Error", by which the box is
    // found.
    ASSERT_TRUE(answer_box(text.section(':', 0, 0), button)) << i;
    // The question is box 1, so there is no answer after box 0, and there is one from then on.
    EXPECT_EQ(answer.has_value(), i >= 1) << i;
  }
  EXPECT_EQ(answer, close_action::save);
  process_pending_events();
  EXPECT_TRUE(shown().isEmpty());
}

TEST(document_manager_ui_test, save_as_keeps_the_overwrite_question_and_passes_the_path) {
  qt_document_manager_ui ui(nullptr);
  QString caption, suggested;
  ui.pick_path = [&](QWidget*, const QString& c, const QString& s) {
    caption = c;
    suggested = s;
    return QStringLiteral("/tmp/chosen.txt");
  };
  std::filesystem::path got;
  ui.pick_save_as_path(u"Untitled-1", [&](std::filesystem::path p) { got = p; });
  EXPECT_EQ(caption, "Save file as");
  EXPECT_EQ(suggested, "Untitled-1.txt");
  EXPECT_EQ(got, std::filesystem::path("/tmp/chosen.txt"));
  ui.pick_path = [](QWidget*, const QString&, const QString&) { return QString(); };
  // A value that is not empty shows that a cancelled dialog still calls back, with an empty path,
  // rather than not at all.
  got = "x";
  ui.pick_save_as_path(u"a", [&](std::filesystem::path p) { got = p; });
  EXPECT_TRUE(got.empty());
}

TEST(document_manager_ui_test, downloads_are_written_and_failures_shown) {
  QTemporaryDir dir;
  qt_document_manager_ui ui(nullptr);
  QString suggested;
  QString target = dir.filePath("out.txt");
  // The target is captured by reference, so changing it below changes what the next save is given.
  ui.pick_save_path = [&](const QString& s, const std::function<void(const QString&)>& chosen) {
    suggested = s;
    chosen(target);
  };
  const document_manager_ui::bytes content = {std::byte{'h'}, std::byte{'i'}};
  ui.save_document_content(u"../secret/notes", content);
  EXPECT_EQ(suggested, "notes.txt");
  QFile written(target);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), "hi");

  // A cancel says nothing; a failed write is reported.
  target.clear();
  ui.save_document_content(u"a", content);
  process_pending_events();
  EXPECT_EQ(find_box("Error"), nullptr);
  // The folder does not exist, so the file cannot be created there.
  target = dir.filePath("missing/out.txt");
  ui.save_document_content(u"a", content);
  ASSERT_TRUE(process_events_until([] { return find_box("Error") != nullptr; }));
  EXPECT_TRUE(find_box("Error")->text().startsWith("Can't save document: "));
  ASSERT_TRUE(answer_box("Error", QMessageBox::Ok));
}

TEST(document_manager_ui_test, uploads_pass_the_file_name_and_bytes) {
  QTemporaryDir dir;
  // An empty file is still a valid upload. The optional tells a callback with 0 bytes from no
  // callback at all.
  QFile empty(dir.filePath("report.txt"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  qt_document_manager_ui ui(nullptr);
  QString pick = empty.fileName();
  ui.pick_open_path = [&](QWidget*, const QString& caption,
                          const std::function<void(const QString&)>& chosen) {
    EXPECT_EQ(caption, "Open document");
    chosen(pick);
  };
  std::optional<std::pair<std::u16string, std::size_t>> got;
  ui.select_upload_document([&](std::u16string name, document_manager_ui::bytes content) {
    got = {name, content.size()};
  });
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->first, u"report.txt");
  EXPECT_EQ(got->second, 0u);

  got.reset();
  pick = dir.filePath("absent.txt");
  ui.select_upload_document([&](std::u16string, document_manager_ui::bytes) { got = {}; });
  EXPECT_FALSE(got.has_value());
  ASSERT_TRUE(process_events_until([] { return find_box("Error") != nullptr; }));
  EXPECT_TRUE(find_box("Error")->text().startsWith("Can't open document: "));
  ASSERT_TRUE(answer_box("Error", QMessageBox::Ok));
}

// A named pipe would hold the window until someone writes to it, and a device such as
// /dev/zero never ends: only a regular file is uploaded, and nothing waits.
TEST(document_manager_ui_test, uploads_refuse_pipes_and_devices_without_waiting) {
  ::alarm(60);  // a read that waits ends the test instead of holding it
  QTemporaryDir dir;
  const QString pipe = dir.filePath("pipe");
  // Nobody writes to this pipe, so an ordinary blocking open for reading would never return.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
  qt_document_manager_ui ui(nullptr);
  for (const QString& pick : {pipe, QStringLiteral("/dev/zero")}) {
    ui.pick_open_path = [&](QWidget*, const QString&,
                            const std::function<void(const QString&)>& chosen) { chosen(pick); };
    bool answered = false;
    // For a refused file the error box takes the place of the callback, which must not run even
    // with empty content.
    ui.select_upload_document([&](std::u16string, document_manager_ui::bytes) { answered = true; });
    EXPECT_FALSE(answered) << pick.toStdString();
    ASSERT_TRUE(process_events_until([] { return find_box("Error") != nullptr; }));
    EXPECT_EQ(find_box("Error")->text().toStdString(),
              "Can't open document: " + quoted_path(pick.toStdString()) + " is not a regular file");
    // Closed before the next round, whose wait would otherwise find this box again and not its
    // own.
    ASSERT_TRUE(answer_box("Error", QMessageBox::Ok));
  }
  ::alarm(0);
}

// A download is written as a save as writes: a pipe or a device is refused and stays what it
// is, and a symbolic link stays a link while the file it points to gets the bytes.
TEST(document_manager_ui_test, downloads_keep_pipes_devices_and_links) {
  ::alarm(60);
  QTemporaryDir dir;
  // The system calls below need the path in the file system's encoding, as Qt itself would pass
  // it.
  const auto native = [](const QString& p) { return QFile::encodeName(p).toStdString(); };
  const QString pipe = dir.filePath("pipe"), device = dir.filePath("null");
  const QString target = dir.filePath("real.txt"), link = dir.filePath("link.txt");
  ASSERT_EQ(::mkfifo(native(pipe).c_str(), 0644), 0);
  // Making a device normally needs special rights. Without them the call fails and the test goes
  // on with the pipe alone.
  QStringList specials = {pipe};
  // A device of our own, where we may make one, in place of the system's.
  if (::mknod(native(device).c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) specials << device;
  // The link's target is relative to the link's own folder and does not exist yet, so the save has
  // to create it through the link.
  ASSERT_TRUE(QFile::link("real.txt", link));
  qt_document_manager_ui ui(nullptr);
  QString pick;
  ui.pick_save_path = [&](const QString&, const std::function<void(const QString&)>& chosen) {
    chosen(pick);
  };
  const document_manager_ui::bytes content = {std::byte{'h'}, std::byte{'i'}};
  for (const QString& special : specials) {
    pick = special;
    ui.save_document_content(u"a", content);
    ASSERT_TRUE(process_events_until([] { return find_box("Error") != nullptr; }));
    EXPECT_EQ(find_box("Error")->text(),
              "Can't save document: " + special + " is not a regular file");
    ASSERT_TRUE(answer_box("Error", QMessageBox::Ok));
    // lstat looks at the path itself without following links. A save that wrote a new file and
    // renamed it over the path would leave a regular file here.
    struct stat status {};
    ASSERT_EQ(::lstat(native(special).c_str(), &status), 0);
    EXPECT_FALSE(S_ISREG(status.st_mode)) << special.toStdString();
  }
  pick = link;
  ui.save_document_content(u"a", content);
  process_pending_events();
  EXPECT_EQ(find_box("Error"), nullptr);
  // Replacing the link with a regular file would also make the bytes readable under its name, so
  // both are checked: the link is still one, and the file behind it has the content.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  QFile written(target);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), "hi");
  ::alarm(0);
}

}  // namespace varnex::test
