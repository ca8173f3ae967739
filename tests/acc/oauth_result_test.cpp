/*
 * Checks how the code, error and link code of an OAuth redirect combine into one result: a code
 * with its type, or an error text.
 */
#include <gtest/gtest.h>

#include <string>

#include "acc/oauth_client.h"

using varnex::acc::make_oauth_result;
using code_type = varnex::acc::oauth_client::oauth_code_type;

TEST(oauth_result_test, redirect_parameters_give_a_code_or_an_error) {
  struct row {
    const char* code;
    const char* error;
    const char* link_code;
    bool ok;
    const char* text;  // the code, or the error text
    code_type type;
  };
  // A non-empty code wins over any error. The link code counts only beside exactly
  // ACCOUNT_LINK_REQUIRED: lower case or a trailing space makes it an ordinary error, returned as
  // it came. With neither code nor error, a link code alone still fails.
  const row table[] = {
      {"c1", "", "", true, "c1", code_type::authorization_code},
      {"c1", "access_denied", "l1", true, "c1", code_type::authorization_code},
      {"c1", "ACCOUNT_LINK_REQUIRED", "l1", true, "c1", code_type::authorization_code},
      {"", "ACCOUNT_LINK_REQUIRED", "l1", true, "l1", code_type::link_code},
      {"", "ACCOUNT_LINK_REQUIRED", "", false, "ACCOUNT_LINK_REQUIRED", {}},
      {"", "account_link_required", "l1", false, "account_link_required", {}},
      {"", "ACCOUNT_LINK_REQUIRED ", "l1", false, "ACCOUNT_LINK_REQUIRED ", {}},
      {"", "access_denied", "l1", false, "access_denied", {}},
      {"", "", "", false, "no code in redirect request", {}},
      {"", "", "l1", false, "no code in redirect request", {}},
  };
  for (const auto& r : table) {
    SCOPED_TRACE(std::string(r.code) + "," + r.error + "," + r.link_code);
    const auto result = make_oauth_result(r.code, r.error, r.link_code);
    // Stops here on a mismatch, before a value or error the result does not hold is read.
    ASSERT_EQ(result.has_value(), r.ok);
    if (r.ok) {
      EXPECT_EQ(result->code, r.text);
      EXPECT_EQ(result->type, r.type);
    } else {
      EXPECT_EQ(result.error(), r.text);
    }
  }
}
