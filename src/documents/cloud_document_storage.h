#pragma once

#include <cstdint>
#include <optional>

#include "core/async/event_queue.h"
#include "documents/document_storage.h"
#include "net/cloud_client.h"

namespace varnex {

// Document storage on the cloud service: each operation is one document operation of the
// cloud client, whose handle it returns and whose error texts it passes on unchanged. Text
// ids are the service's integer ids in decimal. The queue carries only the refusal of a
// text id that names no integer, so that it too arrives on a later turn.
class cloud_document_storage : public document_storage {
 public:
  // Both outlive the storage.
  cloud_document_storage(net::cloud_client& client, async::event_queue& queue);

  handle save(const wstring& id, const wstring& name, const bytes& content,
              const callback<bool>& done) override;
  handle delete_document(const wstring& id, const callback<bool>& done) override;
  handle load(const wstring& id, const callback<bytes>& done) override;
  handle get_list(const callback<std::vector<document_storage_item>>& done) override;
  handle create(wstring name, const bytes& content,
                const callback<document_storage_item>& done) override;
  handle update(const document_storage_item& item, const callback<bool>& done) override;

  // The service's id behind a text id: optional white space, an optional sign and decimal
  // digits, whatever follows ignored; empty when no digit comes or the number does not fit.
  static std::optional<std::int32_t> integer_id(wstring_view id);
  static wstring text_id(std::int32_t id);

 private:
  template <typename T>
  handle refuse(const wstring& id, const callback<T>& done);

  net::cloud_client& client_;
  async::event_queue& queue_;
};

}  // namespace varnex
