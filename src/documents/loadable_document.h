#pragma once

#include <array>
#include <memory>

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "core/async/event_queue.h"
#include "documents/document.h"

namespace varnex {

// The placeholder the document managers hold while a document loads. It carries the name
// from the first moment, owns the real document once it has loaded and passes its state and
// signals through. Search goes to document(), not to the placeholder.
class loadable_document : public virtual document {
 public:
  boost::signals2::signal<void(varnex::document*)> loaded;
  // The whole error text of a failed load.
  boost::signals2::signal<void(const wstring&)> load_error;

  loadable_document(const wstring& name, async::event_queue& queue);
  ~loadable_document() override;

  // The name given at construction, always.
  wstring name() const override { return name_; }
  bool is_modified() const override { return document_ && document_->is_modified(); }
  bool modified() const { return is_modified(); }
  // The loaded document's save; before that a success (true) on a later turn, writing nothing.
  async::operation_handle save(const save_callback& done) override;

  // The loaded document; null while loading and after a failed load.
  varnex::document* document() const { return document_.get(); }

  // Takes over the real document and starts passing its signals on.
  void set_loaded_document(std::unique_ptr<varnex::document> doc);

 private:
  void disconnect();

  async::event_queue& queue_;
  wstring name_;
  std::unique_ptr<varnex::document> document_;
  std::array<boost::signals2::connection, 4> connections_;
};

// The name the user knows a document by: a loaded placeholder's is its document's own, which a
// save under a new name changes.
wstring shown_name(const document& doc);

}  // namespace varnex
