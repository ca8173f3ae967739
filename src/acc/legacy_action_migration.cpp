/*
 * Converts old action records into text actions in up to two chained requests, a listing and then
 * a save. Both sit in the caller's `flow`, so dropping it stops whichever is out. `settings` and
 * `flow` are captured by reference and must outlive the listing.
 */
#include "acc/legacy_action_migration.h"

#include "acc/action_json.h"

namespace varnex::acc {

namespace {

using done_callback = text_action_list::done_callback;

// Ignores the result, so a failed save ends the flow just as a successful one does.
done_callback then_run(const std::function<void()>& callback) {
  return [callback](const async::async_result<void>&) {
    if (callback) callback();
  };
}

// Stores version 1 with the list as it is.
void keep_current_list(user_settings& settings, async::operation_handle& flow,
                       const std::function<void()>& callback) {
  // Set before saving, since the document is built from the current version when it is sent.
  settings.set_version(1);
  flow = settings.save(then_run(callback));
}

}  // namespace

text_action_info legacy_action_info(const net::cloud_client::user_action& record) {
  text_action_info info;
  info.name = record.name;
  info.prompt = record.prompt;
  read_display_details(record.data, info);
  info.type = action_type::rewrite;
  info.access_mode = text_action_access_mode::none;
  return info;
}

void migrate_from_legacy_api(net::cloud_client& client, user_settings& settings,
                             async::operation_handle& flow, const std::function<void()>& callback) {
  if (!settings.text_actions().actions().empty()) {
    keep_current_list(settings, flow, callback);
    return;
  }
  flow = client.list_actions(
      [&settings, &flow,
       callback](const async::async_result<std::vector<net::cloud_client::user_action>>& records) {
        if (!records.ok()) {
          // The version stays 0, so the next sign-in tries again.
          if (callback) callback();
          return;
        }
        // Checked again because actions may have arrived while the listing was out.
        if (!settings.text_actions().actions().empty()) {
          keep_current_list(settings, flow, callback);
          return;
        }
        std::vector<text_action_info> infos;
        infos.reserve(records.value().size());
        for (const auto& record : records.value())
          infos.push_back(legacy_action_info(record));
        // An empty listing also moves the version to 1, so it is not asked for again.
        settings.set_version(1);
        flow = settings.text_actions().update_actions(infos, then_run(callback));
      });
}

}  // namespace varnex::acc
