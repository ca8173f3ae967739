#pragma once

#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "documents/ai_document.h"
#include "documents/find_target.h"
#include "documents/text_document.h"
#include "net/cloud_client.h"

namespace varnex::text {
class text_agent;
class text_document;
}  // namespace varnex::text

namespace varnex {

using chat_history = std::vector<net::cloud_client::chat_message>;

// Appends the history to the agent's chat log, in order: "user" and "USER" as the user's
// messages, every other role as the assistant's answers.
void replay_chat_history(text::text_agent& agent, const chat_history& history);

// The common part of the AI text documents: the editor document, the document agent working
// on it and the chat history the document was opened with. Its modified state is the editor
// document's; find and replace work on the editor document. The concrete kinds give the name
// and the save.
class ai_text_document : public virtual text_document,
                         public virtual ai_document,
                         public find_target {
 public:
  // Emitted by find once the search is set; the editor redraws its matches.
  boost::signals2::signal<void()> search_changed;

  ai_text_document(std::unique_ptr<text::text_document> doc,
                   std::unique_ptr<text::text_agent> agent, chat_history history);
  ~ai_text_document() override;

  text::text_document& text_doc() { return *doc_; }
  const text::text_document& text_doc() const { return *doc_; }
  text::text_agent& text_agent() const { return *agent_; }

  ai::agent* chat() override;
  ai::agent* chat() const;
  const chat_history& messages() const override { return history_; }
  bool is_modified() const override;
  bool supports_find() const override { return true; }

  void find(const wstring& text, bool match_case, bool whole_word) override;
  void find_next(const wstring& text, bool match_case, bool whole_word) override;
  void find_prev(const wstring& text, bool match_case, bool whole_word) override;
  void replace(const wstring& text, const wstring& replacement, bool match_case,
               bool whole_word) override;
  void replace_all(const wstring& text, const wstring& replacement, bool match_case,
                   bool whole_word) override;

  // The old agent goes at once; the new history is replayed into the new agent's log.
  void replace_agent(std::unique_ptr<text::text_agent> agent, chat_history history);

 private:
  void set_search(const wstring& text, bool match_case, bool whole_word);

  std::unique_ptr<text::text_document> doc_;
  std::unique_ptr<text::text_agent> agent_;
  chat_history history_;
  boost::signals2::connection modified_connection_;
};

}  // namespace varnex
