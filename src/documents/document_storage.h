#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/async/async_operation_handle.h"
#include "core/async/async_result.h"
#include "core/wide_string.h"

namespace varnex {

// One stored document as the document list sees it.
struct document_storage_item {
  wstring id;
  wstring name;
  std::int64_t time = 0;  // whole seconds since the system clock's epoch
  std::string chat_id;    // UTF-8; empty when the document has no chat
};

// Where the document list keeps its documents, under text ids. Each operation returns at
// once; its callback runs once, later, unless the handle is dropped first.
class document_storage {
 public:
  using bytes = std::vector<std::byte>;
  template <typename T>
  using callback = std::function<void(const async::async_result<T>&)>;
  using handle = async::operation_handle;

  virtual handle save(const wstring& id, const wstring& name, const bytes& content,
                      const callback<bool>& done) = 0;
  virtual handle delete_document(const wstring& id, const callback<bool>& done) = 0;
  virtual handle load(const wstring& id, const callback<bytes>& done) = 0;
  virtual handle get_list(const callback<std::vector<document_storage_item>>& done) = 0;
  virtual handle create(wstring name, const bytes& content,
                        const callback<document_storage_item>& done) = 0;
  virtual handle update(const document_storage_item& item, const callback<bool>& done) = 0;
  virtual ~document_storage() = default;
};

}  // namespace varnex
