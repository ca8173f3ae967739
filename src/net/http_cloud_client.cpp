#include "net/http_cloud_client.h"

#include "net/http_cloud_framing.h"

// The client's state and plain members. The service operations live in the files named after
// their groups (account, user, chat, tools, actions, documents).

namespace varnex::net {

http_cloud_client::http_cloud_client(http_client& client) : client_(client) {}

http_cloud_client::~http_cloud_client() = default;

const wstring& http_cloud_client::url() const {
  return url_;
}

void http_cloud_client::set_url(const wstring& url) {
  url_ = url;
}

void http_cloud_client::set_user(const wstring& login) {
  user_ = login;
}

void http_cloud_client::set_api_key(const wstring& key) {
  api_key_ = key;
}

http_headers http_cloud_client::common_headers() const {
  return rest::identity_headers(user_, api_key_);
}

http_headers http_cloud_client::common_post_headers() const {
  return rest::post_headers(user_, api_key_);
}

std::string http_cloud_client::url_for(wstring_view path) const {
  return rest::request_url(url_, path);
}

http_cloud_client::handle http_cloud_client::start(http_request_type method, wstring_view path,
                                                   const http_headers& headers,
                                                   const std::string& body,
                                                   const http_completion& handler) {
  return rest::start_request(client_, method, url_for(path), headers, body, handler);
}

}  // namespace varnex::net
