#include "acc/libsecret_store.h"

#include <libsecret/secret.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "core/log/log.h"
#include "core/utf8.h"

namespace varnex::acc {

namespace {

constexpr const char* logger = "acc.credentials";
constexpr std::chrono::milliseconds poll_interval{10};

const SecretSchema* key_schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "com.quorlanlabs.penlark.ApiKey";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

// The answers of every call wait in a context of our own until a poll fetches them, whoever
// else runs GLib's default context (Qt may, a test does not).
GMainContext* secret_context() {
  static GMainContext* const context = g_main_context_new();
  return context;
}

// Dispatches whatever answers have arrived, without waiting for any. The context is the
// thread's default meanwhile, so the further steps libsecret starts from an answer answer
// here too rather than in GLib's global context.
void fetch_answers() {
  g_main_context_push_thread_default(secret_context());
  while (g_main_context_iteration(secret_context(), FALSE)) {
  }
  g_main_context_pop_thread_default(secret_context());
}

// Waits until an answer has been dispatched or `limit` has passed, whichever comes first.
void wait_for_answers(std::chrono::milliseconds limit) {
  GMainContext* const context = secret_context();
  GSource* const timer = g_timeout_source_new(static_cast<guint>(limit.count()));
  g_source_set_callback(
      timer, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
  g_source_attach(timer, context);
  g_main_context_push_thread_default(context);
  g_main_context_iteration(context, TRUE);
  g_main_context_pop_thread_default(context);
  g_source_destroy(timer);
  g_source_unref(timer);
  fetch_answers();
}

// Logs the service's error text (never a secret) and frees it.
void drop_error(GError* error, const char* what) {
  if (!error) return;
  VARNEX_LOG_INFO(logger, "Secret Service {}: {}", what, error->message);
  g_error_free(error);
}

}  // namespace

// One call to the service. It belongs to libsecret from its start until its answer, which
// always comes (a call given up is cancelled, and answers as cancelled).
struct libsecret_store::call {
  // Null once the store has gone or has given up on the call.
  libsecret_store* store = nullptr;
  GCancellable* cancellable = g_cancellable_new();
  int polls = 0;
  // The call changes what the service holds (a store or an erase), so the end waits for it;
  // a lookup nobody will read is not waited for.
  bool changes = true;
  // Sends the call, with this object as libsecret's user data.
  std::function<void(GCancellable*, gpointer)> send;
  // Takes the answer (which frees what libsecret made for it) and, when `report`, passes it on.
  std::function<void(GAsyncResult*, bool report)> finish;
  // Reports that no answer came in time.
  std::function<void()> fail;

  call() = default;
  call(const call&) = delete;
  call& operator=(const call&) = delete;
  ~call() { g_object_unref(cancellable); }

  static void ready(GObject*, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<call> self(static_cast<call*>(data));
    const bool report = self->store != nullptr;
    if (report) std::erase(self->store->calls_, self.get());
    self->finish(result, report);
  }
};

libsecret_store::libsecret_store(async::event_queue& queue, std::string application,
                                 std::chrono::milliseconds patience)
    : queue_(queue),
      application_(std::move(application)),
      patience_polls_(static_cast<int>(
          std::max<std::chrono::milliseconds::rep>(1, patience.count() / poll_interval.count()))) {}

libsecret_store::~libsecret_store() {
  lifetime_.retire();
  poll_.reset();
  for (call* c : std::exchange(calls_, {})) {
    c->store = nullptr;
    g_cancellable_cancel(c->cancellable);
  }
  fetch_answers();
}

const wstring& libsecret_store::marker() const {
  static const wstring value(secret_service_marker);
  return value;
}

void libsecret_store::store(const wstring& key, const stored_callback& done) {
  if (unanswered_) {
    if (done) done(false);
    return;
  }
  auto c = std::make_unique<call>();
  c->send = [this, bytes = to_utf8(key)](GCancellable* cancellable, gpointer data) {
    // libsecret copies the key before this returns.
    secret_password_store(key_schema(), SECRET_COLLECTION_DEFAULT, "Penlark API key", bytes.c_str(),
                          cancellable, &call::ready, data, "application", application_.c_str(),
                          nullptr);
  };
  c->finish = [done](GAsyncResult* result, bool report) {
    GError* error = nullptr;
    const gboolean ok = secret_password_store_finish(result, &error);
    drop_error(error, "refused the key");
    if (report && done) done(ok != FALSE);
  };
  c->fail = [done] {
    if (done) done(false);
  };
  start(std::move(c));
}

void libsecret_store::load(const loaded_callback& done) {
  if (unanswered_) {
    if (done) done(std::nullopt);
    return;
  }
  auto c = std::make_unique<call>();
  c->changes = false;
  c->send = [this](GCancellable* cancellable, gpointer data) {
    secret_password_lookup(key_schema(), cancellable, &call::ready, data, "application",
                           application_.c_str(), nullptr);
  };
  c->finish = [done](GAsyncResult* result, bool report) {
    GError* error = nullptr;
    gchar* found = secret_password_lookup_finish(result, &error);
    drop_error(error, "lookup failed");
    std::optional<wstring> key;
    if (found && is_valid_utf8(found)) key = from_utf8(found);
    if (found) secret_password_free(found);
    if (report && done) done(key);
  };
  c->fail = [done] {
    if (done) done(std::nullopt);
  };
  start(std::move(c));
}

void libsecret_store::erase() {
  // Sent even to a service that has not answered before: nobody waits for it, and a service
  // that has come back forgets the key.
  auto c = std::make_unique<call>();
  c->send = [this](GCancellable* cancellable, gpointer data) {
    secret_password_clear(key_schema(), cancellable, &call::ready, data, "application",
                          application_.c_str(), nullptr);
  };
  c->finish = [](GAsyncResult* result, bool) {
    GError* error = nullptr;
    secret_password_clear_finish(result, &error);
    drop_error(error, "clear failed");
  };
  c->fail = [] {};
  start(std::move(c));
}

void libsecret_store::start(std::unique_ptr<call> owned) {
  call* c = owned.release();
  c->store = this;
  calls_.push_back(c);
  // The answer comes back in the context that is the thread's default when the call goes.
  g_main_context_push_thread_default(secret_context());
  c->send(c->cancellable, c);
  g_main_context_pop_thread_default(secret_context());
  if (!poll_) poll_ = queue_.post_action_delayed(poll_interval, [this] { poll(); });
}

void libsecret_store::poll() {
  const auto alive = lifetime_.watch_owner();
  // An answer's callback may end this store.
  fetch_answers();
  if (alive.owner_gone()) return;
  give_up_overdue(1);
  if (alive.owner_gone()) return;
  poll_ = calls_.empty() ? async::operation_handle()
                         : queue_.post_action_delayed(poll_interval, [this] { poll(); });
}

void libsecret_store::finish() {
  const auto alive = lifetime_.watch_owner();
  auto counted = std::chrono::steady_clock::now();
  while (std::ranges::any_of(calls_, &call::changes)) {
    // A service that has already let a call go unanswered is not waited for again.
    if (unanswered_) {
      give_up_overdue(patience_polls_);
      return;
    }
    wait_for_answers(poll_interval);
    if (alive.owner_gone()) return;
    // Real time now, in the polls the patience is counted in.
    const auto polls = (std::chrono::steady_clock::now() - counted) / poll_interval;
    counted += polls * poll_interval;
    if (polls > 0) give_up_overdue(static_cast<int>(polls));
    if (alive.owner_gone()) return;
  }
}

void libsecret_store::give_up_overdue(int polls) {
  const auto alive = lifetime_.watch_owner();
  for (call* c : std::vector<call*>(calls_)) {
    if (alive.owner_gone()) return;
    if (std::ranges::find(calls_, c) == calls_.end()) continue;
    c->polls += polls;
    if (c->polls < patience_polls_) continue;
    if (!unanswered_)
      VARNEX_LOG_WARN(logger,
                      "the Secret Service did not answer in time; it is not used in this run");
    unanswered_ = true;
    std::erase(calls_, c);
    c->store = nullptr;
    // Taken first: the cancelled call may answer, and go, at once.
    const auto fail = std::move(c->fail);
    g_cancellable_cancel(c->cancellable);
    fail();
  }
  if (alive.owner_gone()) return;
  // What the cancellations answered.
  fetch_answers();
}

}  // namespace varnex::acc
