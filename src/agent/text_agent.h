#pragma once

#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "actions/doc_access_mode.h"
#include "actions/text_action_types.h"
#include "ai/agent.h"
#include "ai/agent_impl.h"
#include "ai/tool_group.h"
#include "core/async/async_operation_handle.h"
#include "core/async/async_result.h"
#include "core/async/event_queue.h"
#include "core/async/lifetime_guard.h"
#include "core/wide_string.h"
#include "text/agent_log.h"
#include "text/modification_recorder.h"
#include "text/rewrite_action_result.h"
#include "text/text_action.h"
#include "text/text_document.h"
#include "tmvc/position.h"

namespace varnex::text {

// The assistant bound to one editor document. It chats with the document access of doc_mode,
// reads and edits the document through its tools, shows its own edits of the current chat
// message as rewrite popups, and runs text actions on the selection or at the caret. The
// document must outlive the agent. GUI thread only.
class text_agent : public ai::agent {
 public:
  using callback = ai::agent::callback;
  using text_result = async::async_result<wstring>;

  // The error of a text action still running when its agent goes (a chat reset, a closed
  // document).
  static constexpr wstring_view agent_gone_text =
      u"The assistant was reset before this action finished.";

  // Emitted with the new state whenever the thinking state changes.
  boost::signals2::signal<void(bool)> thinking_changed;
  // The user's messages and the assistant's answers, in order.
  interactive_log chat_log;
  // Read when a chat message is sent and again by every tool when it runs; may be changed at
  // any time.
  doc_access_mode doc_mode;

  text_agent(std::unique_ptr<ai::agent_impl> impl, async::event_queue& queue,
             text_document& document, doc_access_mode mode);
  ~text_agent() override;

  // --- chat ---

  using agent::send_message;
  // Logs the message, starts thinking and sends it with the instructions and tools of the
  // current access; the answer is logged, thinking ends either way.
  async::operation_handle send_message(const wstring& text, const callback& done) override;

  void set_thinking(bool value);
  bool is_thinking() const { return thinking_; }
  // A change of the document that no edit tool made: the edit tools refuse until the next
  // chat message.
  void on_user_doc_edit();
  bool user_edited() const { return user_edited_; }

  text_document& document() const { return doc_; }
  const ai::tool_group& read_tools() const { return read_tools_; }
  const ai::tool_group& edit_tools() const { return edit_tools_; }

  // --- document tools: each answers its output or a refusal, never throws ---

  wstring tool_get_text() const;
  wstring tool_get_text_range(const tmvc::position& start, const tmvc::position& end) const;
  wstring tool_get_selected_text() const;
  wstring tool_insert_text(const tmvc::position& at, const wstring& text);
  wstring tool_replace_text(const tmvc::position& start, const tmvc::position& end,
                            const wstring& text);
  wstring tool_delete_text(const tmvc::position& start, const tmvc::position& end);

  // Empty when the position lies in the document and not between the halves of a surrogate
  // pair, else the refusal text.
  wstring validate_position(const tmvc::position& p) const;
  // Replaces the popups of the current message's edits by one rewrite popup per recorded edit.
  void sync_modification_popups();
  const std::vector<rewrite_action_result*>& modification_popups() const {
    return modification_popups_;
  }

  // --- text actions ---

  // Runs the prompt on the selection (or at the caret for an insert); a rewrite or an insert
  // after the selection without a selection does nothing.
  void start_action(const wstring& prompt, action_type type, doc_access_mode access,
                    bool use_context);
  async::operation_handle send_text_action_message(const wstring& prompt, const wstring& text,
                                                   action_type type, doc_access_mode access,
                                                   bool use_context, const callback& done);
  void on_action_request_completed(text_action* popup, action_type type, const text_result& result);
  // Puts the answer into the document exactly as it arrived and marks it with a result popup.
  void apply_action_result(tmvc::range range, const wstring& answer, action_type type);
  void cancel_action(text_action* popup);

 private:
  // The edit checks shared by the three edit tools: access, then the user's edits.
  wstring check_edit_allowed() const;
  // Both ends checked in order, then the range's order.
  wstring validate_range(const tmvc::position& start, const tmvc::position& end) const;
  // Runs one change of the document as the agent's own. False when a listener of the
  // document destroyed the agent meanwhile: the caller then touches nothing of it.
  template <class Edit>
  [[nodiscard]] bool edit_as_agent(Edit&& edit);
  void on_popup_removed(text_popup* popup);

  ai::tool_group read_tools_;
  ai::tool_group edit_tools_;
  text_document& doc_;
  modification_recorder recorder_;
  // Popups of the current message's edits; the document owns them.
  std::vector<rewrite_action_result*> modification_popups_;
  bool user_edited_ = false;
  bool agent_editing_ = false;
  bool thinking_ = false;
  // Marks of the text actions this agent runs; the document owns them.
  std::vector<text_action*> running_actions_;
  // Ends when the agent goes, which a document listener may do inside an edit.
  async::lifetime_guard lifetime_;
  std::vector<boost::signals2::scoped_connection> connections_;
};

// The document agent behind a chat, if the chat works on a document; null for null.
text_agent* document_agent(ai::agent* chat);

}  // namespace varnex::text
