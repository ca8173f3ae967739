#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace varnex::async {

// "A newer request supersedes this answer." The owner keeps one slot per kind of request and
// takes a ticket for each request it starts; an answer acts only while its ticket is current:
// no newer ticket has been taken, nothing has superseded it, and the slot (with its owner)
// still lives. A ticket is safe to ask after its slot has gone.
class latest_request {
 public:
  class ticket {
   public:
    bool current() const {
      const auto latest = latest_.lock();
      return latest && *latest == number_;
    }
    explicit operator bool() const { return current(); }

   private:
    friend class latest_request;
    ticket(const std::shared_ptr<std::uint64_t>& latest, std::uint64_t number)
        : latest_(latest), number_(number) {}
    std::weak_ptr<const std::uint64_t> latest_;
    std::uint64_t number_;
  };

  latest_request() = default;
  // A copy would share the owner's count; each owner keeps its own.
  latest_request(const latest_request&) = delete;
  latest_request& operator=(const latest_request&) = delete;

  // Starts a request: every ticket taken before is stale from now on.
  ticket next() { return ticket(latest_, ++*latest_); }
  // Makes every ticket stale without starting a request (the owner has spoken otherwise).
  void supersede() { ++*latest_; }

  // A callback for a request started now (it takes the ticket): it calls f with its arguments
  // while that request is the latest, and otherwise does nothing.
  template <typename F>
  auto guard(F f) {
    return [t = next(), f = std::move(f)](auto&&... args) {
      if (t) f(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  std::shared_ptr<std::uint64_t> latest_ = std::make_shared<std::uint64_t>(0);
};

}  // namespace varnex::async
