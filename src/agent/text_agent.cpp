/*
 * Lets a chat model read and edit one document through tools, and shows its edits as popups that
 * the user can accept or reject. send_message() resets the state of the exchange and picks the
 * tools by mode. An edit tool checks permission, then bounds, changes the document inside
 * edit_as_agent(), records the change and rebuilds the popups. An edit by the user closes the edit
 * tools until the next message. The agent may be destroyed in the middle of an edit, so members
 * are touched afterwards only if edit_as_agent() returned true.
 */
#include "agent/text_agent.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "agent/document_tools.h"
#include "agent/text_agent_prompts.h"
#include "ai/tools/tool.h"
#include "ai/utf8.h"
#include "core/log/log.h"
#include "tmvc/text_algorithms.h"

namespace varnex::text {

namespace {

constexpr const char* log_name = "text/agent";

// Refusals go back to the model as the tool's ordinary result, marked by the leading "error: ".
constexpr wstring_view no_access_text = u"error: document access is not allowed in current mode";
constexpr wstring_view no_modification_text =
    u"error: document modification is not allowed in current mode";
constexpr wstring_view user_editing_text =
    u"error: cannot modify document, user is currently editing";
constexpr wstring_view range_order_text =
    u"error: range end must be greater than or equal to start";
constexpr wstring_view ok_text = u"ok";

wstring decimal(std::uint64_t n) {
  return from_utf8(std::to_string(n));
}

// Adds the read tools to a group, each calling the agent's operation.
void add_read_tools(ai::tool_group& group, async::event_queue& queue, text_agent* agent) {
  using ai::tools::tool;
  const document_read_tool_defs& defs = text_document_tools;
  // The handlers hold a bare agent pointer and do not check it, so none may run after the agent is
  // gone.
  group.add(new tool(
      queue, [agent] { return agent->tool_get_text(); }, defs.get_text));
  group.add(new tool(
      queue,
      [agent](range_value r) {
        return agent->tool_get_text_range(to_position(r.get<"start">()),
                                          to_position(r.get<"end">()));
      },
      defs.get_text_range));
  group.add(new tool(
      queue, [agent] { return agent->tool_get_selected_text(); }, defs.get_selected_text));
}

void add_edit_tools(ai::tool_group& group, async::event_queue& queue, text_agent* agent) {
  using ai::tools::tool;
  const document_edit_tool_defs& defs = text_document_edit_tools;
  group.add(new tool(
      queue,
      [agent](position_value at, wstring text) {
        return agent->tool_insert_text(to_position(at), text);
      },
      defs.insert_text));
  group.add(new tool(
      queue,
      [agent](range_value r, wstring text) {
        return agent->tool_replace_text(to_position(r.get<"start">()), to_position(r.get<"end">()),
                                        text);
      },
      defs.replace_text));
  group.add(new tool(
      queue,
      [agent](range_value r) {
        return agent->tool_delete_text(to_position(r.get<"start">()), to_position(r.get<"end">()));
      },
      defs.delete_text));
}

}  // namespace

text_agent::text_agent(std::unique_ptr<ai::agent_impl> impl, async::event_queue& queue,
                       text_document& document, doc_access_mode mode)
    : agent(std::move(impl)), doc_mode(mode), doc_(document) {
  add_read_tools(read_tools_, queue, this);
  // The edit group holds six tools, the same three for reading and then the three for editing.
  add_read_tools(edit_tools_, queue, this);
  add_edit_tools(edit_tools_, queue, this);
  // Typing in overwrite mode and in-place replacements are edits of the user too.
  connections_.emplace_back(
      doc_.after_inserted.connect([this](const tmvc::range&) { on_user_doc_edit(); }));
  connections_.emplace_back(
      doc_.after_erased.connect([this](const tmvc::range&) { on_user_doc_edit(); }));
  connections_.emplace_back(
      doc_.after_replaced.connect([this](const tmvc::range&) { on_user_doc_edit(); }));
  connections_.emplace_back(
      doc_.popup_removed.connect([this](text_popup* popup) { on_popup_removed(popup); }));
}

text_agent::~text_agent() {
  // Comes first so that the removals below do not call back into on_popup_removed().
  connections_.clear();
  // The popups stay in the document for the user to accept or reject.
  modification_popups_.clear();
  // A running action cannot end without its agent: it ends as a displaced one does, its mark
  // removed and its error reported, once no exchange can answer any more.
  end_exchanges();
  // Moved into a local list, so the member is already empty when handlers of the removals and
  // errors run.
  const std::vector<text_action*> running = std::exchange(running_actions_, {});
  for (text_action* popup : running)
    doc_.remove_popup(popup);
  for (std::size_t i = 0; i < running.size(); ++i)
    doc_.error_occurred(wstring(agent_gone_text));
}

// --- chat ---

async::operation_handle text_agent::send_message(const wstring& text, const callback& done) {
  chat_log.add(std::make_unique<user_message>(text));
  set_thinking(true);
  // Forgets the last exchange without touching the document: its popups stay up, but
  // sync_modification_popups() no longer replaces them. Clearing user_edited_ opens the edit tools
  // again.
  recorder_ = modification_recorder();
  modification_popups_.clear();
  user_edited_ = false;

  wstring instructions;
  const ai::tool_group* tools = nullptr;
  switch (doc_mode) {
    case doc_access_mode::read:
      instructions = text_document_read_instructions;
      tools = &read_tools_;
      break;
    case doc_access_mode::edit:
      instructions = text_document_edit_instructions;
      tools = &edit_tools_;
      break;
    case doc_access_mode::none:
      break;
  }
  return agent::send_message(text, instructions, tools, true,
                             [this, done](const text_result& result) {
                               // When `done` runs, thinking is over and a successful answer is
                               // already in the chat log. A failure adds nothing to the log and is
                               // passed to `done` alone.
                               set_thinking(false);
                               if (result.ok())
                                 chat_log.add(std::make_unique<agent_response>(result.value()));
                               if (done) done(result);
                             });
}

void text_agent::set_thinking(bool value) {
  if (thinking_ == value) return;
  thinking_ = value;
  thinking_changed(value);
}

// The handlers are not told who edited. While edit_as_agent() holds the flag up, a change counts
// as the agent's; otherwise it sets user_edited_, which stays set until the next send_message().
void text_agent::on_user_doc_edit() {
  if (!agent_editing_) user_edited_ = true;
}

// Keeps both lists free of pointers to removed popups. The casts need a popup that is still whole,
// so the signal has to come before its destruction. Other kinds of popup are ignored.
void text_agent::on_popup_removed(text_popup* popup) {
  if (auto* result = dynamic_cast<rewrite_action_result*>(popup))
    std::erase(modification_popups_, result);
  else if (auto* action = dynamic_cast<text_action*>(popup))
    std::erase(running_actions_, action);
}

// --- document tools ---

wstring text_agent::validate_position(const tmvc::position& p) const {
  const std::uint64_t lines = doc_.lines_size();
  // Checked first, so that line_size() is asked only about an existing line. In a document of 3
  // lines, 0 to 2 pass.
  if (p.line >= lines)
    return u"error: line " + decimal(p.line) + u" is out of range, document has " + decimal(lines) +
           u" lines";
  const std::uint64_t size = doc_.line_size(p.line);
  // The column may equal the size: in a line of 5 characters, 5 is the place after the last one
  // and 6 is refused.
  if (p.column > size)
    return u"error: column " + decimal(p.column) + u" is out of range, line has " + decimal(size) +
           u" characters";
  // An edit here would cut a character in two.
  if (tmvc::splits_surrogate_pair(doc_, p))
    return u"error: column " + decimal(p.column) + u" is inside a surrogate pair, use column " +
           decimal(p.column - 1) + u" or " + decimal(p.column + 1);
  // An empty string means a valid position. For a surrogate pair in columns 1 and 2, column 2 was
  // refused above, with 1 and 3 offered instead.
  return {};
}

wstring text_agent::validate_range(const tmvc::position& start, const tmvc::position& end) const {
  if (wstring error = validate_position(start); !error.empty()) return error;
  if (wstring error = validate_position(end); !error.empty()) return error;
  // Equal ends pass: the range is empty, and a replacement there amounts to an insertion.
  if (end < start) return wstring(range_order_text);
  return {};
}

// Asked at each edit call, since the user may type while the model works. The recorder is not told
// of the user's edits, so its ranges could no longer fit the text.
wstring text_agent::check_edit_allowed() const {
  if (doc_mode != doc_access_mode::edit) return wstring(no_modification_text);
  if (user_edited_) return wstring(user_editing_text);
  return {};
}

// Runs an edit with agent_editing_ raised and returns whether the agent is still there. After
// false no member may be touched; only locals and the arguments are left to use.
template <class Edit>
bool text_agent::edit_as_agent(Edit&& edit) {
  // The flag is lowered however the edit ends, unless the agent went with it.
  struct editing_guard {
    bool& flag;
    async::lifetime_guard::watch agent;
    ~editing_guard() {
      if (agent) flag = false;
    }
  } guard{agent_editing_, lifetime_.watch_owner()};
  agent_editing_ = true;
  edit();
  return !guard.agent.owner_gone();
}

wstring text_agent::tool_get_text() const {
  if (doc_mode == doc_access_mode::none) return wstring(no_access_text);
  VARNEX_LOG_INFO(log_name, "get_text");
  return doc_.plain_text();
}

wstring text_agent::tool_get_selected_text() const {
  if (doc_mode == doc_access_mode::none) return wstring(no_access_text);
  VARNEX_LOG_INFO(log_name, "get_selected_text");
  if (!doc_.has_selection()) return {};
  return tmvc::characters_str(doc_, doc_.selection_range());
}

wstring text_agent::tool_get_text_range(const tmvc::position& start,
                                        const tmvc::position& end) const {
  if (doc_mode == doc_access_mode::none) return wstring(no_access_text);
  VARNEX_LOG_INFO(log_name, "get_text_range: {}:{} - {}:{}", start.line, start.column, end.line,
                  end.column);
  if (wstring error = validate_range(start, end); !error.empty()) return error;
  return tmvc::characters_str(doc_, {start, end});
}

wstring text_agent::tool_insert_text(const tmvc::position& at, const wstring& text) {
  VARNEX_LOG_INFO(log_name, "insert_text at {}:{}, {} chars", at.line, at.column, text.size());
  if (wstring error = check_edit_allowed(); !error.empty()) return error;
  if (wstring error = validate_position(at); !error.empty()) return error;
  tmvc::range inserted;
  // Without the agent there is nothing left to record into, yet the insertion was carried out, so
  // the answer is still ok.
  if (!edit_as_agent([&] { inserted = doc_.insert(at, text); })) return wstring(ok_text);
  recorder_.record_insert(inserted);
  sync_modification_popups();
  return wstring(ok_text);
}

wstring text_agent::tool_replace_text(const tmvc::position& start, const tmvc::position& end,
                                      const wstring& text) {
  VARNEX_LOG_INFO(log_name, "replace_text: {}:{} - {}:{}, {} chars", start.line, start.column,
                  end.line, end.column, text.size());
  if (wstring error = check_edit_allowed(); !error.empty()) return error;
  if (wstring error = validate_range(start, end); !error.empty()) return error;
  const tmvc::range old_range{start, end};
  // Has to be read before the erasure; the popups are later built by comparing the new text with
  // it.
  wstring old_text = tmvc::characters_str(doc_, old_range);
  tmvc::range inserted;
  // The document outlives the agent: the replacement is completed even when the agent went
  // at the erasure.
  text_document& doc = doc_;
  if (!edit_as_agent([&] {
        doc.erase(old_range);
        // `start` is still valid because the erasure moved nothing before it. Replacing 'teh' at
        // 5:10 - 5:13 erases three characters and inserts 'the' at 5:10.
        inserted = doc.insert(start, text);
      }))
    return wstring(ok_text);
  recorder_.record_replace(old_range, std::move(old_text), inserted);
  sync_modification_popups();
  return wstring(ok_text);
}

wstring text_agent::tool_delete_text(const tmvc::position& start, const tmvc::position& end) {
  VARNEX_LOG_INFO(log_name, "delete_text: {}:{} - {}:{}", start.line, start.column, end.line,
                  end.column);
  if (wstring error = check_edit_allowed(); !error.empty()) return error;
  if (wstring error = validate_range(start, end); !error.empty()) return error;
  const tmvc::range old_range{start, end};
  wstring old_text = tmvc::characters_str(doc_, old_range);
  // A single document call, so doc_ needs no local copy of the reference as in the replacement.
  if (!edit_as_agent([&] { doc_.erase(old_range); })) return wstring(ok_text);
  recorder_.record_erase(old_range, std::move(old_text));
  sync_modification_popups();
  return wstring(ok_text);
}

// Rebuilds the popups of the current exchange from the recorder after each edit. Those of earlier
// messages are no longer in the list and stay as they are.
void text_agent::sync_modification_popups() {
  // One notice of the change for the whole exchange of popups, as accepting one gives.
  text_document::batch_update batch(doc_);
  // Accepting keeps the text and removes the popup. Removed at once, a popup goes without
  // ending its pieces one by one, which after a rewrite of a whole long text cost more than
  // the difference below. The removal signal would also take it off the list; the list is
  // emptied first.
  for (rewrite_action_result* popup : std::exchange(modification_popups_, {}))
    doc_.remove_popup(popup);
  // In text order, whatever order the recorder keeps its entries in.
  std::vector<const modification_recorder::modification*> in_text_order;
  // These will point into the recorder's entries, so nothing may be recorded until the loop below
  // is done.
  in_text_order.reserve(recorder_.modifications().size());
  for (const modification_recorder::modification& m : recorder_.modifications())
    in_text_order.push_back(&m);
  std::stable_sort(in_text_order.begin(), in_text_order.end(), [](const auto* a, const auto* b) {
    return a->new_range().start < b->new_range().start;
  });
  for (const modification_recorder::modification* m : in_text_order) {
    std::unique_ptr<rewrite_action_result> popup =
        rewrite_action_result::from_difference(&doc_, m->new_range(), m->old_text());
    // Taken before the move, after which the list only refers to the popup and does not own it.
    rewrite_action_result* raw = popup.get();
    doc_.add_popup(std::move(popup));
    modification_popups_.push_back(raw);
  }
}

// Gives null when `chat` is null or is some other kind of agent.
text_agent* document_agent(ai::agent* chat) {
  return dynamic_cast<text_agent*>(chat);
}

}  // namespace varnex::text
