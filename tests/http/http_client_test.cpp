#include "http/http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "log_capture.h"
#include "recording_http_client_impl.h"

using varnex::async::async_result;
using varnex::async::operation_handle;
using varnex::net::http_client;
using varnex::net::http_request;
using varnex::net::http_request_type;
using varnex::net::http_response;
using varnex::test::recorded_http_log;
using varnex::test::recording_http_client_impl;

namespace {

// A client over the recording back end, and the results its handlers received.
class http_client_test : public ::testing::Test {
 protected:
  http_client_test()
      : log_(std::make_shared<recorded_http_log>()),
        client_(std::make_unique<http_client>(std::make_unique<recording_http_client_impl>(log_))) {
  }

  operation_handle start(const std::string& url = "https://cloud.example/api/me") {
    return client_->request(http_request_type::get, url, {}, "");
  }

  // Starts a request whose handler records its result; `extra` runs inside the handler.
  operation_handle start_recorded(std::function<void()> extra = {}) {
    operation_handle handle = start();
    handler_of(handle)->set_completion_handler([this, extra](const async_result<http_response>& r) {
      results_.push_back(r);
      if (extra) extra();
    });
    return handle;
  }

  static http_request* handler_of(const operation_handle& handle) {
    return static_cast<http_request*>(handle.get());
  }

  std::shared_ptr<recorded_http_log> log_;
  std::unique_ptr<http_client> client_;
  std::vector<async_result<http_response>> results_;
};

}  // namespace

TEST_F(http_client_test, hands_the_request_to_the_back_end_and_delivers_its_reply_later) {
  operation_handle handle =
      client_->request(http_request_type::patch, "https://cloud.example/api/me",
                       {{"X-User-Login", "ann"}, {"Content-Type", "application/json"}}, "{}");
  handler_of(handle)->set_completion_handler(
      [this](const async_result<http_response>& r) { results_.push_back(r); });

  ASSERT_EQ(log_->calls.size(), 1u);
  const auto& call = log_->calls[0];
  EXPECT_EQ(call.method, http_request_type::patch);
  EXPECT_EQ(call.url, "https://cloud.example/api/me");
  EXPECT_EQ(call.headers.at("X-User-Login"), "ann");
  EXPECT_EQ(call.body, "{}");
  EXPECT_TRUE(results_.empty()) << "never inside the call";

  // A failed status is still a response: callers judge the status themselves.
  log_->respond(0, {404, {{"Content-Type", "application/json"}}, R"({"code":"NOT_FOUND"})"});
  ASSERT_EQ(results_.size(), 1u);
  ASSERT_TRUE(results_[0].ok());
  EXPECT_TRUE(results_[0].error().empty());
  EXPECT_EQ(results_[0].value().status, 404);
  EXPECT_EQ(results_[0].value().body, R"({"code":"NOT_FOUND"})");

  // Completed but still held; the release deletes it at once.
  EXPECT_FALSE(log_->calls[0].destroyed);
  handle.reset();
  EXPECT_TRUE(log_->calls[0].destroyed);
  EXPECT_FALSE(log_->calls[0].cancelled) << "a completed request is not cancelled";
}

TEST_F(http_client_test, failure_reaches_the_handler_and_the_log_without_headers_or_body) {
  varnex::test::log_capture capture("http");
  operation_handle handle =
      client_->request(http_request_type::post, "https://cloud.example/api/auth/login",
                       {{"X-User-Key", "secret-key-123"}}, R"({"password":"hunter2"})");
  handler_of(handle)->set_completion_handler(
      [this](const async_result<http_response>& r) { results_.push_back(r); });

  log_->fail(0, u"Host cloud.example not found");
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_FALSE(results_[0].ok());
  EXPECT_EQ(results_[0].error(), u"Host cloud.example not found");

  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "error response error https://cloud.example/api/auth/login: Host cloud.example not "
            "found\n");
  EXPECT_THAT(lines[0], ::testing::Not(::testing::HasSubstr("secret-key-123")));
  EXPECT_THAT(lines[0], ::testing::Not(::testing::HasSubstr("hunter2")));
}

TEST_F(http_client_test, handle_dropped_before_the_reply_cancels_it) {
  // As Qt does: the back end reports the cancellation inside cancel(); the request passes
  // through completed-but-held for a moment and the release that follows deletes it.
  {
    operation_handle handle = start_recorded();
    handle.reset();
    EXPECT_TRUE(log_->calls[0].cancelled);
    EXPECT_TRUE(log_->calls[0].destroyed);
  }
  // A back end that reports later: the request waits, cancelled and released, for that report.
  log_->report_cancel_at_once = false;
  {
    operation_handle handle = start_recorded();
    handle.reset();
    EXPECT_TRUE(log_->calls[1].cancelled);
    EXPECT_FALSE(log_->calls[1].destroyed);
    log_->respond(1, {200, {}, "late"});
    EXPECT_TRUE(log_->calls[1].destroyed);
  }
  // The discarded return value of request() cancels at once.
  start();
  EXPECT_TRUE(log_->calls[2].cancelled);
  EXPECT_TRUE(results_.empty());
}

TEST_F(http_client_test, cancel_impl_cancels_like_cancel) {
  // The back end reports the abort inside cancel(), as Qt does: the handler must not run.
  operation_handle handle = start_recorded();
  handler_of(handle)->cancel_impl();
  EXPECT_TRUE(log_->calls[0].cancelled);
  EXPECT_TRUE(handler_of(handle)->is_cancelled());
  EXPECT_TRUE(results_.empty());
}

TEST_F(http_client_test, handle_dropped_inside_the_handler_deletes_the_request_during_it) {
  operation_handle handle;
  bool destroyed_inside = false;
  std::string copy_still_usable;
  handle = start();
  handler_of(handle)->set_completion_handler(
      [&, marker = std::string("kept")](const async_result<http_response>& r) {
        results_.push_back(r);
        handle.reset();
        destroyed_inside = log_->calls[0].destroyed;
        copy_still_usable = marker;  // the handler goes on from the request's copy of it
      });
  log_->respond(0, {200, {}, ""});
  EXPECT_EQ(results_.size(), 1u);
  EXPECT_TRUE(destroyed_inside);
  EXPECT_EQ(copy_still_usable, "kept");
  EXPECT_FALSE(log_->calls[0].cancelled);
}

TEST_F(http_client_test, new_request_started_into_the_same_member_from_the_handler_survives) {
  operation_handle member;
  member = start_recorded([&] {
    if (results_.size() == 1) member = start_recorded();  // drops and deletes the first
  });
  log_->respond(0, {200, {}, "first"});
  ASSERT_EQ(log_->calls.size(), 2u);
  EXPECT_TRUE(log_->calls[0].destroyed);
  EXPECT_FALSE(log_->calls[1].destroyed);
  EXPECT_FALSE(log_->calls[1].cancelled);

  log_->respond(1, {200, {}, "second"});
  ASSERT_EQ(results_.size(), 2u);
  EXPECT_EQ(results_[1].value().body, "second");
  member.reset();
  EXPECT_TRUE(log_->calls[1].destroyed);

  // A request started and dropped inside a handler, with a back end that reports the
  // cancellation later, stays until that report: only the request that completed is deleted.
  log_->report_cancel_at_once = false;
  operation_handle outer = start_recorded([&] {
    outer.reset();
    operation_handle inner = start();
  });
  log_->respond(2, {200, {}, ""});
  EXPECT_TRUE(log_->calls[2].destroyed);
  EXPECT_TRUE(log_->calls[3].cancelled);
  EXPECT_FALSE(log_->calls[3].destroyed);
  log_->fail(3, u"Operation canceled");
  EXPECT_TRUE(log_->calls[3].destroyed);
}

TEST_F(http_client_test, last_handler_set_is_the_one_that_runs) {
  operation_handle handle = start();
  int first = 0, second = 0;
  handler_of(handle)->set_completion_handler([&](const auto&) { ++first; });
  handler_of(handle)->set_completion_handler([&](const auto&) { ++second; });
  log_->respond(0, {200, {}, ""});
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(http_client_test, cancel_after_the_handler_ran_changes_nothing) {
  operation_handle handle = start_recorded();
  log_->respond(0, {200, {}, ""});
  handle.get()->cancel();
  handle.get()->cancel();
  EXPECT_FALSE(log_->calls[0].cancelled);
  EXPECT_EQ(results_.size(), 1u);
  EXPECT_FALSE(log_->calls[0].destroyed);
}

TEST_F(http_client_test, request_without_a_handler_completes_quietly) {
  operation_handle handle = start();
  log_->respond(0, {500, {}, ""});
  EXPECT_FALSE(log_->calls[0].destroyed);
  handle.reset();
  EXPECT_TRUE(log_->calls[0].destroyed);
}

TEST_F(http_client_test, destruction_with_requests_in_flight_deletes_them_without_handlers) {
  log_->report_cancel_at_once = false;
  std::vector<bool> destroyed_before_back_end;
  for (int i = 0; i < 3; ++i) {
    operation_handle handle = start_recorded();
  }  // cancelled and released, waiting for reports that never come
  ASSERT_EQ(log_->calls.size(), 3u);
  for (const auto& call : log_->calls)
    EXPECT_FALSE(call.destroyed);

  client_.reset();
  EXPECT_TRUE(log_->back_end_destroyed);
  for (const auto& call : log_->calls)
    EXPECT_TRUE(call.destroyed);
  EXPECT_TRUE(results_.empty());
}

TEST_F(http_client_test, requests_are_deleted_before_the_back_end) {
  // The back-end requests still running must go before the back end they belong to.
  struct order_log {
    std::vector<std::string> events;
  };
  auto order = std::make_shared<order_log>();
  struct request_impl : varnex::net::http_request_impl {
    std::shared_ptr<order_log> order;
    explicit request_impl(std::shared_ptr<order_log> o) : order(std::move(o)) {}
    ~request_impl() override { order->events.push_back("request"); }
    void cancel() override {}  // reports nothing: the request stays in flight
  };
  struct client_impl : varnex::net::http_client_impl {
    std::shared_ptr<order_log> order;
    explicit client_impl(std::shared_ptr<order_log> o) : order(std::move(o)) {}
    ~client_impl() override { order->events.push_back("back end"); }
    std::unique_ptr<varnex::net::http_request_impl> request(
        http_request_type, const std::string&, const varnex::net::http_headers&, const std::string&,
        const varnex::net::http_completion&) override {
      return std::make_unique<request_impl>(order);
    }
  };
  {
    http_client client(std::make_unique<client_impl>(order));
    client.request(http_request_type::get, "https://a.example/", {}, "");
    client.request(http_request_type::get, "https://b.example/", {}, "");
  }
  EXPECT_EQ(order->events, (std::vector<std::string>{"request", "request", "back end"}));
}

TEST_F(http_client_test, handles_may_be_reset_or_destroyed_after_their_client) {
  operation_handle in_flight = start_recorded();
  operation_handle completed = start_recorded();
  operation_handle cancelled = start_recorded();
  log_->report_cancel_at_once = false;
  cancelled.get()->cancel();  // cancelled, its report not yet in
  log_->respond(1, {200, {}, "ok"});
  ASSERT_EQ(results_.size(), 1u);

  client_.reset();
  EXPECT_TRUE(log_->back_end_destroyed);
  for (const auto& call : log_->calls)
    EXPECT_TRUE(call.destroyed) << "the back-end requests go with the client";
  // The client is gone: every call a holder can still make is harmless, nothing runs.
  in_flight.get()->cancel();
  static_cast<http_request*>(in_flight.get())->set_completion_handler([this](const auto&) {
    results_.push_back(async_result<http_response>::failure(u"must not run"));
  });
  in_flight.reset();
  completed.reset();
  EXPECT_EQ(results_.size(), 1u);
  // `cancelled` is destroyed at the end of the test, after the client.
}

TEST_F(http_client_test, handler_that_destroys_its_client_leaves_nothing_to_touch) {
  // As when a reply closes the object that owns the client.
  operation_handle kept = start_recorded([this] { client_.reset(); });
  log_->respond(0, {200, {}, "ok"});
  EXPECT_EQ(results_.size(), 1u);
  EXPECT_TRUE(log_->back_end_destroyed);
  kept.reset();

  // The same with the handle dropped inside the handler before the client goes.
  client_ = std::make_unique<http_client>(std::make_unique<recording_http_client_impl>(log_));
  operation_handle self;
  self = start_recorded([this, &self] {
    self.reset();
    client_.reset();
  });
  log_->respond(1, {200, {}, "ok"});
  EXPECT_EQ(results_.size(), 2u);
}

TEST_F(http_client_test, logged_urls_carry_no_user_name_or_password) {
  varnex::test::log_capture capture("http");
  for (const char* url : {"https://ann:hunter2@cloud.example/api/me",
                          "https://ann%40b.example:p%40ss@cloud.example:8443/api/me?x=@y",
                          "http://127.0.0.1@192.0.2.1/api"}) {
    operation_handle handle = start(url);
    log_->fail(log_->calls.size() - 1, u"Connection refused");
  }
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "error response error https://cloud.example/api/me: Connection refused\n");
  EXPECT_EQ(lines[1],
            "error response error https://cloud.example:8443/api/me?x=@y: Connection refused\n");
  EXPECT_EQ(lines[2], "error response error http://192.0.2.1/api: Connection refused\n");
}
