#include <memory>
#include <utility>

#include "agent/text_agent.h"
#include "agent/text_agent_prompts.h"
#include "text/insert_action_result.h"
#include "tmvc/text_algorithms.h"

namespace varnex::text {

namespace {

// The message of an action: the prompt and the text as they are, in fixed framing.
wstring action_message(const wstring& prompt, const wstring& text, action_type type) {
  const wstring head = u"Instruction:\n" + prompt;
  constexpr wstring_view no_extras = u"\nDo not add any explanations, quotes, or code fences.";
  switch (type) {
    case action_type::rewrite:
      return head + u"\n\nText:\n<<<\n" + text +
             u"\n>>>\nReturn ONLY the final English text with the requested changes applied." +
             wstring(no_extras);
    case action_type::insert:
      if (text.empty())
        return head + u"\n\nGenerate text to insert. Output ONLY the text to insert." +
               wstring(no_extras);
      return head + u"\n\nContext:\n<<<\n" + text +
             u"\n>>>\nGenerate text to insert. Output ONLY the text to insert." +
             wstring(no_extras);
    case action_type::insert_after:
      break;
  }
  return head + u"\n\nContext:\n<<<\n" + text +
         u"\n>>>\nGenerate text to insert after the above context. Output ONLY the text to "
         u"insert." +
         wstring(no_extras);
}

const wstring& action_instructions(action_type type, bool with_read_tools) {
  switch (type) {
    case action_type::rewrite:
      return with_read_tools ? text_action_read_instructions : text_action_instructions;
    case action_type::insert:
      return with_read_tools ? text_insert_read_instructions : text_insert_instructions;
    case action_type::insert_after:
      break;
  }
  return with_read_tools ? text_insert_after_read_instructions : text_insert_after_instructions;
}

}  // namespace

void text_agent::start_action(const wstring& prompt, action_type type, doc_access_mode access,
                              bool use_context) {
  const bool selected = doc_.has_selection();
  if (type != action_type::insert && !selected) return;
  const tmvc::range target =
      selected ? doc_.selection_range() : tmvc::range{doc_.pos(), doc_.pos()};
  const wstring text = selected ? tmvc::characters_str(doc_, target) : wstring();

  auto popup = std::make_unique<text_action>(target);
  text_action* raw = popup.get();
  // The popup holds the exchange's handle, so the completion never outlives it.
  popup->set_request(send_text_action_message(prompt, text, type, access, use_context,
                                              [this, raw, type](const text_result& result) {
                                                on_action_request_completed(raw, type, result);
                                              }));
  // Listed first: a listener of the document may take the mark out as soon as it is added.
  running_actions_.push_back(raw);
  doc_.add_popup(std::move(popup));
}

async::operation_handle text_agent::send_text_action_message(const wstring& prompt,
                                                             const wstring& text, action_type type,
                                                             doc_access_mode access,
                                                             bool use_context,
                                                             const callback& done) {
  // A text action never edits through tools: only read access brings tools along.
  const bool read = access == doc_access_mode::read;
  return agent::send_message(action_message(prompt, text, type), action_instructions(type, read),
                             read ? &read_tools_ : nullptr, use_context, done);
}

void text_agent::on_action_request_completed(text_action* popup, action_type type,
                                             const text_result& result) {
  // Dropping the popup drops this exchange's handle; the exchange outlives its own callback.
  // A popup that is no longer in the document has not followed the text: nothing is applied,
  // and nothing of it is read.
  const std::unique_ptr<text_popup> owned = doc_.remove_popup(popup);
  if (!owned) return;
  const tmvc::range range = owned->range();
  if (!result.ok()) {
    doc_.error_occurred(result.error());
    return;
  }
  apply_action_result(range, result.value(), type);
}

void text_agent::apply_action_result(tmvc::range range, const wstring& answer, action_type type) {
  // A document listener may destroy this agent inside the edit: from here on only the
  // document and locals are used, never a member.
  text_document& doc = doc_;
  const bool after = type == action_type::insert_after;
  if (after || (type == action_type::insert && range.empty())) {
    const wstring text = after ? u"\n\n" + answer : answer;
    auto t = doc.begin_transaction();
    const tmvc::range inserted =
        t.insert_characters(after ? range.end : range.start, wstring_view(text));
    doc.add_result(t, std::make_unique<insert_action_result>(&doc, inserted, after));
    return;
  }
  // A rewrite, or an insert in place of the selection: one undo step, marked piece by piece;
  // undoing it takes the result out with the text, redoing brings back what is still pending.
  wstring old_text = tmvc::characters_str(doc, range);
  const wstring text = answer;
  auto t = doc.begin_transaction();
  t.erase_characters(range);
  const tmvc::range inserted = t.insert_characters(range.start, wstring_view(text));
  doc.add_result(t, rewrite_action_result::from_difference(&doc, {range.start, inserted.end},
                                                           std::move(old_text)));
}

void text_agent::cancel_action(text_action* popup) {
  doc_.remove_popup(popup);
}

}  // namespace varnex::text
