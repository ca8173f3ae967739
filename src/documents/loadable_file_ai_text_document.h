#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/settings_storage.h"
#include "documents/loadable_ai_document.h"
#include "documents/loading_file.h"

namespace varnex {

// The settings key of a file's chat id: "file_documents/", the path's bytes with '%', '/'
// and '\' percent-encoded (as "%25", "%2F" and "%5C"; every byte from 0x80 up as well when
// the path is not valid UTF-8), then "/chat_id". The path is otherwise taken as it is, so two
// path texts never share a key, even where the settings store folds repeated separators or
// treats a backslash as one; decoding each %XX gives the path back.
std::string chat_id_settings_key(const std::filesystem::path& path);

// Opens a local file (or an untitled document, with an empty path) together with its chat,
// whose id the platform settings store keeps under a key made from the file's path.
class loadable_file_ai_text_document : public loadable_ai_document, public loading_file {
 public:
  loadable_file_ai_text_document(std::filesystem::path path, wstring name,
                                 net::cloud_client& client, async::event_queue& queue,
                                 settings_storage& settings, std::optional<openai_config> openai);
  ~loadable_file_ai_text_document() override;

  // The file being opened, so that it is found open while it loads.
  const std::filesystem::path& loading_path() const override { return path_; }

  // Reads the file at once; the result follows on a later turn. Called by the constructor.
  void start_document_load();

  std::unique_ptr<ai_document> create_document(std::unique_ptr<text::text_document> doc,
                                               std::unique_ptr<text::text_agent> agent,
                                               chat_history history) override;
  // Written at once (untitled documents keep theirs in memory only); never fails.
  async::operation_handle update_chat_id(const wstring& chat_id,
                                         const stored_callback& done) override;

 private:
  async::event_queue& queue_;
  settings_storage& settings_;
  std::filesystem::path path_;
  wstring name_;
  // Whether the file started with a UTF-8 byte-order mark, which its saves write back.
  bool byte_order_mark_ = false;
};

}  // namespace varnex
