#pragma once

#include <string>

#include "net/cloud_client.h"

namespace varnex::acc {

// The user's usage of the current period and the plan, as the service last reported it.
struct usage_info {
  net::cloud_client::time_point period_from{};
  net::cloud_client::time_point period_to{};
  net::cloud_client::usage_counter ai_requests;
  net::cloud_client::usage_counter tokens;
  net::cloud_client::usage_counter document_storage;
  std::string plan;  // UTF-8
};

}  // namespace varnex::acc
