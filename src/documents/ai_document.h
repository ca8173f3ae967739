#pragma once

#include <vector>

#include "documents/document.h"
#include "net/cloud_client.h"

namespace varnex::ai {
class agent;
}

namespace varnex {

// A document with a chat with the assistant.
class ai_document : public virtual document {
 public:
  ~ai_document() override = default;

  // The conversation that the chat panel shows and sends to.
  virtual ai::agent* chat() = 0;
  // The chat history with which the document was opened.
  virtual const std::vector<net::cloud_client::chat_message>& messages() const = 0;
};

}  // namespace varnex
