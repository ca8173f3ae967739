#pragma once

#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

namespace varnex::test {

// A session bus of the test's own (a dbus-daemon it starts) on which the test holds the
// Secret Service's name and never answers a call, as a locked keyring waiting for its prompt
// or a hung service does. The process's session bus is this one while it lives.
class silent_secret_service {
 public:
  silent_secret_service() {
    char pattern[] = "/tmp/penlark-bus-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    dir_ = pattern;
    const std::filesystem::path config = dir_ / "bus.conf";
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << dir_.string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>";
    int out[2];
    if (::pipe(out) != 0) return;
    daemon_ = ::fork();
    if (daemon_ == 0) {
      // Ends with the test, also when a bound (an alarm) ends the test first: a bus left
      // running would hold the test's output open and its runner with it.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      const std::string config_option = "--config-file=" + config.string();
      ::execlp("dbus-daemon", "dbus-daemon", config_option.c_str(), "--nofork", "--print-address=1",
               nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    FILE* printed = ::fdopen(out[0], "r");
    char line[1024] = {};
    const bool got_address = printed && std::fgets(line, sizeof line, printed);
    if (printed) std::fclose(printed);
    if (!got_address) return;
    address_ = line;
    while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r'))
      address_.pop_back();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);

    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection_) {
      g_error_free(error);
      return;
    }
    g_dbus_connection_add_filter(connection_, &silent_secret_service::drop_calls, this, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.secrets", 4u /* do not queue */),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (!reply) {
      g_error_free(error);
      return;
    }
    guint32 outcome = 0;
    g_variant_get(reply, "(u)", &outcome);
    g_variant_unref(reply);
    owner_ = outcome == 1;  // the primary owner
  }

  silent_secret_service(const silent_secret_service&) = delete;
  silent_secret_service& operator=(const silent_secret_service&) = delete;

  ~silent_secret_service() {
    if (connection_) {
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
    if (daemon_ > 0) {
      ::kill(daemon_, SIGTERM);
      ::waitpid(daemon_, nullptr, 0);
    }
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  bool running() const { return owner_; }

  // Calls that reached the service, all of them unanswered.
  int calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  // Waits a moment of real time for the next call to arrive: the bus carries calls on a thread
  // of its own. A bound, never a way to wait: a call that is due arrives well within it.
  void wait_for_a_call(std::chrono::milliseconds limit = std::chrono::milliseconds(20)) const {
    std::unique_lock lock(mutex_);
    const int seen = calls_;
    arrived_.wait_for(lock, limit, [&] { return calls_ != seen; });
  }

 private:
  static GDBusMessage* drop_calls(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                                  gpointer data) {
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL)
      return message;
    auto* self = static_cast<silent_secret_service*>(data);
    {
      std::lock_guard lock(self->mutex_);
      ++self->calls_;
    }
    self->arrived_.notify_all();
    g_object_unref(message);
    return nullptr;
  }

  std::filesystem::path dir_;
  pid_t daemon_ = -1;
  std::string address_;
  GDBusConnection* connection_ = nullptr;
  bool owner_ = false;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  int calls_ = 0;
};

}  // namespace varnex::test
