/*
 * Assembles the program's main window from the document area, two docks, toolbars, menus and
 * status bar, and ties them to the application object and its document manager. Menu entries
 * mostly call into these two, and their signals come back to refresh the title, Save As, the
 * recent files and the text actions. Placement is restored at the end of construction and from
 * then on saved on each move or resize. Closing is a two-step affair: the first request starts
 * saving all documents, and only success lets a second one through.
 */
#include "ui/desktop/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "documents/document_kind.h"
#include "documents/loadable_document.h"
#include "documents/multi_document_manager.h"
#include "ui/about_dialog.h"
#include "ui/acc/account_dialog.h"
#include "ui/chat/selected_chat_widget.h"
#include "ui/desktop/desktop_application.h"
#include "ui/desktop/desktop_settings_dialog.h"
#include "ui/editor/cloud_documents_dock_widget.h"
#include "ui/editor/document_edit_actions.h"
#include "ui/editor/document_list_widget.h"
#include "ui/editor/text_actions_actions.h"
#include "ui/icon_loader.h"
#include "ui/main_status_bar.h"
#include "ui/outside_text.h"
#include "ui/progress_dialog.h"

namespace varnex::ui::desktop {
namespace {

// These names are also the link to what earlier runs stored: under a changed key the saved value
// is no longer found.
constexpr const char* geometry_key = "ui/main_window/geometry";
constexpr const char* state_key = "ui/main_window/state";
constexpr const char* recent_key = "files/recent";

}  // namespace

main_window::main_window(desktop_application& app) : docks_main_window(nullptr), app_(app) {
  app_.set_main_widget(this);
  setObjectName(QStringLiteral("ui/main_window"));
  update_window_title();
  resize(1000, 600);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect full = screen->geometry();
    // Centres the window: on a screen of 1920 by 1080 it goes to (1920 - 1000) / 2 = 460 and (1080
    // - 600) / 2 = 240.
    move((full.width() - width()) / 2, (full.height() - height()) / 2);
  }
  // The platform window is made, where it was placed, before the widgets: handing it the window
  // icon takes Qt's X platform about 0.8 MB for a moment (every size copied, then laid out
  // again in one request), and that moment is the start's peak when it comes on top of the
  // finished window. The sizes that the start's first windows kept inflated go with it.
  create();
  keep_window_icon(false);

  multi_document_manager& manager = app_.multi_doc_manager();
  documents_area_ = new document_list_widget(app_, manager, this);
  setCentralWidget(documents_area_);

  selection_changed_ = manager.after_document_selected.connect([this] {
    follow_selected_document();
    update_window_title();
    update_save_as_enabled();
  });
  modified_changed_ =
      manager.selected_document_modified_changed.connect([this](bool) { update_window_title(); });
  // The signal above reports later selections only, so a document that is already selected is
  // picked up by hand.
  follow_selected_document();

  chat_dock_ = new selected_chat_dock_widget(*app_.selected_chat(), this);
  addDockWidget(Qt::RightDockWidgetArea, chat_dock_);
  track_dock_widget(chat_dock_);
  documents_dock_ = new cloud_documents_dock_widget(app_, this);
  addDockWidget(Qt::LeftDockWidgetArea, documents_dock_);
  track_dock_widget(documents_dock_);

  // The toolbars and both docks must exist before the menu, which takes their toggle actions.
  create_edit_toolbar();
  create_text_actions_toolbar();
  create_main_menu();

  status_bar_ = new main_status_bar(manager, app_, this);
  setStatusBar(status_bar_);

  // Connected after the menu and the toolbar are built, because the handler fills both of them.
  if (text_actions_actions* actions = app_.text_action_actions()) {
    actions_rebuilt_ = actions->actions_rebuilt.connect([this] {
      add_text_actions_to_edit_menu();
      add_text_actions_to_toolbar();
    });
  }
  blocked_started_ = manager.blocked_operation_started.connect(
      [this](const wstring& text) { on_blocked_operation_started(text); });
  blocked_finished_ =
      manager.blocked_operation_finished.connect([this] { on_blocked_operation_finished(); });
  recent_changed_ = manager.recent_files_changed.connect([this] {
    update_recent_files_menu();
    save_recent_files();
  });

  // Paths are stored as Qt strings and converted through UTF-16 both here and in
  // save_recent_files, so names outside ASCII come back unchanged.
  std::vector<std::filesystem::path> recent;
  for (const QString& path : app_.qt_settings().value(recent_key).toStringList())
    recent.emplace_back(path.toStdU16String());
  manager.set_recent_files(std::move(recent));

  restore_placement();
  // Saving starts only after the restore; otherwise the moves and resizes of construction would
  // overwrite the stored placement with the default one.
  state_saving_enabled_ = true;
  QTimer::singleShot(0, this, [this] { setup_dock_tab_bars(); });
}

main_window::~main_window() {
  // The dialogs and connections go before the window's widgets do.
  progress_.reset();
  settings_dialog_.reset();
  account_dialog_.reset();
  about_dialog_.reset();
  recent_changed_.disconnect();
  blocked_finished_.disconnect();
  blocked_started_.disconnect();
  actions_rebuilt_.disconnect();
  selected_name_changed_.disconnect();
  placeholder_loaded_.disconnect();
  modified_changed_.disconnect();
  selection_changed_.disconnect();
}

void main_window::restore_placement() {
  QSettings& settings = app_.qt_settings();
  // With nothing stored, the byte array is empty, restoreGeometry returns false and the centred
  // default stays.
  if (restoreGeometry(settings.value(geometry_key).toByteArray())) {
    // A placement saved on another screen layout must not leave the window out of reach.
    const QScreen* screen = QGuiApplication::screenAt(geometry().center());
    // screenAt gives null when the window's centre lies on none of the present screens.
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
      const QRect avail = screen->availableGeometry();
      QRect g = geometry();
      // The size is cut down before the position, since std::clamp needs an upper bound not below
      // the lower one. With an available width of 1920 from x = 0, a window 1000 wide saved at x =
      // 1500 may start at 1919 - 1000 + 1 = 920 at most, and moves there.
      g.setWidth(std::min(g.width(), avail.width()));
      g.setHeight(std::min(g.height(), avail.height()));
      g.moveLeft(std::clamp(g.left(), avail.left(), avail.right() - g.width() + 1));
      g.moveTop(std::clamp(g.top(), avail.top(), avail.bottom() - g.height() + 1));
      if (g != geometry()) setGeometry(g);
    }
  }
  // Qt matches docks and toolbars by object name, so they must all exist by now. The version 0 has
  // to equal the one passed to saveState, or the state is rejected.
  restoreState(settings.value(state_key).toByteArray(), 0);
}

void main_window::follow_selected_document() {
  // The previous document's connection goes first, so renaming a document that is no longer
  // selected doesn't touch the title.
  selected_name_changed_.disconnect();
  if (document* doc = app_.multi_doc_manager().selected_document())
    selected_name_changed_ =
        doc->name_changed.connect([this](const wstring&) { update_window_title(); });
}

void main_window::create_edit_toolbar() {
  edit_toolbar_ = addToolBar(tr("Edit"));
  // The object name identifies the toolbar in the saved window state; renaming it loses its stored
  // position.
  edit_toolbar_->setObjectName(QStringLiteral("ui/main_window/edit_toolbar"));
  edit_toolbar_->setIconSize(QSize(24, 24));
  if (document_edit_actions* actions = app_.edit_actions()) actions->add_main_toolbar_actions(edit_toolbar_);
}

void main_window::create_text_actions_toolbar() {
  text_actions_toolbar_ = addToolBar(tr("Text Actions"));
  text_actions_toolbar_->setObjectName(QStringLiteral("ui/main_window/text_actions_toolbar"));
  text_actions_toolbar_->setIconSize(QSize(24, 24));
  add_text_actions_to_toolbar();
  // This policy makes the toolbar emit the signal below in place of opening the main window's own
  // toggle menu.
  text_actions_toolbar_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(text_actions_toolbar_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) {
            show_text_action_menu(text_actions_toolbar_->actionAt(pos),
                                  text_actions_toolbar_->mapToGlobal(pos));
          });
}

// Reached from the toolbar's signal and, for disabled buttons, from eventFilter. The entry is null
// when the click hit no action.
void main_window::show_text_action_menu(QAction* entry, const QPoint& global_pos) {
  if (text_actions_actions* actions = app_.text_action_actions())
    actions->show_context_menu_for(entry, global_pos);
}

void main_window::add_text_actions_to_edit_menu() {
  if (text_actions_actions* actions = app_.text_action_actions())
    actions->add_main_menu_actions(text_actions_menu_);
}

void main_window::add_text_actions_to_toolbar() {
  if (text_actions_actions* actions = app_.text_action_actions())
    actions->add_toolbar_actions(text_actions_toolbar_);
  // A disabled button eats its context-menu event before the tool bar sees it, and with no
  // selection every entry is disabled: the window watches the buttons for it. Installing
  // again on a kept button replaces the earlier installation.
  for (QAction* entry : text_actions_toolbar_->actions())
    if (auto* button = qobject_cast<QToolButton*>(text_actions_toolbar_->widgetForAction(entry)))
      button->installEventFilter(this);
}

void main_window::create_main_menu() {
  QMenuBar* bar = menuBar();
  const auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };

  QMenu* file = bar->addMenu(tr("File"));
  QAction* new_action =
      file->addAction(icon(QStyle::SP_FileIcon), tr("New"), this, [this] { app_.new_document(); });
  new_action->setShortcut(QKeySequence::New);
  QAction* open = file->addAction(icon(QStyle::SP_DialogOpenButton), tr("Open..."), this,
                                  [this] { app_.open(); });
  open->setShortcut(QKeySequence::Open);
  recent_menu_ = file->addMenu(tr("Open Recent"));
  file->addSeparator();
  QAction* save = file->addAction(icon(QStyle::SP_DialogSaveButton), tr("Save"), this, [this] {
    multi_document_manager& manager = app_.multi_doc_manager();
    // Without a selected document the command does nothing.
    if (document* doc = manager.selected_document()) manager.save(doc, {});
  });
  save->setShortcut(QKeySequence::Save);
  save_as_ = file->addAction(icon(QStyle::SP_DialogSaveButton), tr("Save As..."), this, [this] {
    multi_document_manager& manager = app_.multi_doc_manager();
    if (document* doc = manager.selected_document()) manager.save_as(doc, {});
  });
  save_as_->setShortcut(QKeySequence::SaveAs);
  // Sets the first state, and can run only once save_as_ has been assigned.
  update_save_as_enabled();
  file->addSeparator();
  QAction* exit =
      file->addAction(icon(QStyle::SP_DialogCloseButton), tr("Exit"), this, [this] { close(); });
  exit->setShortcut(QKeySequence::Quit);

  edit_menu_ = bar->addMenu(tr("Edit"));
  if (document_edit_actions* actions = app_.edit_actions()) actions->add_main_menu_actions(edit_menu_);
  edit_menu_->addSeparator();
  text_actions_menu_ = edit_menu_->addMenu(tr("Text Actions"));
  add_text_actions_to_edit_menu();

  QMenu* view = bar->addMenu(tr("View"));
  QMenu* panels = view->addMenu(tr("Panels"));
  panels->addAction(documents_dock_->toggleViewAction());
  panels->addAction(chat_dock_->toggleViewAction());
  QMenu* toolbars = view->addMenu(tr("Toolbars"));
  toolbars->addAction(edit_toolbar_->toggleViewAction());
  toolbars->addAction(text_actions_toolbar_->toggleViewAction());

  QMenu* tools = bar->addMenu(tr("Tools"));
  tools->addAction(tr("Settings..."), this, [this] {
    show_owned_dialog(settings_dialog_, std::make_unique<desktop_settings_dialog>(this, app_));
  });

  QMenu* account = bar->addMenu(tr("Account"));
  account->addAction(load_icon(QStringLiteral("account-settings")), tr("Account Settings..."), this,
                     [this] {
                       auto made = std::make_unique<account_dialog>(app_, this);
                       // The dialog only asks for the logout; connecting before it is shown means
                       // no request can be missed.
                       made->logout_requested.connect([this] { app_.logout(); });
                       show_owned_dialog(account_dialog_, std::move(made));
                     });
  account->addSeparator();
  account->addAction(load_icon(QStringLiteral("logout")), tr("Logout..."), this,
                     [this] { app_.logout(); });

  QMenu* help = bar->addMenu(tr("Help"));
  help->addAction(tr("About..."), this, [this] {
    show_owned_dialog(about_dialog_, std::make_unique<about_dialog>(this));
  });
  update_recent_files_menu();
}

// The slot is captured by reference for a later turn, so it must be a member of the window and not
// a local variable. The new dialog is already built when this runs, and the assignment then
// destroys the one the slot held before.
void main_window::show_owned_dialog(std::unique_ptr<dialog>& slot, std::unique_ptr<dialog> made) {
  dialog* shown = made.get();
  slot = std::move(made);
  // Never destroyed inside its own signal: the window drops it on a later turn.
  shown->finished.connect([this, &slot, shown](int) {
    QTimer::singleShot(0, this, [&slot, shown] {
      // If another dialog has taken the slot in the meantime, this late call must leave it alone.
      if (slot.get() == shown) slot.reset();
    });
  });
  shown->show();
}

void main_window::update_recent_files_menu() {
  // Clearing deletes the entries that belong to the menu, together with their connections.
  recent_menu_->clear();
  const auto& recent = app_.multi_doc_manager().recent_files();
  if (recent.empty()) {
    // A disabled entry tells the user why the menu is empty.
    recent_menu_->addAction(tr("No recent files"))->setEnabled(false);
    return;
  }
  for (const std::filesystem::path& path : recent) {
    QAction* entry =
        recent_menu_->addAction(menu_text(QString::fromStdU16String(path.filename().u16string())));
    entry->setToolTip(plain_tooltip(QString::fromStdU16String(path.u16string())));
    // The path is captured by value, because the list it comes from may change before the entry is
    // clicked.
    connect(entry, &QAction::triggered, this, [this, path] {
      // Opening changes the list and with it this menu: the entry goes after its signal.
      QTimer::singleShot(0, this, [this, path] { app_.open_file(path); });
    });
  }
  recent_menu_->addSeparator();
  recent_menu_->addAction(tr("Clear Recent Files"), this, [this] {
    // Deferred for the same reason as opening: the rebuild would delete this action while it is
    // still emitting.
    QTimer::singleShot(0, this, [this] { app_.multi_doc_manager().set_recent_files({}); });
  });
}

void main_window::save_recent_files() {
  QStringList paths;
  for (const std::filesystem::path& path : app_.multi_doc_manager().recent_files())
    paths.append(QString::fromStdU16String(path.u16string()));
  app_.qt_settings().setValue(recent_key, paths);
}

// Runs first from the constructor and copes with a missing manager or document by showing
// Untitled. A modified document named notes.txt gives "notes.txt - " followed by the application's
// display name and " *".
void main_window::update_window_title() {
  const document_manager* manager = app_.doc_manager();
  const document* doc = manager ? manager->selected_document() : nullptr;
  const QString name = doc ? QString::fromStdU16String(shown_name(*doc)) : tr("Untitled");
  // Passing both values to one arg call replaces them in a single pass, so a document name that
  // contains %2 stays as it is.
  QString title = QStringLiteral("%1 - %2").arg(name, QGuiApplication::applicationDisplayName());
  if (manager && manager->modified()) title += QStringLiteral(" *");
  setWindowTitle(title);
}

// A placeholder stands for a document that may not be loaded yet. While it is empty, Save As is
// off and this method waits for the loaded signal to call it again; once filled, the document
// inside it decides.
void main_window::update_save_as_enabled() {
  // Drops the wait for an earlier selection. When called from the loaded signal this cuts the
  // connection being run, which Boost.Signals2 permits.
  placeholder_loaded_.disconnect();
  document* doc = app_.multi_doc_manager().selected_document();
  if (loadable_document* placeholder = as_placeholder(doc)) {
    if (!placeholder->document()) {
      save_as_->setEnabled(false);
      placeholder_loaded_ =
          placeholder->loaded.connect([this](document*) { update_save_as_enabled(); });
      return;
    }
    doc = placeholder->document();
  }
  save_as_->setEnabled(as_file_document(doc) != nullptr);
}

void main_window::on_blocked_operation_started(const wstring& text) {
  progress_ = std::make_unique<progress_dialog>(this);
  progress_->set_title(tr("Saving document"));
  progress_->set_caption(QString::fromStdU16String(text));
  // The dialog follows the operation and is closed by its end, not by the user.
  progress_->set_close_enabled(false);
  progress_->show();
}

void main_window::on_blocked_operation_finished() {
  // A finish without a matching start is ignored.
  if (!progress_) return;
  progress_->accept();
  progress_.reset();
}

void main_window::save_state() {
  // Ignores the events that arrive while the constructor is still placing the window.
  if (!state_saving_enabled_) return;
  QSettings& settings = app_.qt_settings();
  settings.setValue(geometry_key, saveGeometry());
  settings.setValue(state_key, saveState(0));
}

bool main_window::eventFilter(QObject* watched, QEvent* event) {
  // Docks registered with track_dock_widget pass their events through here, so moving one saves
  // the layout even when the window itself stays put. The event is not consumed.
  if (event->type() == QEvent::Move && qobject_cast<QDockWidget*>(watched)) save_state();
  if (event->type() == QEvent::ContextMenu) {
    auto* button = qobject_cast<QToolButton*>(watched);
    // An enabled button is left out because its event reaches the toolbar by itself, and handling
    // it here too would open the menu twice.
    if (button && !button->isEnabled() && button->parentWidget() == text_actions_toolbar_) {
      show_text_action_menu(button->defaultAction(),
                            static_cast<QContextMenuEvent*>(event)->globalPos());
      // Returning true stops the event, as the menu has been dealt with.
      return true;
    }
  }
  return docks_main_window::eventFilter(watched, event);
}

void main_window::moveEvent(QMoveEvent* event) {
  save_state();
  docks_main_window::moveEvent(event);
}

void main_window::resizeEvent(QResizeEvent* event) {
  save_state();
  docks_main_window::resizeEvent(event);
}

void main_window::closeEvent(QCloseEvent* event) {
  // Second pass: the documents are saved and the base class may close the window. The flag is
  // cleared so that a later close, should the window be shown again, saves once more.
  if (close_confirmed_) {
    close_confirmed_ = false;
    docks_main_window::closeEvent(event);
    return;
  }
  event->ignore();
  // Further close requests during a running save are ignored, so only one save_all is under way.
  if (save_all_running_) return;
  save_all_running_ = true;
  // The save may finish after the window is gone; the guarded pointer then reads null and the
  // callback does nothing.
  QPointer<main_window> self(this);
  app_.multi_doc_manager().save_all([self](bool success) {
    if (!self) return;
    self->save_all_running_ = false;
    // After a failed or cancelled save the window stays open, and the next close request starts
    // over.
    if (!success) return;
    self->close_confirmed_ = true;
    // The callback may come while closeEvent is still running, so the second close waits for a
    // fresh turn of the event loop.
    QTimer::singleShot(0, self, [self] {
      if (self) self->close();
    });
  });
}

}  // namespace varnex::ui::desktop
