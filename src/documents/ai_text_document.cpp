/*
 * Joins an editor document, the agent working on it and a chat history into one document. The
 * modified state and all searching are forwarded to the editor document, and each search action
 * sets the text and options there before it acts. The history is replayed into the agent's chat
 * log at construction and again whenever the agent is replaced.
 */
#include "documents/ai_text_document.h"

#include "agent/text_agent.h"
#include "text/log_message.h"
#include "text/text_document.h"

namespace varnex {

// Appends without clearing the log, so replaying into the same agent twice would double its
// messages.
void replay_chat_history(text::text_agent& agent, const chat_history& history) {
  for (const auto& message : history) {
    if (message.role == u"user" || message.role == u"USER")
      agent.chat_log.add(std::make_unique<text::user_message>(message.text));
    else
      agent.chat_log.add(std::make_unique<text::agent_response>(message.text));
  }
}

ai_text_document::ai_text_document(std::unique_ptr<text::text_document> doc,
                                   std::unique_ptr<text::text_agent> agent, chat_history history)
    : doc_(std::move(doc)), agent_(std::move(agent)), history_(std::move(history)) {
  // Uses the members because the parameters of the same purpose have already been moved from.
  replay_chat_history(*agent_, history_);
  modified_connection_ = doc_->modified_changed.connect([this](bool m) { modified_changed(m); });
}

ai_text_document::~ai_text_document() {
  // The connected lambda holds a raw this, so it is cut off before the members it could lead to
  // are torn down.
  modified_connection_.disconnect();
  history_.clear();
  // The agent refers to the editor document, so it goes first.
  agent_.reset();
  doc_.reset();
}

ai::agent* ai_text_document::chat() {
  return agent_.get();
}
ai::agent* ai_text_document::chat() const {
  return agent_.get();
}

bool ai_text_document::is_modified() const {
  return doc_->is_modified();
}

void ai_text_document::set_search(const wstring& text, bool match_case, bool whole_word) {
  tmvc::find_options options;
  options.case_mode = match_case ? 1 : 2;
  options.whole_word = whole_word ? 1 : 0;
  doc_->find(text, options);
}

void ai_text_document::find(const wstring& text, bool match_case, bool whole_word) {
  set_search(text, match_case, whole_word);
  search_changed();
}

void ai_text_document::find_next(const wstring& text, bool match_case, bool whole_word) {
  // Text and options are set again on each step, so a changed flag takes effect without a new
  // find; search_changed is not emitted here.
  set_search(text, match_case, whole_word);
  doc_->find_next();
}

void ai_text_document::find_prev(const wstring& text, bool match_case, bool whole_word) {
  set_search(text, match_case, whole_word);
  doc_->find_prev();
}

void ai_text_document::replace(const wstring& text, const wstring& replacement, bool match_case,
                               bool whole_word) {
  set_search(text, match_case, whole_word);
  doc_->replace(wstring_view(replacement));
}

void ai_text_document::replace_all(const wstring& text, const wstring& replacement, bool match_case,
                                   bool whole_word) {
  set_search(text, match_case, whole_word);
  doc_->replace_all(replacement);
}

void ai_text_document::replace_agent(std::unique_ptr<text::text_agent> agent,
                                     chat_history history) {
  // The assignment destroys the old agent, so a pointer got earlier from chat() is no longer
  // valid. The new agent must not be null, as the replay dereferences it. The editor document and
  // its modified state stay as they are.
  agent_ = std::move(agent);
  history_ = std::move(history);
  replay_chat_history(*agent_, history_);
}

}  // namespace varnex
