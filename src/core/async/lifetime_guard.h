#pragma once

#include <memory>
#include <utility>

namespace varnex::async {

// "The owner is gone, drop the answer." An owner keeps one guard as a member and wraps every
// callback that may come after it has gone (a late answer, a completion, a user's reply) with
// guard(): the wrapped callback does nothing once the guard is retired or destroyed, however
// often it was copied. The same token answers code that runs someone else's callback and must
// know afterwards whether that callback destroyed the owner: take watch() before the call and
// ask it after. Retire the guard first thing in a destructor whose teardown may itself answer
// (a member's destructor calling back), so nothing of the half-destroyed owner runs.
class lifetime_guard {
 public:
  // Whether the owner of a guard still lives; safe to ask after the owner and its guard have
  // gone.
  class watch {
   public:
    bool owner_gone() const { return alive_.expired(); }
    explicit operator bool() const { return !owner_gone(); }

   private:
    friend class lifetime_guard;
    explicit watch(const std::shared_ptr<void>& alive) : alive_(alive) {}
    std::weak_ptr<void> alive_;
  };

  lifetime_guard() = default;
  // The guard is the owner's, at the owner's address: a copy would speak for the wrong object.
  lifetime_guard(const lifetime_guard&) = delete;
  lifetime_guard& operator=(const lifetime_guard&) = delete;

  // A callback that calls f with its arguments while the owner lives, and otherwise does
  // nothing.
  template <typename F>
  auto guard(F f) const {
    return [alive = watch_owner(), f = std::move(f)](auto&&... args) {
      if (alive) f(std::forward<decltype(args)>(args)...);
    };
  }

  watch watch_owner() const { return watch(alive_); }

  // Ends every guarded callback and watch now; the owner's destructor may call it early.
  void retire() { alive_.reset(); }

 private:
  std::shared_ptr<void> alive_ = std::make_shared<int>(0);
};

}  // namespace varnex::async
