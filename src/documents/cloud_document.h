#pragma once

#include "documents/cloud_document_list.h"
#include "documents/document.h"

namespace varnex {

// A document bound to an item of the cloud document list (not owned).
class cloud_document : public virtual document {
 public:
  cloud_document(cloud_document_list& list, cloud_document_list_item* item)
      : list_(list), item_(item) {}
  ~cloud_document() override = default;

  // The item's name as the list holds it now; a rename shows at the next call.
  wstring name() const override { return item_->name; }

  cloud_document_list& list() const { return list_; }
  cloud_document_list_item* item() const { return item_; }

 private:
  cloud_document_list& list_;
  cloud_document_list_item* item_;
};

}  // namespace varnex
