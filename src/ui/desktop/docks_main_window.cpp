/*
 * Watches docks for moves, floating, showing and closing, and afterwards brings two things up to
 * date: the toolbar laid over each dock tab bar and the visibility of each dock's own title bar.
 * The updates are queued on the event loop, so they look at the arrangement after Qt has handled
 * the change. Each toolbar then follows its tab bar alone, refilling itself whenever the current
 * tab changes.
 */
#include "ui/desktop/docks_main_window.h"

#include <QDockWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

#include "ui/dock_widget.h"
#include "ui/icon_loader.h"
#include "ui/ui_style.h"

namespace varnex::ui::desktop {

docks_main_window::docks_main_window(QWidget* parent) : QMainWindow(parent) {
  setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);
  setDockOptions(dockOptions() | QMainWindow::GroupedDragging);
}

// Has to be called for each dock that should be followed; docks that are not registered here
// trigger no update.
void docks_main_window::track_dock_widget(QDockWidget* dock) {
  dock->installEventFilter(this);
  const auto refresh = [this] {
    QTimer::singleShot(0, this, [this] {
      setup_dock_tab_bars();
      update_dock_title_bars();
    });
  };
  connect(dock, &QDockWidget::dockLocationChanged, this, refresh);
  connect(dock, &QDockWidget::topLevelChanged, this, refresh);
}

bool docks_main_window::eventFilter(QObject* watched, QEvent* event) {
  // Show and Close arrive before the dock has handled them, so its visibility is read on a later
  // turn.
  if ((event->type() == QEvent::Show || event->type() == QEvent::Close) &&
      qobject_cast<QDockWidget*>(watched))
    QTimer::singleShot(0, this, [this] { update_dock_title_bars(); });
  return QMainWindow::eventFilter(watched, event);
}

void docks_main_window::setup_dock_tab_bars() {
  for (QTabBar* bar : findChildren<QTabBar*>()) {
    QObject* parent = bar->parent();
    if (qobject_cast<QTabWidget*>(parent)) continue;
    // The group window of floating docks is a private Qt class, so it can be recognised only by
    // its name.
    if (parent && parent->inherits("QDockWidgetGroupWindow")) continue;
    // Not a Qt meta-object of its own, so found by its C++ type.
    const QObjectList& children = bar->children();
    // This method runs after each dock change, and a bar that already carries a toolbar must not
    // get a second one.
    if (std::any_of(children.begin(), children.end(), [](QObject* child) {
          return dynamic_cast<main_window_tab_bar*>(child) != nullptr;
        }))
      continue;
    // Tabs that don't stretch leave the right end of the bar free for the toolbar.
    bar->setExpanding(false);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new main_window_tab_bar(bar, bar));
  }
}

void docks_main_window::update_dock_title_bars() {
  for (QDockWidget* dock : findChildren<QDockWidget*>()) {
    auto* own = dynamic_cast<dock_widget*>(dock);
    if (!own) continue;
    bool shares = false;
    // tabifiedDockWidgets leaves out the dock itself. If its neighbours are all hidden, no tab is
    // there to name it, and it needs its title bar back.
    for (QDockWidget* other : tabifiedDockWidgets(dock))
      shares = shares || other->isVisible();
    own->set_title_bar_visible(!shares);
  }
}

main_window_tab_bar::main_window_tab_bar(QTabBar* tab_bar, QWidget* parent)
    : QWidget(parent), tab_bar_(tab_bar), toolbar_(new flat_toolbar(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addStretch();
  layout->addWidget(toolbar_);
  connect(tab_bar_, &QTabBar::currentChanged, this, [this](int i) { update_for_tab(i); });
  update_for_tab(tab_bar_->currentIndex());
}

QMainWindow* main_window_tab_bar::find_main_window() const {
  for (QWidget* w = tab_bar_->parentWidget(); w; w = w->parentWidget())
    if (auto* window = qobject_cast<QMainWindow*>(w)) return window;
  return nullptr;
}

QDockWidget* main_window_tab_bar::dock_for_tab(int index) const {
  // A tab bar without a current tab reports index -1.
  if (index < 0) return nullptr;
  QMainWindow* window = find_main_window();
  if (!window) return nullptr;
  const QString text = tab_bar_->tabText(index);
  // A tab is tied to its dock by the title alone, so docks that share a window need distinct
  // titles.
  for (QDockWidget* dock : window->findChildren<QDockWidget*>())
    if (dock->windowTitle() == text) return dynamic_cast<dock_widget*>(dock);
  return nullptr;
}

void main_window_tab_bar::update_for_tab(int index) {
  // Clearing comes first, so a tab without a matching dock leaves an empty toolbar, not the
  // previous dock's actions.
  toolbar_->clear();
  auto* dock = dynamic_cast<dock_widget*>(dock_for_tab(index));
  if (!dock) return;
  dock->setup_toolbar(toolbar_);
  // With the dock as the context, the connection ends when the dock is destroyed.
  toolbar_->addAction(load_icon(QStringLiteral("close")), QDockWidget::tr("Close"), dock,
                      [dock] { dock->close(); });
}

}  // namespace varnex::ui::desktop
