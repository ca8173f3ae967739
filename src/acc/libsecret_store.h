#pragma once

#include <string>

#include "acc/secret_store.h"

namespace varnex::acc {

// The API key in the desktop's Secret Service (through libsecret), labelled for this
// program. Every call asks the service at once; when none answers the store refuses the key
// and the file store takes over.
class libsecret_store : public secret_store {
 public:
  // `application` tells this program's entry apart from others in the service.
  explicit libsecret_store(std::string application = "penlark-desktop");

  const wstring& marker() const override;
  bool store(const wstring& key) override;
  std::optional<wstring> load() override;
  void erase() override;

 private:
  std::string application_;
};

}  // namespace varnex::acc
