#pragma once

#include <filesystem>

#include "acc/secret_store.h"

namespace varnex::acc {

// The API key in a file that only the user may read (mode 0600), for machines where no
// Secret Service answers. The file is written whole under a temporary name and renamed over
// the old one, so a reader never sees half a key and the key is never readable by others; a
// key file that others own or may read is refused.
class file_secret_store : public secret_store {
 public:
  explicit file_secret_store(std::filesystem::path path);

  // The key file in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config),
  // under the organization's folder; empty when neither is set.
  static std::filesystem::path default_path();

  const std::filesystem::path& path() const { return path_; }

  const wstring& marker() const override;
  // Both answer at once, inside the call.
  void store(const wstring& key, const stored_callback& done) override;
  void load(const loaded_callback& done) override;
  void erase() override;

 private:
  bool store_now(const wstring& key);
  std::optional<wstring> load_now() const;
  void remove_stale_temporaries();

  std::filesystem::path path_;
};

}  // namespace varnex::acc
