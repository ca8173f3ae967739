#pragma once

#include <functional>
#include <memory>

#include "acc/credential_store.h"
#include "acc/secret_store.h"
#include "core/async/event_queue.h"
#include "core/settings_storage.h"

namespace varnex::acc {

// Makes the store of the desktop's Secret Service, answering through the queue; null where
// there is none to be had.
using secret_service_factory =
    std::function<std::unique_ptr<secret_store>(async::event_queue& queue)>;

// Where the program keeps the signed-in user's credentials. Against the in-memory cloud its
// fixed test credentials stay in memory, so they never reach the user's real store and
// signing out of the fake never empties it; otherwise the settings hold the user and a
// marker, and the key goes to the Secret Service (made by `secret_service`, only then), else
// to the user's key file.
std::unique_ptr<credential_store> make_credential_store(
    bool fake_cloud, settings_storage& settings, async::event_queue& queue,
    const secret_service_factory& secret_service);

}  // namespace varnex::acc
