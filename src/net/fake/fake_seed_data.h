#pragma once

#include <vector>

#include "net/fake/fake_cloud_client.h"

namespace varnex::net {

// The demo documents and text actions that every fake session starts from, ids 1 to 3.
std::vector<fake_cloud_client::doc_entry> fake_seed_documents();
std::vector<cloud_client::user_action> fake_seed_actions();

}  // namespace varnex::net
