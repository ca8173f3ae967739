#include "ui/backend_module.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "acc/secret_store.h"
#include "event_wait.h"
#include "http/http_client.h"
#include "http/http_request.h"
#include "http_test_server.h"
#include "virtual_event_queue.h"

namespace varnex::test {
namespace {

using net::http_request_type;
using net::http_response;
using result_type = async::async_result<http_response>;

TEST(backend_module, loads_with_every_back_end) {
  std::string error = "unset";
  const ui::backend_module_table* table = ui::backend_module(&error);
  ASSERT_NE(table, nullptr) << error;
  EXPECT_TRUE(error.empty());
  EXPECT_NE(table->make_http_client_impl, nullptr);
  EXPECT_NE(table->make_oauth_client, nullptr);
  EXPECT_NE(table->make_secret_service_store, nullptr);
  EXPECT_EQ(ui::backend_module(), table) << "loaded once";
}

// The first request loads the module's Qt network back end; it and the next one go over real
// HTTP to the suite's server, their results from the event loop.
TEST(backend_module, the_deferred_http_back_end_sends_through_the_module) {
  http_test_server server;
  server.enqueue(http_test_reply::text(200, "first"));
  server.enqueue(http_test_reply::text(404, "second"));
  net::http_client client(std::make_unique<ui::deferred_http_client_impl>());
  for (const auto& [path, status, body] :
       {std::tuple{"/a", 200, "first"}, std::tuple{"/b", 404, "second"}}) {
    SCOPED_TRACE(path);
    std::optional<result_type> out;
    async::operation_handle handle =
        client.request(http_request_type::get, server.url(path), {}, "");
    static_cast<net::http_request*>(handle.get())
        ->set_completion_handler([&out](const result_type& r) { out = r; });
    EXPECT_FALSE(out.has_value()) << "never inside the call";
    ASSERT_TRUE(process_events_until([&] { return out.has_value(); }));
    ASSERT_TRUE(out->ok());
    EXPECT_EQ(out->value().status, status);
    EXPECT_EQ(out->value().body, body);
  }
  ASSERT_EQ(server.request_count(), 2u);
  EXPECT_EQ(server.requests()[1].path(), "/b");
}

// The Secret Service store comes from the module; it is only made here, never asked.
TEST(backend_module, makes_the_secret_service_store) {
  virtual_event_loop loop;
  std::unique_ptr<acc::secret_store> store = ui::make_secret_service_store(loop.queue);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->marker(), acc::secret_service_marker);
}

}  // namespace
}  // namespace varnex::test
