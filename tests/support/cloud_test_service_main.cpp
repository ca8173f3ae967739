// The in-memory cloud service as a program of its own, for the whole-program tests:
//
//   penlark_cloud_test_service --dir DIR --email E --password P [--name N]
//                              [--verification-code C] [--document NAME=TEXT]...
//
// It listens on 127.0.0.1 at a free port and writes, in DIR: "port" (once it listens; the
// program's server address is then http://127.0.0.1:<port>/api), "api_key" (the key a sign-in
// hands out), "requests.log" (a line per request, see cloud_test_service.h),
// "documents/<id>.txt" and "settings.json" (the user's settings document, once saved). In a
// document's text, "\n" stands for a line break.
//
// Controls, one a line on standard input, each noted in the record as "control <line>":
//   refuse-save   the next save of a document's content is answered with a database error
//   exit          the service goes away: it stops listening, drops its connections and ends
// The end of standard input ends it too, so that it never outlives the script that drives it.

#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cloud_test_service.h"

namespace {

void write_whole(const std::filesystem::path& path, const std::string& text) {
  const auto temporary = path.string() + ".new";
  std::ofstream(temporary, std::ios::trunc) << text << '\n';
  std::filesystem::rename(temporary, path);
}

std::string with_line_breaks(std::string text) {
  for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
    text.replace(at, 2, "\n");
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption dir_option("dir", "Folder of the port, key, record and documents.",
                                      "dir");
  const QCommandLineOption email_option("email", "The account's e-mail.", "email");
  const QCommandLineOption password_option("password", "The account's password.", "password");
  const QCommandLineOption name_option("name", "The account's name.", "name", "Writer");
  const QCommandLineOption code_option("verification-code", "The e-mail is not verified yet.",
                                       "code");
  const QCommandLineOption document_option("document", "A document, NAME=TEXT.", "document");
  parser.addOptions(
      {dir_option, email_option, password_option, name_option, code_option, document_option});
  parser.process(app);
  if (!parser.isSet(dir_option) || !parser.isSet(email_option) || !parser.isSet(password_option)) {
    std::fputs("--dir, --email and --password are required\n", stderr);
    return 1;
  }

  const std::filesystem::path dir = parser.value(dir_option).toStdString();
  varnex::test::cloud_test_service service(
      {parser.value(email_option).toStdString(), parser.value(password_option).toStdString(),
       parser.value(name_option).toStdString(), parser.value(code_option).toStdString()},
      dir / "requests.log", dir / "documents", dir / "settings.json");
  for (const QString& document : parser.values(document_option)) {
    const qsizetype equals = document.indexOf('=');
    if (equals <= 0) {
      std::fputs("--document takes NAME=TEXT\n", stderr);
      return 1;
    }
    service.add_document(document.left(equals).toStdString(),
                         with_line_breaks(document.mid(equals + 1).toStdString()));
  }
  write_whole(dir / "api_key", service.api_key());
  write_whole(dir / "port", std::to_string(service.port()));

  std::string pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char buffer[256];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) {
      input.setEnabled(false);
      return QCoreApplication::quit();
    }
    pending.append(buffer, static_cast<std::size_t>(count));
    for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      const std::string command = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (command == "refuse-save") {
        service.refuse_saves(1);
      } else if (command == "exit") {
        input.setEnabled(false);
        QCoreApplication::quit();
      } else {
        std::fprintf(stderr, "unknown control: %s\n", command.c_str());
        continue;
      }
      service.note("control " + command);
    }
  });
  return app.exec();
}
