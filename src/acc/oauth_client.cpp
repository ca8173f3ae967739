#include "acc/oauth_client.h"

namespace varnex::acc {

oauth_client::result make_oauth_result(const std::string& code, const std::string& error,
                                       const std::string& link_code) {
  if (!code.empty())
    return oauth_client::oauth_code{code, oauth_client::oauth_code_type::authorization_code};
  // The provider knows the address under another sign-in: the link code joins the two.
  if (error == "ACCOUNT_LINK_REQUIRED" && !link_code.empty())
    return oauth_client::oauth_code{link_code, oauth_client::oauth_code_type::link_code};
  if (error.empty()) return std::unexpected(std::string("no code in redirect request"));
  return std::unexpected(error);
}

}  // namespace varnex::acc
