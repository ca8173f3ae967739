#pragma once

#include <memory>

#include "acc/credential_store.h"
#include "core/async/event_queue.h"
#include "core/settings_storage.h"

namespace varnex::acc {

// Where the program keeps the signed-in user's credentials. Against the in-memory cloud its
// fixed test credentials stay in memory, so they never reach the user's real store and
// signing out of the fake never empties it; otherwise the settings hold the user and a
// marker, and the key goes to the Secret Service, else to the user's key file.
// The Secret Service answers through `queue`.
std::unique_ptr<credential_store> make_credential_store(bool fake_cloud, settings_storage& settings,
                                                        async::event_queue& queue);

}  // namespace varnex::acc
