#pragma once

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "agent/text_agent.h"
#include "core/utf8.h"
#include "documents/ai_text_document.h"
#include "documents/loadable_ai_document.h"
#include "scripted_agent_impl.h"
#include "text/log_message.h"
#include "text/text_document.h"
#include "ui/desktop/desktop_ui_theme.h"
#include "ui/ui_theme.h"
#include "virtual_event_queue.h"

namespace varnex::test {

// The desktop theme with its message boxes recorded instead of shown; a question waits until
// the test answers it.
class recording_theme : public ui::desktop::desktop_ui_theme {
 public:
  struct box {
    QWidget* parent;
    QString title;
    QString text;
  };
  using answer = std::function<void(QMessageBox::StandardButton)>;

  using desktop_ui_theme::show_critical;
  void show_critical(QWidget* parent, const QString& title, const QString& text) override {
    criticals.push_back({parent, title, text});
  }
  void show_question(QWidget* parent, const QString& title, const QString& text,
                     QMessageBox::StandardButtons buttons,
                     QMessageBox::StandardButton default_button, const answer& on_answer) override {
    questions.push_back({parent, title, text});
    question_buttons = buttons;
    question_default = default_button;
    pending_answers.push_back(on_answer);
  }
  void answer_question(QMessageBox::StandardButton button) {
    answer a = std::move(pending_answers.front());
    pending_answers.erase(pending_answers.begin());
    a(button);
  }
  void reset() {
    criticals.clear();
    questions.clear();
    pending_answers.clear();
  }

  static recording_theme& get() { return static_cast<recording_theme&>(*ui::ui_theme::theme_); }

  std::vector<box> criticals;
  std::vector<box> questions;
  QMessageBox::StandardButtons question_buttons;
  QMessageBox::StandardButton question_default = QMessageBox::NoButton;
  std::vector<answer> pending_answers;
};

// A document agent over a scripted model back end, on its own editor document.
struct scripted_chat_agent {
  explicit scripted_chat_agent(async::event_queue& queue,
                               text::doc_access_mode mode = text::doc_access_mode::read)
      : script(std::make_shared<agent_script>(queue)),
        doc(std::make_unique<text::text_document>()),
        agent(std::make_unique<text::text_agent>(std::make_unique<scripted_agent_impl>(script),
                                                 queue, *doc, mode)) {}

  void log_user(const wstring& text) {
    agent->chat_log.add(std::make_unique<text::user_message>(text));
  }
  void log_answer(const wstring& text) {
    agent->chat_log.add(std::make_unique<text::agent_response>(text));
  }

  std::shared_ptr<agent_script> script;
  std::unique_ptr<text::text_document> doc;
  std::unique_ptr<text::text_agent> agent;
};

// An AI text document as the documents make it; name and save are not under test here.
class test_ai_text_document : public ai_text_document {
 public:
  using ai_text_document::ai_text_document;
  wstring name() const override { return u"test"; }
  async::operation_handle save(const save_callback&) override { return {}; }
};

// The loading placeholder of an AI text document: its content comes when the test says,
// its chat is the cloud's, and its agent talks to the scripted model back end.
class test_ai_loader : public loadable_ai_document {
 public:
  test_ai_loader(const wstring& name, net::cloud_client& client, async::event_queue& queue,
                 const std::string& chat_id, std::shared_ptr<agent_script> script)
      : loadable_ai_document(name, client, queue, chat_id, "", std::nullopt),
        queue_(queue),
        script_(std::move(script)) {}

  void finish_content(const std::string& text = "text") {
    bytes content;
    for (char c : text)
      content.push_back(static_cast<std::byte>(c));
    on_document_loaded(bytes_result::success(std::move(content)));
  }

  std::unique_ptr<ai_document> create_document(std::unique_ptr<text::text_document> doc,
                                               std::unique_ptr<text::text_agent>,
                                               chat_history history) override {
    auto agent = std::make_unique<text::text_agent>(std::make_unique<scripted_agent_impl>(script_),
                                                    queue_, *doc, text::doc_access_mode::read);
    return std::make_unique<test_ai_text_document>(std::move(doc), std::move(agent),
                                                   std::move(history));
  }
  async::operation_handle update_chat_id(const wstring&, const stored_callback& done) override {
    return queue_.post_action([done] { done(async::async_result<bool>::success(true)); });
  }

  ai_text_document* loaded() const { return dynamic_cast<ai_text_document*>(document()); }

 private:
  async::event_queue& queue_;
  std::shared_ptr<agent_script> script_;
};

inline wstring w(const char* text) {
  return from_utf8(text);
}

}  // namespace varnex::test
