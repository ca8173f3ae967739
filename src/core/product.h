#pragma once

#include "core/wide_string.h"

namespace varnex {

wstring product_name();
wstring product_version();
wstring full_product_version();
wstring full_product_name();
// The maker's web site, without a path; links append theirs.
wstring website_url();

}  // namespace varnex
