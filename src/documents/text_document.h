#pragma once

#include "documents/document.h"

namespace varnex {

// Marks a document whose content is text. Not the editor document (varnex::text).
class text_document : public virtual document {
 public:
  ~text_document() override = default;
};

}  // namespace varnex
