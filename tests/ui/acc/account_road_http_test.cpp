// The sign-in road over real HTTP: the real account manager and screens, the REST cloud client
// and its Qt back end, against a stand-in of the service on 127.0.0.1 that refuses a password,
// fails with markup in its words, cannot be reached, accepts a password and then reports the e-mail
// unverified.
#include <gtest/gtest.h>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "account_screen_support.h"
#include "account_test_support.h"
#include "core/log/log.h"
#include "event_wait.h"
#include "http/qt_http_client_impl.h"
#include "http_test_server.h"
#include "net/http_cloud_client.h"
#include "screens_account_manager.h"
#include "ui/acc/login_page.h"
#include "ui/acc/ui_login_dialog.h"

namespace varnex::test {
namespace {

TEST(account_road_http, refused_failed_then_unverified_sign_in) {
  QTemporaryDir logs;
  const QString log_path = logs.filePath("penlark.log");
  log::initialize(u"trace", false, log_path.toStdString());

  http_test_server server;
  std::deque<http_test_reply> logins = {
      http_test_reply::json(401, R"({"code":"INVALID_CREDENTIALS"})"),
      http_test_reply::text(500, "<b>Service</b> down"),
      http_test_reply::json(200, R"({"apiKey":"key-7"})"),
  };
  int me_calls = 0;
  server.set_handler([&](const http_test_request& request) {
    if (request.path() == "/api/api/auth/login" && !logins.empty()) {
      http_test_reply reply = logins.front();
      logins.pop_front();
      return reply;
    }
    if (request.path() == "/api/api/me") {
      // Nobody stored at first; once signed in, the address waits for its verification.
      return ++me_calls == 1 ? http_test_reply::json(401, R"({"code":"UNAUTHORIZED"})")
                             : http_test_reply::json(403, R"({"code":"EMAIL_NOT_VERIFIED"})");
    }
    return http_test_reply::json(404, R"({"code":"NOT_FOUND"})");
  });

  virtual_event_loop loop;
  net::http_client http{std::make_unique<net::qt_http_client_impl>()};
  net::http_cloud_client cloud{http};
  cloud.set_url(QString::fromStdString(server.url("/api")).toStdU16String());
  memory_settings_storage settings;
  fake_secret_store* secret_service = nullptr;
  fake_secret_store* key_file = nullptr;
  auto credentials = credentials_with_two_stores(settings, secret_service, key_file);
  auto manager =
      std::make_unique<screens_account_manager>(loop.queue, cloud, settings, *credentials);
  auto run_until = [&](auto condition) {
    return process_events_until([&] {
      loop.run_pending();
      return condition();
    });
  };

  manager->start();
  ASSERT_TRUE(run_until([&] { return manager->login != nullptr; }));
  ui::acc::login_page& page = *manager->login->sign_in_page();
  const QString password = QStringLiteral("pa55-w\u00f6rd-7");
  type_into(page.email_field(), "ada@example.org");
  type_into(page.password_field(), password);

  page.ok_button()->click();
  ASSERT_TRUE(run_until([] { return !open_message_boxes().empty(); }));
  EXPECT_EQ(shown_message(), "Login Error | Invalid user email or password.");
  EXPECT_TRUE(page.isEnabled());

  page.ok_button()->click();
  ASSERT_TRUE(run_until([] { return !open_message_boxes().empty(); }));
  EXPECT_EQ(shown_message(),
            "Login Failed | Login failed: Server responded with HTTP error 500:\n\n<b>Service</b> "
            "down");
  EXPECT_TRUE(page.isEnabled());

  // A service that cannot be reached: the transport's failure is logged with its address.
  cloud.set_url(QString::fromStdString(http_test_server::refused_url("/api")).toStdU16String());
  page.ok_button()->click();
  ASSERT_TRUE(run_until([] { return !open_message_boxes().empty(); }));
  EXPECT_TRUE(shown_message().starts_with("Login Failed | Login failed: "));
  EXPECT_TRUE(page.isEnabled());
  cloud.set_url(QString::fromStdString(server.url("/api")).toStdU16String());

  QPointer<QWidget> login_window = manager->login->widget();
  page.ok_button()->click();
  ASSERT_TRUE(run_until([&] { return manager->verification != nullptr; }));
  EXPECT_TRUE(run_until([&] { return login_window.isNull(); }));
  EXPECT_TRUE(manager->verification->is_visible());
  EXPECT_EQ(settings.values["user"], "ada@example.org");
  EXPECT_EQ(secret_service->value, std::optional<wstring>(u"key-7"));
  ASSERT_EQ(server.requests().size(), 5u);
  EXPECT_NE(server.requests()[1].body.find(password.toStdString()), std::string::npos)
      << "the password went to the service";

  manager.reset();

  // The failure was logged, and nothing of the password was.
  log::get_logger("http")->flush();
  log::get_logger("cloud")->flush();
  log::initialize(u"off", false, {});
  QFile file(log_path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString logged = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(logged.contains("/api/auth/login")) << logged.toStdString();
  EXPECT_FALSE(logged.contains(password)) << logged.toStdString();
  EXPECT_FALSE(logged.contains("pa55")) << logged.toStdString();
}

}  // namespace
}  // namespace varnex::test
