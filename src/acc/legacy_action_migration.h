#pragma once

#include <functional>
#include <vector>

#include "acc/user_settings.h"
#include "core/async/async_operation_handle.h"
#include "net/cloud_client.h"

namespace varnex::acc {

// One record of the service's older action store as a text action: its name and prompt, the
// icon, shortcut and toolbar flag of its `data` when they are well typed, a rewrite without
// access. Its id is not carried over.
text_action_info legacy_action_info(const net::cloud_client::user_action& record);

// Converts the older action records once into the settings of a user whose settings
// document still has version 0, sets version 1 and saves, each request held in `flow`
// (storing into it cancels what it held). `callback` runs once when this has ended in any
// way but cancellation; a failed request is neither shown nor retried.
//
// Settings that already hold actions are never replaced: the user has seen and may have
// edited them (a version-0 document can carry the built-in actions or later edits when an
// earlier conversion could not list the records), so only the version is set and saved.
void migrate_from_legacy_api(net::cloud_client& client, user_settings& settings,
                             async::operation_handle& flow, const std::function<void()>& callback);

}  // namespace varnex::acc
