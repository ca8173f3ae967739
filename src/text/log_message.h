#pragma once

#include "core/wide_string.h"

namespace varnex::text {

// One entry of a document's chat log. Its kind is its dynamic type; entries never change.
class log_message {
 public:
  virtual ~log_message() = default;
};

// What the user sent.
class user_message : public log_message {
 public:
  explicit user_message(wstring text) : text_(std::move(text)) {}
  const wstring& text() const { return text_; }

 private:
  wstring text_;
};

// The common base of the assistant's entries; readers skip kinds they do not know.
class agent_message : public log_message {};

// The assistant's answer.
class agent_response : public agent_message {
 public:
  explicit agent_response(wstring text) : text_(std::move(text)) {}
  const wstring& text() const { return text_; }

 private:
  wstring text_;
};

}  // namespace varnex::text
