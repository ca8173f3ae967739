// Pictures of every window, dialog, dock and popup of the program, for a look by eye:
//   penlark_gallery <folder>
// It runs the desktop application as the program builds it, against the in-memory cloud and
// with a settings store of its own, opens each screen the way the program does and saves what
// the screen shows as <folder>/<name>.png. It prints a note for every widget cut off by its
// parent and every text wider than its label or button, and fails when a screen does not
// appear or a picture comes out blank.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "actions/text_action_list.h"
#include "agent/text_agent.h"
#include "documents/ai_text_document.h"
#include "documents/cloud_document_list.h"
#include "documents/loadable_document.h"
#include "documents/multi_document_manager.h"
#include "event_wait.h"
#include "fake_cloud_desktop.h"
#include "text/rewrite_action_result.h"
#include "text/text_document.h"
#include "text/text_popup.h"
#include "ui/acc/loading_dialog.h"
#include "ui/acc/login_page.h"
#include "ui/acc/logout_dialog.h"
#include "ui/acc/password_recovery_page.h"
#include "ui/acc/password_reset_page.h"
#include "ui/acc/register_page.h"
#include "ui/acc/ui_email_verification_dialog.h"
#include "ui/acc/ui_login_dialog.h"
#include "ui/chat/chat_input_widget.h"
#include "ui/chat/chat_message_log_model.h"
#include "ui/chat/chat_widget.h"
#include "ui/chat/chat_widget_toolbar.h"
#include "ui/chat/selected_chat_widget.h"
#include "ui/desktop/desktop_application.h"
#include "ui/desktop/main_window.h"
#include "ui/editor/action_dialogs.h"
#include "ui/editor/action_edit_widget.h"
#include "ui/editor/cloud_document_list_view.h"
#include "ui/editor/cloud_documents_dock_widget.h"
#include "ui/editor/cloud_documents_widget.h"
#include "ui/editor/document_list_widget.h"
#include "ui/editor/find_panel_widget.h"
#include "ui/editor/icon_select_widget.h"
#include "ui/editor/loadable_document_widget.h"
#include "ui/editor/text_action_widgets.h"
#include "ui/editor/text_actions_actions.h"
#include "ui/editor/text_document_context_menu.h"
#include "ui/editor/text_document_view.h"
#include "ui/editor/text_document_widget.h"
#include "ui/editor/text_rewrite_widget.h"
#include "ui/main_status_bar.h"
#include "ui/progress_dialog.h"
#include "ui/qt_document_manager_ui.h"
#include "ui/standard_glyphs.h"
#include "ui/usage_widgets.h"

namespace varnex::test {
namespace {

using ui::desktop::desktop_application;
using ui::desktop::main_window;

// A list whose saves answer only long after the gallery has ended, so that a dialog waiting
// for one stays on screen.
class held_action_list : public text_action_list {
 public:
  // The list gets its own actions from the infos, so what a dialog does to it leaves the
  // application's list alone.
  held_action_list(async::event_queue& queue, const std::vector<text_action_info>& infos)
      : queue_(queue) {
    load_actions(infos);
  }
  async::operation_handle save(const done_callback&) override {
    // The callback is dropped and the posted action is empty: even if the hour passed, no result
    // would reach the dialog.
    return queue_.post_action_delayed(std::chrono::hours(1), [] {});
  }

 private:
  async::event_queue& queue_;
};

// Holds what the shots share: the application, the target folder, the names saved so far and the
// failure count. A shot method brings a screen up, hands it to one of the save methods and takes
// it down again, so that the next picture starts from the plain window. The editor and dock shots
// rely on the document and chat that open_document() leaves behind.
class gallery {
 public:
  gallery(desktop_application& app, QDir dir) : app_(app), dir_(std::move(dir)) {}

  int run();

 private:
  // Dereferenced without a check, so it may be used only after run() has seen the window appear.
  main_window& window() { return *app_.window(); }
  multi_document_manager& manager() { return app_.multi_doc_manager(); }

  // Runs the event loop until the condition holds; a screen that never comes is a failure.
  template <typename Condition>
  bool wait(Condition condition, const char* what) {
    if (process_events_until(condition)) return true;
    fail(QStringLiteral("timed out waiting for ") + QString::fromUtf8(what));
    return false;
  }
  // Records the failure and carries on, so one missing screen does not cost the pictures after it;
  // run() turns the count into its result. A note leaves the count alone.
  void fail(const QString& text) {
    std::fprintf(stderr, "gallery: FAILED: %s\n", qPrintable(text));
    ++failures_;
  }
  void note(const QString& text) { std::fprintf(stderr, "gallery: note: %s\n", qPrintable(text)); }

  // Lays the widget out and paints it as it shows on screen.
  void settle() {
    // Pending events can create widgets and ask for new layouts, so they run first. The layout
    // requests are then delivered to their receivers at once, and the last round handles the moves
    // and repaints that follow from them.
    process_pending_events();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    process_pending_events();
  }
  void save(QWidget* widget, const QString& name);
  // Saves the widget as it stands before the queued work (a service's answer) has run.
  void save_now(QWidget* widget, const QString& name);
  void save_image(const QImage& image, const QString& name);
  // The screen under the window's frame, with the popups of its own that lie over it.
  void save_screen(QWidget* window, const QString& name);
  void check_layout(QWidget* root, const QString& name);
  // A box that nobody asked for reports a failure that the picture would hide.
  void check_no_box(const QWidget* widget, const QString& name);
  // No icon on the screen is one of Qt's own standard images; the icons of message boxes and
  // dialog buttons are glyphs of ours.
  void check_icons(QWidget* root, const QString& name);
  // Every standard pixmap that the base style has an image for is answered by the program's
  // style with a glyph of ours.
  void check_standard_icons();

  // A top-level widget of this kind that is shown now, with this title when one is given.
  template <typename W>
  static W* shown(const QString& title = {}) {
    // Returns the first match. An empty title matches any, and a hidden dialog that has not been
    // deleted yet does not count as shown.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* cast = qobject_cast<W*>(w);
          cast && w->isVisible() && (title.isEmpty() || w->windowTitle() == title))
        return cast;
    return nullptr;
  }
  // Asking for plain QWidget accepts a dialog of any class, so the title alone decides.
  QWidget* shown_dialog(const QString& title) { return shown<QWidget>(title); }
  QAction* menu_action(const QString& menu, const QString& text);

  // Saves the dialog that the trigger opens, titled `title`, then closes it.
  void dialog_shot(const std::function<void()>& trigger, const QString& title, const QString& name,
                   const std::function<void(QWidget*)>& prepare = {});
  // Saves the message box that `trigger` opens, then closes it.
  void message_box_shot(const std::function<void()>& trigger, const QString& name);
  // Saves the popup menu that `trigger` shows in a nested event loop of its own.
  void modal_menu_shot(const std::function<void()>& trigger, const QString& name);
  void menu_shot(QMenu* menu, QPoint at, const QString& name);

  ai_text_document* selected_text_document();
  ui::text_document_widget* selected_editor();

  void open_document();
  void main_window_shots();
  void dock_shots();
  void menu_shots();
  void editor_shots();
  void window_dialog_shots();
  void action_dialog_shots();
  void account_screen_shots();
  void document_widget_shots();
  void message_box_shots();
  void file_dialog_shot();

  desktop_application& app_;
  QDir dir_;
  // Names of the pictures written, used to catch a name taken twice and to count the pictures at
  // the end.
  std::set<QString> written_;
  int failures_ = 0;
};

// Whether the picture shows anything: more than one colour.
bool varied(const QImage& image) {
  // RGB32 has a fixed layout of four bytes a pixel, which the cast of the scan lines below depends
  // on, and it leaves transparency out of the comparison.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  const QRgb first = rgb.pixel(0, 0);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x)
      if (line[x] != first) return true;
  }
  // A null image also ends here, since it has no rows; a file that cannot be read back is
  // therefore reported as blank.
  return false;
}

// The images of a set of icons at one size, made once a size.
class icon_images {
 public:
  // Takes a function rather than a list, so the icons are not made until the first image is looked
  // up.
  explicit icon_images(std::function<std::vector<QIcon>()> icons) : icons_(std::move(icons)) {}
  bool holds(const QImage& image) {
    if (image.isNull()) return false;
    // The cache is keyed by width: the first image of 16 by 16 renders the whole set at that size,
    // and later ones of width 16 are compared with those results.
    std::vector<QImage>& images = by_size_[image.width()];
    if (images.empty())
      for (const QIcon& icon : icons_())
        images.push_back(normalized(icon.pixmap(image.size()).toImage()));
    // QImage's comparison takes the format into account as well as the pixels, so both sides are
    // brought to the same format first. The match is exact: one differing pixel makes it another
    // image.
    return std::find(images.begin(), images.end(), normalized(image)) != images.end();
  }
  static QImage normalized(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }

 private:
  std::function<std::vector<QIcon>()> icons_;
  std::map<int, std::vector<QImage>> by_size_;
};

// Lists the values through Qt's meta-enum, so the checks follow the standard pixmaps of the Qt in
// use without a list kept by hand.
std::vector<QStyle::StandardPixmap> standard_pixmaps() {
  const QMetaEnum e = QMetaEnum::fromType<QStyle::StandardPixmap>();
  std::vector<QStyle::StandardPixmap> result;
  // value() returns an int, while SP_CustomBase has its top bit set. Compared as unsigned, the
  // base itself and what lies above it are left out.
  for (int i = 0; i < e.keyCount(); ++i)
    if (static_cast<unsigned>(e.value(i)) < QStyle::SP_CustomBase)
      result.push_back(QStyle::StandardPixmap(e.value(i)));
  return result;
}

// Qt's own images for the standard pixmaps, as the base style draws them.
icon_images& qt_images() {
  // Built on first use and kept for the run. A fresh Fusion style is asked directly, which goes
  // round the style set on the application and shows what Qt would draw without it.
  static icon_images images([] {
    std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
    std::vector<QIcon> icons;
    for (const auto pixmap : standard_pixmaps())
      for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QStyleOption option;
        option.direction = direction;
        // What the base style takes from the icon theme is ours: the theme is the program's.
        if (QIcon icon = base->standardIcon(pixmap, &option);
            !icon.isNull() && icon.name().isEmpty())
          icons.push_back(icon);
      }
    return icons;
  });
  return images;
}

// The glyphs of ours that stand for the standard pixmaps.
icon_images& glyph_images() {
  static icon_images images([] {
    std::vector<QIcon> icons;
    for (const auto pixmap : standard_pixmaps())
      for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft})
        if (auto glyph = ui::standard_glyph(pixmap, direction)) icons.push_back(*glyph);
    return icons;
  });
  return images;
}

void gallery::check_standard_icons() {
  std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
  const QMetaEnum e = QMetaEnum::fromType<QStyle::StandardPixmap>();
  for (const auto pixmap : standard_pixmaps()) {
    // Where the base style has no image there is nothing for a glyph to replace.
    if (base->standardIcon(pixmap).isNull()) continue;
    for (const int size : {16, 48}) {
      const QImage image = QApplication::style()->standardIcon(pixmap).pixmap(size).toImage();
      // Two conditions: the image has to be one of the glyphs, and it must not equal one of Qt's
      // images. An icon passed through from the base style, or an empty one, fails the first.
      if (!glyph_images().holds(image) || qt_images().holds(image))
        fail(QStringLiteral("the style's ") + QString::fromLatin1(e.valueToKey(pixmap)) +
             QStringLiteral(" is no glyph of ours at %1 px").arg(size));
    }
  }
}

void gallery::check_icons(QWidget* root, const QString& name) {
  const auto where = [&](const QWidget* w, const QString& what) {
    return name + QStringLiteral(": ") + QString::fromLatin1(w->metaObject()->className()) +
           QStringLiteral(" ") + what;
  };
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  // findChildren() leaves out the root itself, which may be the menu being checked.
  widgets.prepend(root);
  for (QWidget* w : widgets) {
    // isVisibleTo() asks whether the widget would show if the root did, so hidden tab pages and
    // collapsed parts are skipped.
    if (w != root && !w->isVisibleTo(root)) continue;
    if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->icon().isNull()) {
      // Rendered at the button's own icon size, because the comparison is pixel by pixel at one
      // size.
      const QImage image = button->icon().pixmap(button->iconSize()).toImage();
      if (qt_images().holds(image))
        fail(where(w, QStringLiteral("\"") + button->text() + QStringLiteral("\" has Qt's icon")));
      // Buttons of a dialog button box get their icons from the style, so they must match a glyph,
      // not merely differ from Qt's images. Other buttons may carry any icon of the program's.
      if (qobject_cast<QDialogButtonBox*>(w->parentWidget()) && !glyph_images().holds(image))
        fail(where(w, QStringLiteral("\"") + button->text() + QStringLiteral("\" has no glyph")));
    }
    if (auto* label = qobject_cast<QLabel*>(w); label && !label->pixmap().isNull()) {
      if (qt_images().holds(label->pixmap().toImage()))
        fail(where(w, QStringLiteral("shows Qt's icon")));
    }
    if (auto* menu = qobject_cast<QMenu*>(w)) {
      // A menu has no icon size of its own to ask for, so the style's small icon metric stands in
      // for it.
      const int size = menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu);
      for (QAction* action : menu->actions())
        if (!action->icon().isNull() && qt_images().holds(action->icon().pixmap(size).toImage()))
          fail(where(w, QStringLiteral("\"") + action->text() + QStringLiteral("\" has Qt's icon")));
    }
  }
  // A message box without an icon fails here too, since holds() is false for a null image.
  if (auto* box = qobject_cast<QMessageBox*>(root);
      box && !glyph_images().holds(box->iconPixmap().toImage()))
    fail(name + QStringLiteral(": the message box's icon is no glyph of ours"));
}

void gallery::save_image(const QImage& image, const QString& name) {
  // Nothing under 8 pixels a side is written: such a size means that the widget was not laid out
  // or not there.
  if (image.isNull() || image.width() < 8 || image.height() < 8) {
    fail(name + QStringLiteral(": nothing to save"));
    return;
  }
  const QString file = dir_.filePath(name + QStringLiteral(".png"));
  if (!image.save(file, "PNG")) {
    fail(QStringLiteral("cannot write ") + file);
    return;
  }
  // Read back, so that what was written is checked.
  if (!varied(QImage(file))) fail(name + QStringLiteral(": blank picture"));
  // insert() reports false for a name already present. By then the earlier picture has been
  // overwritten, so the repeat counts as a failure.
  if (!written_.insert(name).second) fail(name + QStringLiteral(": saved twice"));
  // The paths go to stdout, while failures and notes go to stderr, so the two can be read apart.
  std::printf("%s\n", qPrintable(file));
}

void gallery::check_no_box(const QWidget* widget, const QString& name) {
  // The widget being saved is exempt, because message_box_shot() saves the box itself.
  if (QMessageBox* box = shown<QMessageBox>(); box && box != widget)
    fail(name + QStringLiteral(": a message box is open: ") + box->text());
}

void gallery::save(QWidget* widget, const QString& name) {
  // Settling comes first: the checks read geometry, which is right only once the layouts have run.
  settle();
  check_no_box(widget, name);
  check_layout(widget, name);
  check_icons(widget, name);
  // grab() paints the widget and its children into a pixmap without reading the screen, so windows
  // lying over it do not matter, and popups of its own do not appear in it. save_screen() exists
  // for those.
  save_image(widget->grab().toImage(), name);
}

void gallery::save_now(QWidget* widget, const QString& name) {
  // Delivers layout requests and nothing else. Running the event loop, as settle() does, would let
  // the queued answer arrive and replace the very state to be shown.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  check_no_box(widget, name);
  check_layout(widget, name);
  check_icons(widget, name);
  save_image(widget->grab().toImage(), name);
}

void gallery::save_screen(QWidget* window, const QString& name) {
  settle();
  check_no_box(window, name);
  check_layout(window, name);
  QScreen* screen = window->screen();
  const QRect frame = window->frameGeometry();
  // Window 0 stands for the whole screen in grabWindow(), so the picture holds whatever is visible
  // in that rectangle, a tooltip in a window of its own included.
  save_image(screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage(),
             name);
}

void gallery::check_layout(QWidget* root, const QString& name) {
  for (QWidget* child : root->findChildren<QWidget*>()) {
    // A child that is a window has its geometry in screen coordinates, which cannot be compared
    // with its parent's rectangle.
    if (!child->isVisibleTo(root) || child->isWindow()) continue;
    QWidget* parent = child->parentWidget();
    // What scrolls may lie beyond its viewport.
    if (parent->parentWidget() && qobject_cast<QAbstractScrollArea*>(parent->parentWidget()))
      continue;
    const QString what =
        name + QStringLiteral(": ") + QString::fromLatin1(child->metaObject()->className()) +
        (child->objectName().isEmpty() ? QString() : QStringLiteral(" ") + child->objectName());
    // geometry() is in the parent's coordinates and rect() starts at 0, 0, so a child at x 90 with
    // a width of 20 sticks out of a parent 100 wide.
    if (!parent->rect().contains(child->geometry()))
      note(what + QStringLiteral(" cut off by its parent"));
    if (auto* label = qobject_cast<QLabel*>(child); label && !label->text().isEmpty()) {
      // Without word wrap a lack of room shows in the width; with it, in the height. A wrapping
      // label 200 wide whose text needs a height of 48 at that width, but which is 32 high, gets
      // the second note.
      if (!label->wordWrap() && label->width() < label->minimumSizeHint().width())
        note(what + QStringLiteral(" too narrow for \"") + label->text() + QStringLiteral("\""));
      if (label->wordWrap() && label->height() < label->heightForWidth(label->width()))
        note(what + QStringLiteral(" too low for \"") + label->text() + QStringLiteral("\""));
    }
    if (auto* button = qobject_cast<QAbstractButton*>(child);
        button && !button->text().isEmpty() && button->width() < button->minimumSizeHint().width())
      note(what + QStringLiteral(" too narrow for \"") + button->text() + QStringLiteral("\""));
  }
}

// Texts are compared in full, trailing dots included, so a renamed entry counts as a failure. The
// failure is recorded here, which is why the callers just skip their picture on null.
QAction* gallery::menu_action(const QString& menu, const QString& text) {
  for (QAction* top : window().menuBar()->actions())
    if (top->text() == menu)
      for (QAction* a : top->menu()->actions())
        if (a->text() == text) return a;
  fail(QStringLiteral("no menu entry ") + menu + QStringLiteral(" > ") + text);
  return nullptr;
}

void gallery::dialog_shot(const std::function<void()>& trigger, const QString& title,
                          const QString& name, const std::function<void(QWidget*)>& prepare) {
  // The trigger has to return with the dialog still open, since waiting begins only afterwards.
  // What blocks in an event loop of its own needs modal_menu_shot().
  trigger();
  if (!wait([&] { return shown_dialog(title) != nullptr; }, qPrintable(title))) return;
  QWidget* dialog = shown_dialog(title);
  // Runs before the dialog is saved, so it can fill in fields, and it may save pictures of its own
  // parts.
  if (prepare) prepare(dialog);
  save(dialog, name);
  dialog->close();
  // Waits until the dialog is gone; otherwise the next shot with the same title, as with the two
  // of "New action", could pick up the old one.
  wait([&] { return shown_dialog(title) == nullptr; }, "the dialog to close");
}

void gallery::message_box_shot(const std::function<void()>& trigger, const QString& name) {
  trigger();
  if (!wait([] { return shown<QMessageBox>() != nullptr; }, qPrintable(name))) return;
  QMessageBox* box = shown<QMessageBox>();
  save(box, name);
  // Ends the box with the Cancel code as its result, whichever buttons it has.
  box->done(QMessageBox::Cancel);
  wait([] { return shown<QMessageBox>() == nullptr; }, "the message box to close");
}

void gallery::modal_menu_shot(const std::function<void()>& trigger, const QString& name) {
  bool saved = false;
  QTimer poll;
  poll.setInterval(20);
  int ticks = 0;
  // The trigger does not return until its menu closes, so the work is done from a timer that fires
  // inside the menu's own event loop.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // Gives the menu 250 ticks of 20 ms, about five seconds, before the polling stops without a
    // picture.
    if (!menu && ++ticks < 250) return;
    // Stopped before saving, because save() processes events and a further tick would enter this
    // handler again.
    poll.stop();
    if (menu) {
      save(menu, name);
      saved = true;
      menu->close();
    }
  });
  poll.start();
  trigger();
  // Covers a trigger that came back without opening a menu, before the ticks ran out.
  poll.stop();
  if (!saved) fail(name + QStringLiteral(": the menu did not open"));
}

void gallery::menu_shot(QMenu* menu, QPoint at, const QString& name) {
  // popup() returns at once, unlike exec(), so the menu can be waited for and saved from here. The
  // caller keeps ownership of it.
  menu->popup(at);
  if (!wait([&] { return menu->isVisible(); }, qPrintable(name))) return;
  save(menu, name);
  menu->close();
  wait([&] { return !menu->isVisible(); }, "the menu to close");
}

ai_text_document* gallery::selected_text_document() {
  document* doc = manager().selected_document();
  // A cloud document sits inside a loadable one, while a local one may be selected directly; both
  // lead to the text document. The result is null when nothing fits, since dynamic_cast passes
  // null through.
  if (auto* loadable = dynamic_cast<loadable_document*>(doc)) doc = loadable->document();
  return dynamic_cast<ai_text_document*>(doc);
}

ui::text_document_widget* gallery::selected_editor() {
  auto* stack = window().documents_area()->stack();
  auto* loadable = dynamic_cast<ui::loadable_document_widget*>(stack->currentWidget());
  // Null as long as the current tab shows something other than a text editor, such as its loading
  // placeholder. The shots use this as the sign that a document has loaded.
  return loadable ? dynamic_cast<ui::text_document_widget*>(loadable->content()) : nullptr;
}

// The first cloud document, open beside the new local one, with a paragraph of the user's and
// a conversation in its chat.
void gallery::open_document() {
  cloud_document_list& list = *app_.documents();
  // front() needs a document in the list, and the list fills only while events are processed.
  if (!wait([&] { return !list.items().empty(); }, "the cloud documents")) return;
  manager().open_cloud_document(list.items().front().get());
  if (!wait([&] { return selected_editor() != nullptr; }, "the cloud document to load")) return;
  text::text_document& text = selected_text_document()->text_doc();
  // The text pasted here starts with a line break, so its first sentence begins paragraph 4 at
  // offset 0. editor_shots() selects by that position; changing the text or the place means
  // changing the positions there.
  text.set_pos_move_anchor({3, 0});
  text.paste(
      u"\nThe editor keeps the text plain. Select a sentence and run a text action from the "
      u"toolbar: the suggestions show as highlights that you accept or reject one by one, or "
      u"all at once.\n\nThe assistant on the right reads the document when you let it.");
  selected_editor()->view()->setFocus();

  ui::chat_widget* chat = window().chat_dock()->content()->chat_panel();
  // The saved conversation has to be in before a question is asked, because the count below is
  // built on it.
  if (!wait([&] { return chat->model().messages().size() >= 2; }, "the chat log")) return;
  chat->input_widget()->editor()->setPlainText(
      QStringLiteral("Can you shorten the second paragraph?"));
  QTest::keyClick(chat->input_widget()->editor(), Qt::Key_Return);
  // Saved before any event runs, while the question is sent and the answer is still queued.
  save_now(window().chat_dock(), QStringLiteral("chat-dock-thinking"));
  // Two messages from the log, the question and its answer make four. The thinking flag must have
  // ended as well, so that the later chat pictures show a finished exchange.
  wait([&] { return chat->model().messages().size() >= 4 && !chat->model().thinking(); },
       "the chat answer");
}

void gallery::main_window_shots() {
  save(&window(), QStringLiteral("main-window"));

  // Another cloud document in its tab while it loads, and the first one again.
  document* shown_doc = manager().selected_document();
  // Takes the second document of the list, so the fake cloud has to offer at least two.
  manager().open_cloud_document(app_.documents()->items()[1].get());
  save_now(&window(), QStringLiteral("main-window-loading-document"));
  // The tab must have loaded before the selection changes: selected_editor() looks at the current
  // tab, and the later shots should not meet a load that is still running.
  wait([&] { return selected_editor() != nullptr; }, "the second document to load");
  // The editor shots work on the first document, the one with the pasted paragraphs, so it is
  // selected again.
  manager().set_selected_document(shown_doc);
  settle();

  save(window().statusBar(), QStringLiteral("status-bar"));

  ui::usage_status_widget* usage = window().status()->usage();
  // A click on the widget toggles its popup: this one opens it and the one after the picture
  // closes it. The second is sent only if the popup came up, as it would otherwise open it late.
  QTest::mouseClick(usage, Qt::LeftButton);
  if (wait([&] { return usage->popup() && usage->popup()->isVisible(); }, "the usage popup")) {
    save(usage->popup(), QStringLiteral("usage-popup"));
    QTest::mouseClick(usage, Qt::LeftButton);
  }
}

void gallery::dock_shots() {
  ui::cloud_documents_dock_widget* documents = window().documents_dock();
  save(documents, QStringLiteral("documents-dock"));
  ui::cloud_document_list_view* view = documents->panel()->view();
  // The second row, so the hover highlight lies apart from the first document, which is the open
  // one.
  const QRect row = view->visualRect(view->model()->index(1, 0));
  QTest::mouseMove(view->viewport(), row.center());
  settle();
  save(documents, QStringLiteral("documents-dock-hovered-row"));
  // The menu belongs to this scope. menu_shot() normally waits until it is hidden again before the
  // pointer deletes it.
  if (std::unique_ptr<QMenu> menu = view->make_context_menu(row.center()))
    menu_shot(menu.get(), view->viewport()->mapToGlobal(row.center()),
              QStringLiteral("documents-row-menu"));
  else
    fail(QStringLiteral("no context menu on a document row"));
  // Moves the pointer off the list, so the row does not stay hovered in later pictures.
  QTest::mouseMove(view->viewport(), QPoint(-10, -10));

  save(window().chat_dock(), QStringLiteral("chat-dock"));
  ui::chat_widget_toolbar* toolbar =
      window().chat_dock()->content()->chat_panel()->input_widget()->toolbar();
  modal_menu_shot([&] { toolbar->access_button()->click(); }, QStringLiteral("chat-access-menu"));
}

void gallery::menu_shots() {
  for (QAction* top : window().menuBar()->actions()) {
    // actionGeometry() is relative to the menu bar; the bottom left corner of the title puts the
    // menu where a click would open it.
    const QRect at = window().menuBar()->actionGeometry(top);
    menu_shot(top->menu(), window().menuBar()->mapToGlobal(at.bottomLeft()),
              QStringLiteral("menu-") + top->text().toLower());
  }
  if (QAction* text_actions = menu_action(QStringLiteral("Edit"), QStringLiteral("Text Actions")))
    menu_shot(text_actions->menu(), window().mapToGlobal(QPoint(200, 100)),
              QStringLiteral("menu-edit-text-actions"));
  ui::text_actions_actions* actions = app_.text_action_actions();
  QToolBar* toolbar = window().text_actions_toolbar();
  modal_menu_shot(
      [&] {
        // Asks for the menu of the first toolbar action, so the list must show at least one action
        // in the toolbar.
        actions->show_context_menu_for(actions->toolbar_actions().front(),
                                       toolbar->mapToGlobal(QPoint(10, 10)));
      },
      QStringLiteral("text-actions-toolbar-menu"));
}

void gallery::editor_shots() {
  ui::text_document_widget* editor = selected_editor();
  if (!editor) return fail(QStringLiteral("no editor"));
  ui::text_document_view* view = editor->view();
  ai_text_document* doc = selected_text_document();
  text::text_document& text = doc->text_doc();

  // Find and replace over the document, with its matches.
  doc->replace_requested(u"the");
  ui::find_panel_widget* panel = window().documents_area()->find_panel();
  if (wait([&] { return panel->isVisible(); }, "the find panel")) {
    panel->replace_field()->setText(QStringLiteral("a"));
    save(&window(), QStringLiteral("find-panel"));
    // Closed through the document, as it was opened, and waited for, so that the panel is not in
    // the editor pictures below.
    doc->close_requested();
    wait([&] { return !panel->isVisible(); }, "the find panel to close");
  }

  // The context menu, with the text actions under the edit actions.
  QCursor::setPos(view->viewport()->mapToGlobal(QPoint(120, 60)));
  editor->show_context_menu({});
  if (wait([] { return shown<ui::text_document_context_menu>() != nullptr; }, "the context menu")) {
    QMenu* menu = shown<ui::text_document_context_menu>();
    save(menu, QStringLiteral("context-menu"));
    menu->close();
  }

  // A rewrite of the second paragraph: its bar, its highlight, and the tooltip of a fragment.
  ui::text_actions_actions* actions = app_.text_action_actions();
  // Selects "The editor keeps the text plain.", which is 32 characters long. The first call sets
  // the caret and the anchor, the second moves the caret alone and so makes the selection.
  text.set_pos_move_anchor({4, 0});
  text.set_pos_keep_anchor({4, 32});
  // Finds a visible bar of a given class in the view. The null pointer argument only carries the
  // type, because a lambda's template parameter is easiest to give by deduction.
  const auto bar_of = [&]<typename W>(W*) {
    for (W* w : view->findChildren<W*>())
      if (w->isVisible()) return w;
    return static_cast<W*>(nullptr);
  };
  actions->toolbar_actions().front()->trigger();
  // The bar has to be there as soon as trigger() returns. Waiting for it would let the answer in,
  // and the running state would be over.
  if (bar_of(static_cast<ui::text_action_widget*>(nullptr)))
    save_now(&window(), QStringLiteral("text-action-running"));
  else
    fail(QStringLiteral("no bar over the running action"));
  if (wait([&] { return bar_of(static_cast<ui::rewrite_action_result_widget*>(nullptr)); },
           "the rewrite result")) {
    settle();
    save(&window(), QStringLiteral("text-action-result"));
    auto* bar = bar_of(static_cast<ui::rewrite_action_result_widget*>(nullptr));
    save(bar, QStringLiteral("text-action-result-bar"));
    // The pointer comes from the result's own list, so it must not be used after the results are
    // rejected below.
    text::text_rewrite* rewrite = bar->result()->rewrite_list().front();
    QCursor::setPos(view->viewport()->mapToGlobal(QPoint(view->width() / 2, 150)));
    view->show_rewrite_tooltip(rewrite);
    if (wait([&] { return view->rewrite_tooltip() && view->rewrite_tooltip()->isVisible(); },
             "the rewrite tooltip")) {
      save(view->rewrite_tooltip(), QStringLiteral("rewrite-tooltip"));
      // The tooltip is missing from a grab of the main window, so this picture is taken from the
      // screen while the tooltip is still up.
      save_screen(&window(), QStringLiteral("rewrite-tooltip-over-editor"));
      view->hide_rewrite_tooltip();
    }
    // Clears the rewrite away before the insert starts, so the next pictures show one result at a
    // time.
    actions->reject_all_results();
  }

  // An insert at the caret, as the menus run one: its bar.
  text.set_pos_move_anchor({0, 18});
  doc->text_agent().start_action(u"Add a greeting.", action_type::insert,
                                 text_action_doc_access(text_action_access_mode::none),
                                 text_action_uses_chat_context(text_action_access_mode::none));
  if (wait([&] { return bar_of(static_cast<ui::insert_action_result_widget*>(nullptr)); },
           "the insert result")) {
    save(&window(), QStringLiteral("insert-action-result"));
    actions->reject_all_results();
  }
}

void gallery::window_dialog_shots() {
  QAction* settings = menu_action(QStringLiteral("Tools"), QStringLiteral("Settings..."));
  if (settings) {
    settings->trigger();
    if (wait([&] { return shown_dialog(QStringLiteral("Settings")); }, "Settings")) {
      QWidget* dialog = shown_dialog(QStringLiteral("Settings"));
      auto* tabs = dialog->findChild<QTabWidget*>();
      // Saves one picture for each tab, named after its title: a tab called "Two Words" would give
      // settings-two-words. Without a tab widget the loop does not run.
      for (int i = 0; tabs && i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        save(dialog, QStringLiteral("settings-") + tabs->tabText(i).toLower().replace(' ', '-'));
      }
      // The font dialog that the editor tab opens.
      if (QAbstractButton* choose = [&]() -> QAbstractButton* {
            for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
              if (b->isVisible() && b->text().contains(QStringLiteral("..."))) return b;
            return nullptr;
          }()) {
        choose->click();
        if (wait([] { return shown<QFontDialog>() != nullptr; }, "the font dialog")) {
          save(shown<QFontDialog>(), QStringLiteral("font-dialog"));
          // The font dialog is rejected before Settings is closed, so the chosen font stays as it
          // was.
          shown<QFontDialog>()->reject();
        }
      } else {
        fail(QStringLiteral("no font button in Settings"));
      }
      dialog->close();
    }
  }
  if (QAction* account =
          menu_action(QStringLiteral("Account"), QStringLiteral("Account Settings...")))
    dialog_shot([&] { account->trigger(); }, QStringLiteral("Account Settings"),
                QStringLiteral("account-settings"));
  if (QAction* about = menu_action(QStringLiteral("Help"), QStringLiteral("About...")))
    dialog_shot([&] { about->trigger(); }, QStringLiteral("About Penlark"),
                QStringLiteral("about"));

  ui::progress_dialog progress(&window());
  progress.set_title(QStringLiteral("Saving document"));
  progress.set_caption(QStringLiteral("Saving \"Welcome Document\"..."));
  progress.show();
  save(progress.widget(), QStringLiteral("progress"));
}

void gallery::action_dialog_shots() {
  ui::text_actions_actions* actions = app_.text_action_actions();
  text_action_list& list = app_.text_actions();
  // Owned by the list. The pointer stays usable through this method because the edit and delete
  // dialogs are closed without being accepted.
  text_action* first = list.actions().front().get();
  dialog_shot([&] { actions->open_actions_edit_dialog(); }, QStringLiteral("Edit Actions"),
              QStringLiteral("edit-actions"));
  dialog_shot([&] { actions->open_new_action_dialog(); }, QStringLiteral("New action"),
              QStringLiteral("new-action"));
  dialog_shot([&] { actions->open_new_action_dialog(); }, QStringLiteral("New action"),
              QStringLiteral("new-action-filled"),
              [&](QWidget* dialog) {
                ui::action_edit_widget* form = nullptr;
                // dynamic_cast works on any polymorphic class, whereas findChild() needs one with
                // its own meta-object.
                for (QWidget* w : dialog->findChildren<QWidget*>())
                  if (!form) form = dynamic_cast<ui::action_edit_widget*>(w);
                text_action_info info;
                info.name = u"Summarize";
                info.prompt = u"Summarize the selected text in one sentence.";
                // Borrowed from an existing action, so the icon picker has a known icon to show as
                // chosen.
                info.icon = first->icon();
                info.shortcut = u"Ctrl+Alt+S";
                info.type = action_type::insert;
                form->set_info(info);
                // Saved inside the prepare step, while the filled dialog is open; the dialog's own
                // picture follows.
                save(form->icon_editor(), QStringLiteral("icon-picker"));
              });
  dialog_shot([&] { actions->open_edit_action_dialog(first); }, QStringLiteral("Edit action"),
              QStringLiteral("edit-action"));
  dialog_shot([&] { actions->open_delete_action_dialog(first); }, QStringLiteral("Delete action"),
              QStringLiteral("delete-action"));

  // The update waits for a save that never answers here, so that it stays on screen.
  std::vector<text_action_info> infos;
  for (const auto& a : list.actions())
    infos.push_back(a->info());
  // Declared before the dialog that refers to it, so it is destroyed after the dialog.
  held_action_list held(app_, infos);
  text_action_info changed = infos.front();
  // Changes one field, so that the info differs from the stored action.
  changed.display_in_toolbar = false;
  ui::update_action_dialog update(held, held.actions().front().get(), changed, &window());
  update.show();
  save(update.widget(), QStringLiteral("update-action"));
  // Taken down by hand, as the save that would end the dialog does not answer.
  update.reject();
}

void gallery::account_screen_shots() {
  ui::acc::ui_login_dialog login;
  login.show();
  // These are pages of one dialog. Its stack is switched directly, so no account data has to be
  // entered to reach them.
  const std::pair<QWidget*, const char*> pages[] = {
      {login.sign_in_page(), "sign-in"},
      {login.sign_up_page(), "sign-in-register"},
      {login.recovery_page(), "sign-in-recovery"},
      {login.reset_page(), "sign-in-reset"},
  };
  for (const auto& [page, name] : pages) {
    login.pages()->setCurrentWidget(page);
    save(login.widget(), QString::fromLatin1(name));
  }
  login.reject();

  ui::acc::ui_email_verification_dialog verification;
  verification.show();
  save(verification.widget(), QStringLiteral("email-verification"));
  verification.reject();
  ui::acc::loading_dialog loading;
  loading.show();
  save(loading.widget(), QStringLiteral("signing-in"));
  loading.reject();
  ui::acc::logout_dialog logout;
  logout.show();
  save(logout.widget(), QStringLiteral("signing-out"));
}

// At the size of a tab between the two docks.
void gallery::document_widget_shots() {
  // Both widgets are made without a parent and would otherwise take a size of their own, unlike
  // the one they have in a tab.
  const QSize tab = window().documents_area()->stack()->size();
  ui::loadable_document_widget_placeholder loading(u"Welcome Document", nullptr);
  loading.resize(tab);
  loading.show();
  save(&loading, QStringLiteral("document-loading"));
  ui::loadable_document_widget_error error(u"The service did not answer in time.", nullptr);
  error.resize(tab);
  error.show();
  save(&error, QStringLiteral("document-error"));
}

void gallery::message_box_shots() {
  // The boxes are asked for directly, with sample names and empty callbacks, so no document has to
  // be changed, removed or fail to save first.
  ui::qt_document_manager_ui& boxes = app_.doc_manager_ui();
  message_box_shot([&] { boxes.confirm_close_document(u"Welcome Document", {}); },
                   QStringLiteral("unsaved-changes"));
  message_box_shot([&] { boxes.confirm_save_all_on_exit(2, {}); },
                   QStringLiteral("unsaved-changes-on-exit"));
  message_box_shot([&] { boxes.confirm_remove_document(u"Sample Notes", {}); },
                   QStringLiteral("remove-document"));
  message_box_shot([&] { boxes.show_save_error(u"The service did not answer in time."); },
                   QStringLiteral("save-error"));
  // This box is not one of the document manager's; it is reached through the action that the chat
  // dock offers.
  QAction* delete_chat = window().chat_dock()->content()->delete_chat_action();
  message_box_shot([&] { delete_chat->trigger(); }, QStringLiteral("delete-chat"));
  message_box_shot([&] { boxes.show_open_file_error(u"/home/ada/notes.txt: Permission denied"); },
                   QStringLiteral("open-error"));
}

// Qt's own file dialog, as Open... shows it, over a folder with a file and a subfolder, the
// file selected.
void gallery::file_dialog_shot() {
  // Deleted with its contents when it goes out of scope, which is after the dialog below, as
  // locals are destroyed in reverse order.
  QTemporaryDir folder;
  QDir(folder.path()).mkdir(QStringLiteral("drafts"));
  QFile file(QDir(folder.path()).filePath(QStringLiteral("notes.txt")));
  // The result of mkdir() is not looked at here: without the subfolder the list would never reach
  // two rows, and the wait below would report it.
  if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write("notes\n") < 0)
    return fail(QStringLiteral("cannot make the file dialog's folder"));
  file.close();
  QFileDialog dialog(&window(), QObject::tr("Select file to open"), folder.path());
  dialog.show();
  dialog.selectFile(file.fileName());
  // The object name of the list in Qt's own dialog. A platform's native dialog has no such child,
  // and the wait then times out on the null pointer.
  auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
  // The file system model fills in the background, so the picture waits for both entries, the
  // subfolder and the file.
  if (!wait([&] { return list && list->model()->rowCount(list->rootIndex()) == 2; },
            "the file dialog's list"))
    return;
  save(&dialog, QStringLiteral("file-dialog"));
  dialog.reject();
}

int gallery::run() {
  // Ends the run at once, since the shots reach the window without a check.
  if (!wait([&] { return app_.window() && app_.window()->isVisible(); }, "the main window"))
    return 1;
  check_standard_icons();
  // Comes before the other shots, because the chat dock, the editor and the list of tabs are
  // pictured with what it opens.
  open_document();
  settle();
  main_window_shots();
  dock_shots();
  menu_shots();
  editor_shots();
  window_dialog_shots();
  action_dialog_shots();
  message_box_shots();
  file_dialog_shot();
  account_screen_shots();
  document_widget_shots();
  // Counts the names saved, so a repeated one counts once, and blank pictures are included.
  std::fprintf(stderr, "gallery: %zu pictures, %d failures\n", written_.size(), failures_);
  return failures_ == 0 ? 0 : 1;
}

}  // namespace
}  // namespace varnex::test

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: penlark_gallery <folder>\n");
    return 2;
  }
  // Arguments arrive in the locale's encoding, so a folder name with other than ASCII letters
  // needs this conversion.
  const QString folder = QString::fromLocal8Bit(argv[1]);
  return varnex::test::with_fake_cloud_desktop(
      argc, argv, [&](varnex::ui::desktop::desktop_application& app) {
        // mkpath() also makes missing parent folders and succeeds if the folder is already there;
        // pictures of the same name in it are overwritten.
        if (!QDir().mkpath(folder)) {
          std::fprintf(stderr, "gallery: cannot make %s\n", qPrintable(folder));
          return 1;
        }
        varnex::test::gallery shots(app, QDir(folder));
        // 0 when nothing failed and 1 otherwise; 2 is kept for a missing argument.
        return shots.run();
      });
}
