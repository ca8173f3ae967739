#include "ui/chat/chat_input_widget.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <boost/signals2/connection.hpp>
#include <functional>
#include <utility>

#include "agent/text_agent.h"
#include "ai/agent.h"
#include "core/async/lifetime_guard.h"
#include "ui/chat/chat_message_log_model.h"
#include "ui/chat/chat_widget_toolbar.h"
#include "ui/plain_text_edit.h"
#include "ui/ui_style.h"
#include "ui/ui_theme.h"

namespace varnex::ui {

namespace {

// Learns that an agent has gone: a slot connected to one of the agent's signals is destroyed
// together with the signal. Its report is guarded by the message it watches for, which may go
// first and disconnect it.
class lifetime_probe {
 public:
  explicit lifetime_probe(std::function<void()> on_end) : on_end_(std::move(on_end)) {}
  lifetime_probe(const lifetime_probe&) = delete;
  lifetime_probe& operator=(const lifetime_probe&) = delete;
  ~lifetime_probe() {
    if (on_end_) on_end_();
  }

 private:
  std::function<void()> on_end_;
};

}  // namespace

// A message on its way: the agent it went to and the exchange's handle.
struct chat_input_widget::in_flight {
  in_flight() = default;
  in_flight(const in_flight&) = delete;
  in_flight& operator=(const in_flight&) = delete;

  ai::agent* agent = nullptr;
  async::operation_handle operation;
  // The agent has been destroyed: its answer will never come.
  bool gone = false;
  boost::signals2::scoped_connection watch;
  // Retired before the watch disconnects, so the probe's report finds the message gone.
  async::lifetime_guard lifetime;
};

chat_input_widget::chat_input_widget(chat_message_log_model& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  setObjectName("chat_input_widget");
  const int s = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(1, s, 1, 1);

  editor_ = new plain_text_edit;
  layout->addWidget(editor_);
  editor_->setPlaceholderText(tr("Type message"));
  editor_->setFrameShape(QFrame::NoFrame);
  // The box keeps the colour of the framed input around it, also while disabled.
  QPalette palette = editor_->palette();
  const QBrush base(this->palette().color(QPalette::Active, QPalette::Base));
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setBrush(group, QPalette::Base, base);
  editor_->setPalette(palette);
  editor_->viewport()->setPalette(palette);
  connect(editor_, &QPlainTextEdit::textChanged, editor_, [this] { on_text_changed(); });
  editor_->installEventFilter(this);

  toolbar_ = new chat_widget_toolbar;
  layout->addWidget(toolbar_);
  toolbar_->send_requested.connect([this] { send(); });
  toolbar_->access_selected.connect(
      [this](text::doc_access_mode mode) { on_access_selected(static_cast<int>(mode)); });
}

chat_input_widget::~chat_input_widget() {
  sent_.clear();
}

void chat_input_widget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint_rounded_panel(painter, rect(), style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing),
                      palette().brush(QPalette::Active, QPalette::Base),
                      ui_theme::theme_->border_color(), 1);
}

void chat_input_widget::set_agent(ai::agent* agent) {
  agent_ = agent;
  history_index_ = -1;
  setEnabled(agent != nullptr);
  update_busy();
  if (!agent) return;
  if (auto* doc_agent = text::document_agent(agent))
    toolbar_->update_access_mode(doc_agent->doc_mode, true);
  else
    toolbar_->update_access_mode(text::doc_access_mode::none, false);
}

void chat_input_widget::update_send_enabled() {
  toolbar_->set_send_enabled(agent_ && !busy_ && !editor_->toPlainText().trimmed().isEmpty());
}

void chat_input_widget::update_busy() {
  busy_ = std::any_of(sent_.begin(), sent_.end(), [this](const std::unique_ptr<in_flight>& s) {
    return !s->gone && s->agent == agent_;
  });
  update_send_enabled();
}

void chat_input_widget::on_text_changed() {
  if (!recalling_) history_index_ = -1;
  update_send_enabled();
}

void chat_input_widget::send() {
  if (!agent_ || busy_) return;
  const QString text = editor_->toPlainText().trimmed();
  if (text.isEmpty()) return;

  auto entry = std::make_unique<in_flight>();
  in_flight* sent = entry.get();
  sent->agent = agent_;
  if (auto* doc_agent = text::document_agent(agent_)) {
    // The agent goes with its document or its chat; its answer then never comes. The report
    // waits for the event loop, out of the agent's destruction.
    auto probe = std::make_shared<lifetime_probe>(sent->lifetime.guard([this, sent] {
      sent->gone = true;
      QTimer::singleShot(0, this, [this, sent] { on_agent_gone(sent); });
    }));
    sent->watch = doc_agent->thinking_changed.connect([probe](bool) {});
  }
  sent_.push_back(std::move(entry));

  busy_ = true;
  update_send_enabled();
  editor_->clear();
  sent->operation = agent_->send_message(
      text.toStdU16String(),
      [this, sent](const async::async_result<wstring>& result) { on_completed(sent, result); });
}

void chat_input_widget::on_completed(in_flight* sent, const async::async_result<wstring>& result) {
  // Dropping the handle here is allowed: the exchange has ended.
  std::erase_if(sent_, [sent](const std::unique_ptr<in_flight>& s) { return s.get() == sent; });
  update_busy();
  if (!result.ok())
    ui_theme::theme_->show_critical(
        this, tr("Chat Error"),
        tr("Failed to send message: %1").arg(QString::fromStdU16String(result.error())));
}

void chat_input_widget::on_agent_gone(in_flight* sent) {
  on_completed(sent, async::async_result<wstring>::failure(wstring(chat_closed_text)));
}

void chat_input_widget::on_access_selected(int mode) {
  auto* doc_agent = text::document_agent(agent_);
  if (!doc_agent) return;
  doc_agent->doc_mode = static_cast<text::doc_access_mode>(mode);
  toolbar_->update_access_mode(doc_agent->doc_mode, true);
}

void chat_input_widget::recall(int index) {
  recalling_ = true;
  editor_->setPlainText(model_.messages()[index]->text());
  recalling_ = false;
  editor_->moveCursor(QTextCursor::End);
  history_index_ = index;
}

bool chat_input_widget::recall_up() {
  const auto& entries = model_.messages();
  const int last = static_cast<int>(entries.size()) - 1;
  const int start = history_index_ != -1 ? std::min(history_index_ - 1, last) : last;
  for (int i = start; i >= 0; --i) {
    if (entries[i]->type() == message_type::user_message) {
      recall(i);
      return true;
    }
  }
  return false;
}

void chat_input_widget::recall_down() {
  const auto& entries = model_.messages();
  for (int i = history_index_ + 1; i < static_cast<int>(entries.size()); ++i) {
    if (entries[i]->type() == message_type::user_message) return recall(i);
  }
  if (!entries.empty()) {
    recalling_ = true;
    editor_->clear();
    recalling_ = false;
  }
  history_index_ = -1;
}

bool chat_input_widget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != editor_ || event->type() != QEvent::KeyPress)
    return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
      !(key->modifiers() & Qt::ShiftModifier)) {
    // Consumed also when nothing can be sent: Enter never makes a line here.
    toolbar_->trigger_send();
    return true;
  }
  const bool browsing_allowed = history_index_ != -1 || editor_->toPlainText().trimmed().isEmpty();
  if (key->key() == Qt::Key_Up && browsing_allowed) {
    recall_up();
    return true;
  }
  if (key->key() == Qt::Key_Down && history_index_ != -1) {
    recall_down();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace varnex::ui
