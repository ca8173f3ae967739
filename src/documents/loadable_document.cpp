/*
 * Stands in for a document that is still loading and, once given the real one, relays its signals
 * as its own. A handover cuts the old connections, swaps the documents, reconnects and only then
 * announces the new state.
 */
#include "documents/loadable_document.h"

#include <utility>

#include "documents/document_kind.h"

namespace varnex {

loadable_document::loadable_document(const wstring& name, async::event_queue& queue)
    : queue_(queue), name_(name) {}

loadable_document::~loadable_document() {
  // Goes first, so that a signal sent by the dying document cannot call into this half-destroyed
  // object.
  disconnect();
  document_.reset();
}

void loadable_document::disconnect() {
  for (auto& c : connections_)
    c.disconnect();
}

async::operation_handle loadable_document::save(const save_callback& done) {
  if (document_) return document_->save(done);
  return queue_.post_action([done] {
    if (done) done(save_result::success(true));
  });
}

// The new document must not be null: it is dereferenced right after the swap.
void loadable_document::set_loaded_document(std::unique_ptr<varnex::document> doc) {
  disconnect();
  // The old document goes only after the new one has taken its place.
  std::unique_ptr<varnex::document> old = std::exchange(document_, std::move(doc));
  old.reset();
  varnex::document& d = *document_;
  connections_ = {
      d.autosave_started.connect([this] { autosave_started(); }),
      d.saved.connect([this](const save_result& r) { saved(r); }),
      d.modified_changed.connect([this](bool m) { modified_changed(m); }),
      d.name_changed.connect([this](const wstring& n) { name_changed(n); }),
  };
  // Changes made before the connections existed were not relayed, so the current state is
  // announced once here.
  if (d.is_modified()) modified_changed(true);
  name_changed(d.name());
  loaded(&d);
}

wstring shown_name(const document& doc) {
  const document* loaded = loaded_document(&doc);
  return (loaded ? *loaded : doc).name();
}

}  // namespace varnex
