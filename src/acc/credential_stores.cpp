/*
 * Chooses where credentials are kept and assembles the secret stores in order of preference.
 */
#include "acc/credential_stores.h"

#include <utility>
#include <vector>

#include "acc/file_secret_store.h"
#include "acc/memory_credential_store.h"
#include "acc/settings_credential_store.h"

namespace varnex::acc {

std::unique_ptr<credential_store> make_credential_store(
    bool fake_cloud, settings_storage& settings, async::event_queue& queue,
    const secret_service_factory& secret_service) {
  if (fake_cloud) return std::make_unique<memory_credential_store>();
  std::vector<std::unique_ptr<secret_store>> secrets;
  // Both the factory and what it returns may be empty; either way the list still receives the key
  // file store.
  if (secret_service)
    if (std::unique_ptr<secret_store> service = secret_service(queue))
      secrets.push_back(std::move(service));
  // Added last, as the fallback after the Secret Service.
  secrets.push_back(std::make_unique<file_secret_store>(file_secret_store::default_path()));
  return std::make_unique<settings_credential_store>(settings, std::move(secrets));
}

}  // namespace varnex::acc
