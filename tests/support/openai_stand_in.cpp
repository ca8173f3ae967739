// A loopback stand-in of the OpenAI Responses service for the whole-program tests, on the
// suite's OpenAI test server (127.0.0.1 only):
//   openai_stand_in <address-file> <record-file> <script-file>
// It answers "/v1/responses" from the script, in order, one JSON object a line:
//   {"message": "text"}
//   {"function_call": {"call_id": "call_1", "name": "get_text", "arguments": "{}"}}
// It takes only the key in its own OPENAI_API_KEY (401 otherwise), writes its address
// ("http://127.0.0.1:PORT") to the address file once it listens, and appends one line per
// request to the record file: the method, the path, "key=ok" or "key=wrong", and the body as
// compact JSON ("unparsed" when it is none). The key itself is written nowhere. It runs until
// it is ended.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "openai_test_server.h"

namespace {

using varnex::test::openai_test_server;

// Queues the script's answers; false, with a message, for a line of another shape.
bool enqueue_script(openai_test_server& server, const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "openai_stand_in: cannot read " << path << "\n";
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty()) continue;
    const auto item = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    const auto call = item.is_object() ? item.find("function_call") : item.end();
    if (item.is_object() && item.contains("message") && item["message"].is_string()) {
      server.enqueue_message(item["message"].get<std::string>());
    } else if (call != item.end() && call->is_object() && call->value("call_id", "") != "" &&
               call->value("name", "") != "" && call->contains("arguments")) {
      server.enqueue_function_call(call->value("call_id", ""), call->value("name", ""),
                                   call->value("arguments", ""));
    } else {
      std::cerr << "openai_stand_in: " << path << ":" << number << ": not an answer\n";
      return false;
    }
  }
  return true;
}

std::string record_line(const openai_test_server& server,
                        const varnex::test::http_test_request& request) {
  // In the order the program wrote the keys.
  const auto body =
      nlohmann::ordered_json::parse(request.body, nullptr, /*allow_exceptions=*/false);
  return request.method + " " + request.path() +
         (server.has_required_key(request) ? " key=ok " : " key=wrong ") +
         (body.is_discarded()
              ? std::string("unparsed")
              : body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)) +
         "\n";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const char* key = std::getenv("OPENAI_API_KEY");
  if (argc != 4 || !key || !*key) {
    std::cerr << "usage: OPENAI_API_KEY=KEY openai_stand_in ADDRESS-FILE RECORD-FILE SCRIPT\n";
    return 2;
  }
  const std::filesystem::path address_file = argv[1];
  const std::string record_file = argv[2];

  openai_test_server server;
  if (!enqueue_script(server, argv[3])) return 2;
  server.require_key(key);
  server.on_request([&server, record_file](const varnex::test::http_test_request& request) {
    std::ofstream record(record_file, std::ios::app | std::ios::binary);
    record << record_line(server, request);
  });

  // Written whole and then renamed, so a reader never sees half an address.
  const std::filesystem::path partial = address_file.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << server.address() << "\n";
  }
  std::filesystem::rename(partial, address_file);
  return QCoreApplication::exec();
}
