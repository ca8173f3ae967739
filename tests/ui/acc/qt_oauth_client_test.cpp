#include "ui/acc/qt_oauth_client.h"
#include "ui/acc/qt_oauth_desktop_browser.h"

#include <gtest/gtest.h>
#include <QHttpServer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <boost/signals2/connection.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account_test_support.h"
#include "event_wait.h"
#include "loopback_http.h"
#include "url_open_recorder.h"

namespace {

using varnex::acc::oauth_client;
using varnex::test::http_reply;
using varnex::test::loopback_connection;
using varnex::test::port_open;
using varnex::test::process_events_until;
using varnex::test::url_open_recorder;
using varnex::ui::acc::qt_oauth_client;
using varnex::ui::acc::qt_oauth_desktop_browser;

// It already has a query, so the redirect address has to be joined on with "&" and not with "?".
const std::string authorize =
    "https://cloud.penlark.example/api/auth/oauth/google/authorize?prompt=select_account&hl=en";
// A browser does not send the part after "#" to the server, so the page's script has to bring it
// back as a query. From "/oauth_complete?state=S#code=abc" it goes to "/deliver?state=S&code=abc".
// The text is compared byte for byte with what the listener serves.
const QByteArray page =
    "<html><body><script>location.replace('/deliver?' + location.search.substring(1) + '&' + "
    "location.hash.substring(1));</script></body></html>";
const QByteArray done_text = "Login completed. This window can be closed.";

// Puts a result into one line so that a whole list can be compared at once. The prefix keeps a
// link code apart from a sign-in code of the same value.
std::string describe(const oauth_client::result& r) {
  if (!r) return "error: " + r.error();
  return (r->type == oauth_client::oauth_code_type::link_code ? "link: " : "code: ") + r->code;
}

// What one start handed to the browser.
struct attempt {
  QUrl opened;
  QUrl redirect;  // the redirect address inside it
  quint16 port = 0;
  QByteArray state;
  QByteArray host() const { return "127.0.0.1:" + QByteArray::number(port); }
};

// The client over the desktop browser, whose opening the recorder catches; every result lands
// in `results` as text.
class oauth_listener_test : public ::testing::Test {
 protected:
  void SetUp() override { watch(*client); }

  // Assigning to the scoped connection drops the one before, so only the client watched last adds
  // results. A test that replaces the client has to call this again. The result is stored before
  // on_result runs, so the hook can already see it.
  void watch(qt_oauth_client& c) {
    connection = c.completed.connect([this](const oauth_client::result& r) {
      results.push_back(describe(r));
      if (on_result) on_result();
    });
  }

  // The opening has to happen inside start() itself, as no events are run in between. Unless
  // exactly one address was opened, the attempt comes back empty with port 0, which the tests
  // check for.
  attempt start(const std::string& url = authorize) {
    const auto before = browser.opened.size();
    client->start(url, "redirect_url");
    if (browser.opened.size() != before + 1) return {};
    return last_attempt();
  }

  // The attempt whose address the browser opened last.
  attempt last_attempt() const {
    attempt a;
    if (browser.opened.isEmpty()) return a;
    a.opened = browser.opened.back();
    // The redirect address sits encoded inside the outer query, so it is decoded once as a value
    // and then parsed as an address of its own to reach its port and state.
    a.redirect = QUrl(QUrlQuery(a.opened).queryItemValue("redirect_url", QUrl::FullyDecoded));
    a.port = static_cast<quint16>(a.redirect.port());
    a.state = QUrlQuery(a.redirect).queryItemValue("state").toLatin1();
    return a;
  }

  // The browser after the provider sent it to the redirect address with `fragment`: it loads
  // the page, whose script goes on to "/deliver" with the address's query and the fragment.
  std::optional<http_reply> deliver(const attempt& a, const QByteArray& fragment,
                                    loopback_connection* on = nullptr) {
    loopback_connection own(a.port);
    loopback_connection& connection = on ? *on : own;
    const QByteArray query = a.redirect.query(QUrl::FullyEncoded).toLatin1();
    const auto shown = connection.send("GET", a.redirect.path().toLatin1() + '?' + query, a.host());
    // An answer other than the page is handed back as it is, since a browser would have no script
    // to run and would never get to "/deliver".
    if (!shown || shown->body != page) return shown;
    return connection.send("GET", "/deliver?" + query + '&' + fragment, a.host());
  }

  // Members are destroyed from the last to the first: the connection goes before the results and
  // the hook that its slot uses, and the client goes before the recorder that catches its
  // openings.
  url_open_recorder browser;
  std::unique_ptr<qt_oauth_client> client =
      std::make_unique<qt_oauth_client>(std::make_unique<qt_oauth_desktop_browser>());
  std::vector<std::string> results;
  std::function<void()> on_result;
  boost::signals2::scoped_connection connection;
};

TEST_F(oauth_listener_test, the_browser_gets_the_sign_in_address_with_the_redirect_added_last) {
  const attempt a = start();
  ASSERT_EQ(browser.opened.size(), 1);
  ASSERT_NE(a.port, 0);
  // 64 hexadecimal digits make 32 bytes. The exact form is checked because the tests put the state
  // into requests without encoding it.
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(QString::fromLatin1(a.state)).hasMatch())
      << a.state.toStdString();
  EXPECT_EQ(a.opened.toString().toStdString(),
            authorize + "&redirect_url=http://127.0.0.1:" + std::to_string(a.port) +
                "/oauth_complete?state%3D" + a.state.toStdString());
  EXPECT_EQ(a.redirect.toString().toStdString(),
            "http://127.0.0.1:" + std::to_string(a.port) +
                "/oauth_complete?state=" + a.state.toStdString());

  // Every attempt has a state of its own.
  const attempt b = start();
  EXPECT_NE(b.state, a.state);
  EXPECT_EQ(b.state.size(), 64);
}

TEST_F(oauth_listener_test,
       the_page_forwards_to_deliver_and_the_result_goes_out_before_the_answer) {
  const attempt a = start();
  loopback_connection connection(a.port);
  const auto shown = connection.send("GET", "/oauth_complete?state=" + a.state, a.host());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->status, 200);
  EXPECT_EQ(shown->content_type, "text/html");
  EXPECT_EQ(shown->body, page);

  bool answered_before_result = false;
  std::optional<http_reply> answer;
  // The answer is assigned only when send() returns, so finding it still empty means the signal
  // came while the test was waiting for the reply.
  on_result = [&] { answered_before_result = answer.has_value(); };
  // The code is sent encoded and must come out decoded: "4%2F0Ab-x" becomes "4/0Ab-x".
  answer = connection.send("GET", "/deliver?state=" + a.state + "&code=4%2F0Ab-x", a.host());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->content_type, "text/plain");
  EXPECT_EQ(answer->body, done_text);
  EXPECT_FALSE(answered_before_result);
  EXPECT_EQ(results, std::vector<std::string>{"code: 4/0Ab-x"});
}

TEST_F(oauth_listener_test, each_redirect_becomes_one_result) {
  struct row {
    const char* fragment;
    const char* expected;
  };
  // A code wins even when an error comes with it. A link code counts only beside the error
  // ACCOUNT_LINK_REQUIRED in exactly that case; without one, or with any other error, the error
  // text itself is the result. Escapes are decoded as UTF-8, so %C3%A9 gives the two bytes of one
  // accented letter.
  const row rows[] = {
      {"code=abc", "code: abc"},
      {"code=abc&error=ACCOUNT_LINK_REQUIRED&linkCode=L1", "code: abc"},
      {"error=ACCOUNT_LINK_REQUIRED&linkCode=L1", "link: L1"},
      {"error=ACCOUNT_LINK_REQUIRED", "error: ACCOUNT_LINK_REQUIRED"},
      {"error=account_link_required&linkCode=L1", "error: account_link_required"},
      {"error=access%20denied%3A%20%C3%A9", "error: access denied: \xC3\xA9"},
      {"linkCode=L1", "error: no code in redirect request"},
      {"", "error: no code in redirect request"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.fragment);
    results.clear();
    // Each row needs its own start, because a delivered result uses up the attempt, errors
    // included.
    const attempt a = start();
    const auto answer = deliver(a, r.fragment);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, done_text);
    EXPECT_EQ(results, std::vector<std::string>{r.expected});
  }
}

TEST_F(oauth_listener_test, requests_not_from_this_attempt_are_refused_and_emit_nothing) {
  struct row {
    const char* what;
    QByteArray method;
    QByteArray target;  // "<state>" stands for the attempt's state
    QByteArray host;    // "<host>" stands for 127.0.0.1:<port>
    int status;
  };
  const row rows[] = {
      {"no state", "GET", "/deliver?code=abc", "<host>", 400},
      {"a wrong state", "GET", "/deliver?state=0123&code=abc", "<host>", 400},
      {"the state changed in its last digit", "GET", "/deliver?state=<state>x&code=abc", "<host>",
       400},
      {"an empty state", "GET", "/deliver?state=&code=abc", "<host>", 400},
      {"the state twice", "GET", "/deliver?state=<state>&state=<state>&code=abc", "<host>", 400},
      {"a POST", "POST", "/deliver?state=<state>&code=abc", "<host>", 405},
      {"a HEAD", "HEAD", "/deliver?state=<state>&code=abc", "<host>", 405},
      {"a POST of the page", "POST", "/oauth_complete?state=<state>", "<host>", 405},
      {"another host name", "GET", "/deliver?state=<state>&code=abc", "localhost:<port>", 400},
      {"a rebound name", "GET", "/deliver?state=<state>&code=abc", "evil.example", 400},
      {"the page under a rebound name", "GET", "/oauth_complete", "evil.example:<port>", 400},
      {"another port", "GET", "/deliver?state=<state>&code=abc", "127.0.0.1:1", 400},
  };
  // All rows share one attempt, so the delivery after the loop can show that none of the refusals
  // used it up.
  const attempt a = start();
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    QByteArray target = r.target;
    target.replace("<state>", a.state);
    QByteArray host = r.host;
    // Some rows give only the port as a placeholder, to pair the right port with a wrong name.
    host.replace("<host>", a.host()).replace("<port>", QByteArray::number(a.port));
    loopback_connection connection(a.port);
    const auto answer = connection.send(r.method, target, host);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, r.status);
    EXPECT_NE(answer->body, done_text);
    EXPECT_TRUE(results.empty());
  }
  // The refusals spent nothing: the browser's own delivery still counts.
  const auto answer = deliver(a, "code=abc");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(results, std::vector<std::string>{"code: abc"});
}

TEST_F(oauth_listener_test, one_result_per_start_then_the_listener_stops_listening) {
  const attempt a = start();
  // Opened before the delivery, because afterwards the port takes no new connections. This one
  // stays usable and lets the test ask a second time.
  loopback_connection connection(a.port);
  ASSERT_TRUE(deliver(a, "code=first", &connection));
  EXPECT_EQ(results, std::vector<std::string>{"code: first"});

  // Again on the same connection: the state is spent.
  const auto again = connection.send("GET", "/deliver?state=" + a.state + "&code=second", a.host());
  ASSERT_TRUE(again);
  // A status shows that the old connection is still served: the request is refused by its spent
  // state and not by a closed socket.
  EXPECT_EQ(again->status, 400);
  // And nobody new gets in.
  EXPECT_FALSE(port_open(a.port));
  EXPECT_EQ(results, std::vector<std::string>{"code: first"});
}

TEST_F(oauth_listener_test, a_new_start_closes_the_earlier_listener_and_voids_its_state) {
  const attempt first = start();
  const attempt second = start();
  ASSERT_NE(first.port, 0);
  ASSERT_NE(second.port, 0);
  // With different ports, the check that follows can only be about the first listener.
  EXPECT_NE(first.port, second.port);
  EXPECT_FALSE(port_open(first.port));

  // The first attempt's state is no good on the new listener.
  loopback_connection connection(second.port);
  const auto stale =
      connection.send("GET", "/deliver?state=" + first.state + "&code=old", second.host());
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->status, 400);
  EXPECT_TRUE(results.empty());

  ASSERT_TRUE(deliver(second, "code=new"));
  EXPECT_EQ(results, std::vector<std::string>{"code: new"});
}

// The receiver runs while the first request is still being handled, and its new start replaces
// that very listener. The old one must live long enough to send its answer, and the new attempt
// must work as usual.
TEST_F(oauth_listener_test, a_receiver_that_starts_again_inside_the_result_gets_its_answer) {
  const attempt a = start();
  attempt next;
  on_result = [&] {
    on_result = nullptr;
    next = start();
  };
  const auto answer = deliver(a, "error=ACCOUNT_LINK_REQUIRED");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, done_text);
  // A port here shows that the start made from inside the signal opened its own address.
  ASSERT_NE(next.port, 0);
  ASSERT_TRUE(deliver(next, "code=again"));
  EXPECT_EQ(results, (std::vector<std::string>{"error: ACCOUNT_LINK_REQUIRED", "code: again"}));
}

TEST_F(oauth_listener_test, the_listener_goes_after_its_lifetime_without_a_result) {
  EXPECT_EQ(qt_oauth_client::default_lifetime, std::chrono::minutes(10));
  // Replaces the client from the fixture with one whose listener lives 50 milliseconds, so the
  // test need not wait out the default. The old client is destroyed, so the new one has to be
  // watched.
  client = std::make_unique<qt_oauth_client>(std::make_unique<qt_oauth_desktop_browser>(),
                                             std::chrono::milliseconds(50));
  watch(*client);
  const attempt a = start();
  ASSERT_TRUE(port_open(a.port));
  // Each try opens a connection and runs events while it waits, which also lets the lifetime timer
  // fire.
  EXPECT_TRUE(process_events_until([&] { return !port_open(a.port); }));
  EXPECT_TRUE(results.empty());
}

// Loses its listening socket just before the HTTP server is to take it, when told to.
class unbindable_oauth_client : public qt_oauth_client {
 public:
  using qt_oauth_client::qt_oauth_client;
  bool fail = false;

 protected:
  // The socket is closed but the real method still runs, so the failure is the one it meets with a
  // socket that no longer listens, not a made-up return value.
  bool bind_listener(QHttpServer& server, QTcpServer& socket) override {
    if (fail) socket.close();
    return qt_oauth_client::bind_listener(server, socket);
  }
};

TEST_F(oauth_listener_test, a_failed_bind_reports_at_once_opens_nothing_and_ends_the_attempt) {
  auto owned =
      std::make_unique<unbindable_oauth_client>(std::make_unique<qt_oauth_desktop_browser>());
  // Taken before the move, since the fixture's pointer knows only the base class. It stays valid
  // as long as the fixture holds this client.
  unbindable_oauth_client& failing = *owned;
  client = std::move(owned);
  watch(*client);
  const attempt earlier = start();
  ASSERT_TRUE(port_open(earlier.port));

  failing.fail = true;
  client->start(authorize, "redirect_url");
  // No events are run after start(), so the error has to be emitted from within the call.
  EXPECT_EQ(results, std::vector<std::string>{"error: could not bind local listener"});
  // The one address is that of the earlier attempt; the failed start added none.
  EXPECT_EQ(browser.opened.size(), 1);
  // No listener is left, the earlier one included.
  EXPECT_FALSE(port_open(earlier.port));

  // The next start works again.
  failing.fail = false;
  results.clear();
  const attempt next = start();
  ASSERT_TRUE(deliver(next, "code=abc"));
  EXPECT_EQ(results, std::vector<std::string>{"code: abc"});
}

TEST_F(oauth_listener_test, a_result_after_the_sign_in_dialog_ended_never_reaches_it) {
  using namespace varnex::test;
  // Two loops are at work: the manager and the scripted cloud use this queue, which moves only in
  // run_pending(), while the HTTP side needs Qt's events. The test has to run each in turn.
  virtual_event_loop loop;
  scripted_cloud_client cloud{loop.queue};
  memory_settings_storage settings;
  fake_secret_store* secret_service = nullptr;
  fake_secret_store* key_file = nullptr;
  auto credentials = credentials_with_two_stores(settings, secret_service, key_file);
  account_ui_log log;
  // The client moves into the manager, but it is the same object, so the fixture's connection goes
  // on collecting its results. From here the fixture's own pointer is empty and its start() cannot
  // be used.
  test_account_manager manager(loop.queue, cloud, settings, *credentials, log, std::move(client));
  cloud.set_url(u"https://cloud.penlark.example");
  // Scripted before the manager starts, so that its first question about the user is refused and
  // the sign-in dialog comes up.
  cloud.script("try_get_me", not_authorized());
  manager.start();
  loop.run_pending();
  scripted_login_dialog* dialog = manager.dialogs.login();
  ASSERT_NE(dialog, nullptr);

  dialog->google_login_requested();
  ASSERT_EQ(browser.opened.size(), 1);
  // The dialog made this start, so the attempt is read from the recorded address.
  const attempt a = last_attempt();
  EXPECT_EQ(a.opened.toString(QUrl::RemoveQuery).toStdString(),
            "https://cloud.penlark.example/api/auth/oauth/google/authorize");

  // The user signs in with the password meanwhile, which ends the dialog.
  cloud.script("login", scripted_cloud_client::ok(std::optional<varnex::wstring>(u"key")));
  // The login is followed by a second look at the user, which now succeeds and lets the dialog
  // end.
  cloud.script("try_get_me", signed_in());
  dialog->login_requested(u"ada@example.org", u"pw");
  loop.run_pending();
  ASSERT_TRUE(dialog->ended());

  // The browser comes back late: answered, and dropped by the account manager.
  const auto answer = deliver(a, "code=late");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, done_text);
  loop.run_pending();
  // Together with the next check this places the drop: the listener emitted the code, yet the
  // manager never tried to exchange it.
  EXPECT_TRUE(cloud.calls_of("oauth_exchange").empty());
  EXPECT_EQ(results, std::vector<std::string>{"code: late"});  // the listener did emit it
}

TEST(oauth_desktop_browser_test, hands_only_http_and_https_addresses_to_the_desktop) {
  // The refused schemes are listed too, so that an address wrongly passed on would show up in the
  // recorder.
  url_open_recorder recorder({"http", "https", "file", "ftp", "javascript", "mailto"});
  qt_oauth_desktop_browser browser;
  for (const char* address :
       {"file:///etc/passwd", "ftp://127.0.0.1/x", "javascript:alert(1)", "mailto:a@b.example",
        "/relative/path", "https://cloud.penlark.example/a?b=c", "HTTP://127.0.0.1:9/x"})
    browser.open(address);
  // Two of the seven addresses get through. A relative path has no scheme and is refused, while
  // "HTTP" counts as http because QUrl turns the scheme into lower case.
  ASSERT_EQ(recorder.opened.size(), 2);
  EXPECT_EQ(recorder.opened[0].toString(), "https://cloud.penlark.example/a?b=c");
  EXPECT_EQ(recorder.opened[1].toString(), "http://127.0.0.1:9/x");
}

}  // namespace
