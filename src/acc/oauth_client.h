#pragma once

#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <expected>
#include <string>

namespace varnex::acc {

// Runs a sign-in with the outside identity provider in the system browser and reports the
// redirect's outcome.
class oauth_client {
 public:
  enum class oauth_code_type : std::int32_t {
    authorization_code = 0,  // exchanged for credentials
    link_code = 1,           // links the provider's identity to an existing account
  };

  struct oauth_code {
    std::string code;  // UTF-8, as the redirect delivered it
    oauth_code_type type = oauth_code_type::authorization_code;
  };

  // A code, or an error text (UTF-8).
  using result = std::expected<oauth_code, std::string>;

  boost::signals2::signal<void(const result&)> completed;

  virtual ~oauth_client() = default;

  // Prepares a place where the redirect can arrive, adds its address to `url` as the query
  // item `redirect_parameter` and opens the result in the browser. A later start replaces an
  // earlier attempt.
  virtual void start(const std::string& url, const std::string& redirect_parameter) = 0;
};

// The outcome of the provider's redirect from its query items "code", "error" and "linkCode"
// (each empty when absent).
oauth_client::result make_oauth_result(const std::string& code, const std::string& error,
                                       const std::string& link_code);

}  // namespace varnex::acc
