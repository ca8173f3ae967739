/*
 * Builds the chat panel from a log view and an input area in a vertical splitter, both working on
 * the one model_ that the panel owns. An agent comes in through set_chat and is handed on to both
 * halves, while signals of the selected chat only switch the delete action. The splitter's
 * division is read from the settings at construction and written back when the user moves the
 * handle.
 */
#include "ui/chat/chat_widget.h"

#include <QAction>
#include <QPainter>
#include <QSettings>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStyle>
#include <QVBoxLayout>

#include "agent/text_agent.h"
#include "ui/chat/chat_input_widget.h"
#include "ui/chat/chat_message_log_widget.h"
#include "ui/chat/selected_ai_chat.h"
#include "ui/icon_loader.h"
#include "ui/ui_theme.h"

namespace varnex::ui {

namespace {

// A handle of one flat colour, the input area's as the active window shows it, with no grip.
class flat_splitter_handle : public QSplitterHandle {
 public:
  using QSplitterHandle::QSplitterHandle;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), palette().color(QPalette::Active, QPalette::AlternateBase));
  }
};

class flat_splitter : public QSplitter {
 public:
  using QSplitter::QSplitter;

 protected:
  // QSplitter calls this itself when it needs a handle for an added widget, so overriding it is
  // enough to get the flat look.
  QSplitterHandle* createHandle() override { return new flat_splitter_handle(orientation(), this); }
};

}  // namespace

chat_widget::chat_widget(selected_ai_chat& chat, QWidget* parent)
    : QWidget(parent), chat_(chat), delete_action_(new QAction(this)) {
  delete_action_->setIcon(load_icon("delete-trash-16"));
  delete_action_->setText(tr("Delete chat"));
  delete_action_->setToolTip(tr("Delete chat"));
  connect(delete_action_, &QAction::triggered, this, [this] { ask_delete_chat(); });

  // The action stays off while the selected chat is being exchanged. The direct call below sets
  // the first state, as the signals report later changes only.
  before_change_ = chat_.before_chat_changed.connect([this] { delete_action_->setEnabled(false); });
  after_change_ = chat_.after_chat_changed.connect([this] { update_delete_chat_action(); });
  update_delete_chat_action();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  const int s = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
  splitter_ = new flat_splitter(Qt::Vertical, this);
  layout->addWidget(splitter_, 0);
  log_ = new chat_message_log_widget(model_);
  splitter_->addWidget(log_);
  // Extra height goes to the log at index 0, while the input at index 1 keeps its height when the
  // panel is resized.
  splitter_->setStretchFactor(0, 1);
  auto* input_area = new QWidget;
  splitter_->addWidget(input_area);
  splitter_->setStretchFactor(1, 0);
  splitter_->setCollapsible(1, false);
  splitter_->setHandleWidth(s);

  input_area->setBackgroundRole(QPalette::AlternateBase);
  input_area->setAutoFillBackground(true);
  auto* input_layout = new QVBoxLayout(input_area);
  // No top margin: the splitter handle above separates the input from the log.
  input_layout->setContentsMargins(s, 0, s, s);
  input_ = new chat_input_widget(model_, nullptr);
  input_layout->addWidget(input_, 0);

  // Restoring fails when nothing usable is stored. The defaults then act as a ratio: with 390
  // pixels to share, 600 to 180 gives 300 and 90, as far as the minimum sizes allow.
  if (!splitter_->restoreState(QSettings().value(splitter_key).toByteArray()))
    splitter_->setSizes({default_log_height, default_input_height});
  // Connected only now, so that restoring or defaulting the sizes writes nothing.
  connect(
      splitter_, &QSplitter::splitterMoved, splitter_, [this](int, int) { save_splitter_state(); },
      Qt::DirectConnection);

  input_->setEnabled(false);
  log_->set_agent(nullptr);
  input_->set_agent(nullptr);
}

// The connections go first so that no signal reaches a panel being torn down. Left to QWidget's
// destructor, the splitter would be deleted only after the member model_ was gone, though the log
// holds a reference to it.
chat_widget::~chat_widget() {
  after_change_.disconnect();
  before_change_.disconnect();
  // The log and the input go before the model whose document the log shows.
  delete splitter_;
}

QSize chat_widget::sizeHint() const {
  return {300, QWidget::sizeHint().height()};
}

void chat_widget::set_chat(ai::agent* agent) {
  // The log follows the text agent that document_agent returns, and a null result leaves it empty.
  // The input gets the agent as passed.
  log_->set_agent(text::document_agent(agent));
  input_->set_agent(agent);
}

void chat_widget::update_delete_chat_action() {
  delete_action_->setEnabled(chat_.chat() != nullptr);
}

void chat_widget::ask_delete_chat() {
  ui_theme::theme_->show_question(this, tr("Delete chat"),
                                  tr("Delete all chat history and start a new chat?"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                                  [this](QMessageBox::StandardButton answer) {
                                    // Any other answer leaves the chat as it is.
                                    if (answer == QMessageBox::Yes) chat_.reset_chat();
                                  });
}

void chat_widget::save_splitter_state() {
  QSettings().setValue(splitter_key, splitter_->saveState());
}

}  // namespace varnex::ui
