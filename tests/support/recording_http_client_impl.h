#pragma once

// An HTTP back end for tests that sends nothing: it records every request the facade hands
// it and lets the test report each one's result when it likes, so exact request shapes and
// every request lifetime can be checked without a network or an event loop.
//
//   auto log = std::make_shared<varnex::test::recorded_http_log>();
//   varnex::net::http_client
//   client(std::make_unique<varnex::test::recording_http_client_impl>(log)); auto handle =
//   client.request(...);          // log->calls.at(0) holds method, URL, ... log->respond(0,
//   {.status = 404, .body = "{}"});
//
// Like the Qt back end, cancel() reports the cancellation at once unless the log says to
// hold it back for the test to report later.

#include <deque>
#include <memory>
#include <string>

#include "core/async/async_result.h"
#include "http/http_client_impl.h"
#include "http/http_response.h"

namespace varnex::test {

struct recorded_http_call {
  net::http_request_type method = net::http_request_type::get;
  std::string url;
  net::http_headers headers;
  std::string body;
  net::http_completion completion;
  bool cancelled = false;  // cancel() reached the back end
  bool destroyed = false;  // the facade destroyed the back-end request
  bool reported = false;   // a result has been reported
};

// Shared by the test and the back end, so it outlives the client that owns the back end.
struct recorded_http_log {
  std::deque<recorded_http_call> calls;  // stable references while calls are added
  bool report_cancel_at_once = true;     // as Qt's abort does
  bool back_end_destroyed = false;

  void respond(std::size_t index, net::http_response response) {
    report(index, async::async_result<net::http_response>::success(std::move(response)));
  }
  void fail(std::size_t index, wstring error) {
    report(index, async::async_result<net::http_response>::failure(std::move(error)));
  }
  // Reports a result through a copy of the completion, since the facade may destroy the
  // back-end request while the completion runs. Nothing once it is destroyed or reported.
  void report(std::size_t index, const async::async_result<net::http_response>& result) {
    recorded_http_call& call = calls.at(index);
    if (call.destroyed || call.reported) return;
    call.reported = true;
    const net::http_completion completion = call.completion;
    completion(result);
  }
};

class recording_http_request_impl : public net::http_request_impl {
 public:
  recording_http_request_impl(std::shared_ptr<recorded_http_log> log, std::size_t index)
      : log_(std::move(log)), index_(index) {}
  ~recording_http_request_impl() override { log_->calls.at(index_).destroyed = true; }

  void cancel() override {
    log_->calls.at(index_).cancelled = true;
    if (log_->report_cancel_at_once) log_->fail(index_, u"Operation canceled");
  }

 private:
  std::shared_ptr<recorded_http_log> log_;
  std::size_t index_;
};

class recording_http_client_impl : public net::http_client_impl {
 public:
  explicit recording_http_client_impl(std::shared_ptr<recorded_http_log> log)
      : log_(std::move(log)) {}
  ~recording_http_client_impl() override { log_->back_end_destroyed = true; }

  std::unique_ptr<net::http_request_impl> request(net::http_request_type method,
                                                  const std::string& url,
                                                  const net::http_headers& headers,
                                                  const std::string& body,
                                                  const net::http_completion& completion) override {
    log_->calls.push_back({method, url, headers, body, completion, false, false, false});
    return std::make_unique<recording_http_request_impl>(log_, log_->calls.size() - 1);
  }

 private:
  std::shared_ptr<recorded_http_log> log_;
};

}  // namespace varnex::test
