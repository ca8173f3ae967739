/*
 * Lets the user search and replace in the current find_target. Each edit, toggle or button reads
 * the fields and the two options afresh and passes them to the target, so no search state is kept
 * here. In the other direction, the target's signals open the panel with a text or hide it. The
 * owner listens to shown, to place the panel, and to close_requested, to hide it. Calls to the
 * target go through live_target, which relies on the connections made in set_find_target.
 */
#include "ui/editor/find_panel_widget.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "documents/find_target.h"
#include "ui/icon_loader.h"

namespace varnex::ui {

find_panel_widget::find_panel_widget(QWidget* parent)
    : text_popup_widget(parent),
      find_field_(new QLineEdit(this)),
      replace_field_(new QLineEdit(this)) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setSpacing(1);

  // Taken once from the font the panel has now; a later font change keeps it.
  const int width = 24 * QFontMetrics(font()).horizontalAdvance(QLatin1Char('0'));

  find_field_->setPlaceholderText(tr("Find"));
  find_field_->setMinimumWidth(width);
  // Typing searches at once and Enter steps to the next match, while the replace field does
  // nothing until Enter is pressed.
  connect(find_field_, &QLineEdit::textChanged, this, [this] { update_find(); });
  connect(find_field_, &QLineEdit::returnPressed, this, [this] { on_find_next(); });
  grid->addWidget(find_field_, 0, 0);

  replace_field_->setPlaceholderText(tr("Replace"));
  replace_field_->setMinimumWidth(width);
  connect(replace_field_, &QLineEdit::returnPressed, this, [this] { on_replace(); });
  grid->addWidget(replace_field_, 1, 0);

  match_case_ = create_button(QStringLiteral("match-case"), tr("Match Case"), true);
  connect(match_case_, &QToolButton::toggled, this, [this] { update_find(); });
  grid->addWidget(match_case_, 0, 1);

  whole_word_ = create_button(QStringLiteral("match-word"), tr("Match Whole Word"), true);
  connect(whole_word_, &QToolButton::toggled, this, [this] { update_find(); });
  grid->addWidget(whole_word_, 0, 2);

  QToolButton* prev = create_button(QStringLiteral("up"), tr("Previous Match"), false);
  connect(prev, &QToolButton::clicked, this, [this] { on_find_prev(); });
  grid->addWidget(prev, 0, 3);

  QToolButton* next = create_button(QStringLiteral("down"), tr("Next Match"), false);
  connect(next, &QToolButton::clicked, this, [this] { on_find_next(); });
  grid->addWidget(next, 0, 4);

  QToolButton* close = create_button(QStringLiteral("close"), tr("Close"), false);
  // Only asks: the owner hides the panel and can give the focus back to its page.
  connect(close, &QToolButton::clicked, this, [this] { close_requested(); });
  grid->addWidget(close, 0, 5);

  QToolButton* replace = create_button(QStringLiteral("find-replace"), tr("Replace"), false);
  connect(replace, &QToolButton::clicked, this, [this] { on_replace(); });
  grid->addWidget(replace, 1, 1);

  QToolButton* replace_all =
      create_button(QStringLiteral("published-with-changes"), tr("Replace All"), false);
  connect(replace_all, &QToolButton::clicked, this, [this] { on_replace_all(); });
  grid->addWidget(replace_all, 1, 2);

  // Shown only when a document asks for it.
  hide();
}

// The slots hold a plain pointer to this panel, so they must be cut off from a target that lives
// on.
find_panel_widget::~find_panel_widget() {
  close_request_.disconnect();
  replace_request_.disconnect();
  find_request_.disconnect();
}

QToolButton* find_panel_widget::create_button(const QString& icon, const QString& tooltip,
                                              bool checkable) {
  auto* button = new QToolButton(this);
  button->setAutoRaise(true);
  button->setCheckable(checkable);
  button->setIcon(load_icon(icon));
  button->setIconSize(QSize(16, 16));
  button->setToolTip(tooltip);
  return button;
}

void find_panel_widget::set_find_target(find_target* target) {
  // The old document's matches would otherwise stay highlighted with no panel to clear them,
  // as the owner hides the panel only after the target has gone. A target that has been
  // destroyed has ended its connections and is left alone.
  if (find_target* old = live_target(); old && old != target)
    old->find(wstring(), match_case(), whole_word());
  // All three end together, so requests come from one target only. With a null target none is made
  // again, and live_target then gives null too.
  find_request_.disconnect();
  replace_request_.disconnect();
  close_request_.disconnect();
  target_ = target;
  if (!target_) return;
  find_request_ =
      target_->find_requested.connect([this](const wstring& t) { on_find_requested(t); });
  replace_request_ =
      target_->replace_requested.connect([this](const wstring& t) { on_replace_requested(t); });
  // Hides the panel directly, without its own close_requested, so the owner's handling of that
  // signal doesn't run. This connection also tells live_target whether the target still exists.
  close_request_ = target_->close_requested.connect([this] { hide(); });
  // A visible panel searches the new target straight away; a hidden one does so when it is shown.
  if (isVisible()) update_find();
}

// The target's signals end their connections when it is destroyed, so a target whose
// document went before the owner moved the panel on is never called.
find_target* find_panel_widget::live_target() const {
  return close_request_.connected() ? target_ : nullptr;
}

wstring find_panel_widget::find_text() const {
  return find_field_->text().toStdU16String();
}
wstring find_panel_widget::replace_text() const {
  return replace_field_->text().toStdU16String();
}
bool find_panel_widget::match_case() const {
  return match_case_->isChecked();
}
bool find_panel_widget::whole_word() const {
  return whole_word_->isChecked();
}

// An empty field is passed on too, the same call that hideEvent makes to clear the matches.
void find_panel_widget::update_find() {
  if (find_target* t = live_target()) t->find(find_text(), match_case(), whole_word());
}

void find_panel_widget::on_find_next() {
  if (find_target* t = live_target()) t->find_next(find_text(), match_case(), whole_word());
}

void find_panel_widget::on_find_prev() {
  if (find_target* t = live_target()) t->find_prev(find_text(), match_case(), whole_word());
}

void find_panel_widget::on_replace() {
  if (find_target* t = live_target())
    t->replace(find_text(), replace_text(), match_case(), whole_word());
}

void find_panel_widget::on_replace_all() {
  if (find_target* t = live_target())
    t->replace_all(find_text(), replace_text(), match_case(), whole_word());
}

void find_panel_widget::on_find_requested(const wstring& text) {
  request(text, find_field_);
}

void find_panel_widget::on_replace_requested(const wstring& text) {
  request(text, replace_field_);
}

// Either request puts a selected text into the find field: for replace it is the text to be
// replaced. An empty text keeps what the field holds.
void find_panel_widget::request(const wstring& text, QLineEdit* focus_field) {
  // A changed text triggers update_find through textChanged, which is what searches when the panel
  // is already visible, since show() then has no effect. A panel that was hidden searches again in
  // showEvent.
  if (!text.empty()) find_field_->setText(QString::fromStdU16String(text));
  show();
  // The panel overlaps its sibling widgets and must be on top of them to be seen.
  raise();
  focus_field->setFocus(Qt::OtherFocusReason);
  focus_field->selectAll();
}

// Escape stops here and isn't passed to the base class. As with the close button, hiding is left
// to the owner.
void find_panel_widget::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close_requested();
    return;
  }
  text_popup_widget::keyPressEvent(event);
}

// The owner places the panel during shown(), before it appears. The search is then run again,
// because hideEvent cleared the matches while the fields kept their text.
void find_panel_widget::showEvent(QShowEvent* event) {
  shown();
  update_find();
  text_popup_widget::showEvent(event);
}

// Searching for an empty text removes the highlights; the field itself isn't touched.
void find_panel_widget::hideEvent(QHideEvent* event) {
  if (find_target* t = live_target()) t->find(wstring(), match_case(), whole_word());
  text_popup_widget::hideEvent(event);
}

// Keeps Tab and Shift+Tab inside the panel. The focus chain is a ring through the whole window, so
// the walk passes over widgets outside the panel and ends when it is back at the start, leaving
// the focus alone if nothing else fits. Without a focused child it starts from the panel itself.
bool find_panel_widget::focusNextPrevChild(bool next) {
  QWidget* focus = focusWidget();
  QWidget* start = focus && isAncestorOf(focus) ? focus : this;
  for (QWidget* w = next ? start->nextInFocusChain() : start->previousInFocusChain(); w != start;
       w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
    // The mask picks widgets that accept Tab: StrongFocus, 11, has bit 1 set and passes, while
    // ClickFocus, 2, doesn't.
    if (isAncestorOf(w) && w->isEnabled() && w->isVisible() &&
        (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      break;
    }
  }
  // True even when the focus didn't move, so that Qt doesn't look for a widget outside the panel.
  return true;
}

}  // namespace varnex::ui
