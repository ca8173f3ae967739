/*
 * Runs a document agent against scripted model answers on a virtual event queue, so a test can
 * check tool outputs, document errors and rewrite popups without a real model. The fixture and the
 * agent's back end share one script: run_tools queues the answers there, lets the loop deliver
 * them, and then reads the tool outputs from the requests the script recorded. Nothing is
 * delivered until the loop runs, which is why a whole exchange can be scripted after the message
 * is sent.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "agent/text_agent.h"
#include "core/utf8.h"
#include "scripted_agent_impl.h"
#include "text/rewrite_action_result.h"
#include "text/text_document.h"
#include "tmvc/position.h"
#include "virtual_event_queue.h"

namespace varnex::test {

using text::doc_access_mode;
using text::text_agent;
using text::text_document;
using tmvc::position;
using tmvc::range;

inline std::string narrow(wstring_view s) {
  return to_utf8(wstring(s));
}

inline std::string show(const range& r) {
  return std::to_string(r.start.line) + ":" + std::to_string(r.start.column) + "-" +
         std::to_string(r.end.line) + ":" + std::to_string(r.end.column);
}

// One tool call as the model writes it.
struct tool_call {
  wstring name;
  wstring arguments;
};

inline wstring pos_json(std::int64_t line, std::int64_t column) {
  return u"{\"line\":" + from_utf8(std::to_string(line)) + u",\"column\":" +
         from_utf8(std::to_string(column)) + u"}";
}
// Builds the full argument object of a range tool: range_json(0, 1, 1, 2) gives
// {"range":{"start":{"line":0,"column":1},"end":{"line":1,"column":2}}}.
inline wstring range_json(std::int64_t l1, std::int64_t c1, std::int64_t l2, std::int64_t c2) {
  return u"{\"range\":{\"start\":" + pos_json(l1, c1) + u",\"end\":" + pos_json(l2, c2) + u"}}";
}

// A document agent over a scripted model on virtual time, its document holding "abc\ndef".
class text_agent_fixture : public testing::Test {
 protected:
  explicit text_agent_fixture(doc_access_mode mode = doc_access_mode::edit) {
    doc.set_plain_text(u"abc\ndef");
    agent = std::make_unique<text_agent>(std::make_unique<scripted_agent_impl>(script), loop.queue,
                                         doc, mode);
    // The slot writes to errors through this. The scoped connections are declared last, so they
    // disconnect before errors is destroyed.
    connections.emplace_back(
        doc.error_occurred.connect([this](const wstring& e) { errors.push_back(e); }));
  }

  text_agent::callback recorder() {
    return [this](const async::async_result<wstring>& r) { results.push_back(r); };
  }

  // Sends one chat message whose model makes the calls in order and then answers "done";
  // returns the outputs that the model received, in order.
  // `meanwhile` runs after the message went out and before the model answers.
  std::vector<wstring> run_tools(const std::vector<tool_call>& calls,
                                 const std::function<void()>& meanwhile = {}) {
    // Requests of earlier exchanges stay in the script, so a second call in the same test must
    // start reading from here.
    const std::size_t first = script->requests().size();
    // The handle stays in a local until the function returns, so the exchange is not dropped while
    // the loop runs.
    auto h = agent->send_message(u"go", recorder());
    if (meanwhile) meanwhile();
    for (std::size_t i = 0; i < calls.size(); ++i)
      script->answer_tool_call("c" + std::to_string(i), calls[i].name, calls[i].arguments);
    script->answer_text(u"done");
    loop.run_pending();
    std::vector<wstring> outputs;
    // The message itself is recorded too and is skipped by its kind: two calls give three requests
    // but two outputs.
    for (std::size_t i = first; i < script->requests().size(); ++i)
      if (script->requests()[i].type == recorded_agent_request::kind::function_call_result)
        outputs.push_back(script->requests()[i].output);
    return outputs;
  }
  wstring run_tool(const wstring& name, const wstring& arguments = u"{}") {
    const auto outputs = run_tools({{name, arguments}});
    // The placeholder gives a readable mismatch where front() on an empty vector would be
    // undefined.
    return outputs.empty() ? wstring(u"<no output>") : outputs.front();
  }

  // The pointers are borrowed from the document's popups and are valid only as long as those
  // popups exist. Popups of other kinds are skipped.
  std::vector<text::rewrite_action_result*> rewrite_popups() const {
    std::vector<text::rewrite_action_result*> out;
    for (const auto& p : doc.popups())
      if (auto* r = dynamic_cast<text::rewrite_action_result*>(p.get())) out.push_back(r);
    return out;
  }

  // The pieces of a rewrite popup as "range old->new".
  static std::vector<std::string> pieces(const text::rewrite_action_result* popup) {
    std::vector<std::string> out;
    for (const text::text_rewrite* r : popup->rewrite_list())
      out.push_back(show(r->range()) + " " + narrow(r->old_text()) + "->" + narrow(r->new_text()));
    return out;
  }

  // Declared first because the script and the agent are built on its queue. Members are destroyed
  // in reverse, so the agent goes before the document and the loop.
  virtual_event_loop loop;
  std::shared_ptr<agent_script> script = std::make_shared<agent_script>(loop.queue);
  text_document doc;
  std::unique_ptr<text_agent> agent;
  std::vector<async::async_result<wstring>> results;
  std::vector<wstring> errors;
  std::vector<boost::signals2::scoped_connection> connections;
};

}  // namespace varnex::test
