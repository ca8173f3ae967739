// The headers that the subsystems above the cloud client include must compile without Qt:
// this program has no Qt on its include path and links no Qt of its own.

#include <gtest/gtest.h>

#include "http/http_client.h"
#include "http/http_client_impl.h"
#include "http/http_request.h"
#include "http/http_response.h"
#include "http/http_status_error.h"
#include "net/cloud_client.h"
#include "net/http_cloud_client.h"

#if defined(QT_VERSION) || defined(QT_CORE_LIB)
#error "a Qt-free header pulled in Qt"
#endif

using varnex::net::cloud_client;

TEST(qt_free_headers_test, records_start_in_their_documented_defaults) {
  const cloud_client::user_info info;
  EXPECT_EQ(info.id, 0);
  EXPECT_TRUE(info.email.empty());
  EXPECT_TRUE(info.email_verified);
  EXPECT_TRUE(info.settings.is_null());
  EXPECT_EQ(info.period_from.time_since_epoch().count(), 0);
  EXPECT_EQ(info.tokens.remaining, 0);
  EXPECT_TRUE(info.plan.empty());

  const cloud_client::document document;
  EXPECT_FALSE(document.associated_chat_session_id.has_value());
  EXPECT_EQ(document.updated_at, cloud_client::time_point{});
  EXPECT_TRUE(cloud_client::user_action{}.data.is_null());

  EXPECT_EQ(cloud_client::try_get_me_result{}.status,
            cloud_client::try_get_me_result::status_code::ok);
  EXPECT_EQ(static_cast<int>(cloud_client::access_mode::write), 2);
  EXPECT_EQ(static_cast<int>(cloud_client::tools_message_response::response_kind::tool_call), 1);
  EXPECT_EQ(static_cast<int>(cloud_client::password_reset_result::status_code::code_expired), 2);
  EXPECT_EQ(static_cast<int>(varnex::net::http_request_type::delete_), 4);
}
