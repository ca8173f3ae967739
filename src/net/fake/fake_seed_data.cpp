#include "net/fake/fake_seed_data.h"

#include <chrono>
#include <string_view>

namespace varnex::net {

namespace {

using namespace std::chrono;

// The action icons, drawn for a 20-pixel toolbar on the 960-unit grid, one even-odd path
// each so outlines and counters need no second element.
constexpr std::string_view svg_head =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 -960 960 960">)"
    R"(<path fill="#007ACC" fill-rule="evenodd" d=")";
constexpr std::string_view svg_tail = R"("/></svg>)";

// A capital A with a check mark at its lower right.
constexpr std::string_view check_grammar_path =
    "M80 -120L290 -840H390L600 -120H500L450 -300H230L180 -120Z"
    "M260 -390H420L340 -680Z"
    "M590 -300L660 -370L730 -300L870 -440L940 -370L730 -160Z";

// A slanted pencil, tip at the lower left, and an upward arrow at the right.
constexpr std::string_view improve_text_path =
    "M120 -120L160 -280L520 -640L640 -520L280 -160Z"
    "M550 -670L610 -730L730 -610L670 -550Z"
    "M800 -120H860V-520H930L830 -680L730 -520H800Z";

// Three outlined rounded panels: a tall one on the left, two squares stacked on the right.
constexpr std::string_view enrich_text_path =
    "M160 -880H380Q460 -880 460 -800V-160Q460 -80 380 -80H160Q80 -80 80 -160V-800Q80 -880 160 "
    "-880Z"
    "M164 -820H376Q400 -820 400 -796V-164Q400 -140 376 -140H164Q140 -140 140 -164V-796Q140 -820 "
    "164 -820Z"
    "M580 -880H800Q880 -880 880 -800V-580Q880 -500 800 -500H580Q500 -500 500 -580V-800Q500 -880 "
    "580 -880Z"
    "M584 -820H796Q820 -820 820 -796V-584Q820 -560 796 -560H584Q560 -560 560 -584V-796Q560 -820 "
    "584 -820Z"
    "M580 -460H800Q880 -460 880 -380V-160Q880 -80 800 -80H580Q500 -80 500 -160V-380Q500 -460 "
    "580 -460Z"
    "M584 -400H796Q820 -400 820 -376V-164Q820 -140 796 -140H584Q560 -140 560 -164V-376Q560 -400 "
    "584 -400Z";

std::string base64(std::string_view bytes) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += alphabet[n >> 18 & 63];
    out += alphabet[n >> 12 & 63];
    out += alphabet[n >> 6 & 63];
    out += alphabet[n & 63];
  }
  if (const std::size_t rest = bytes.size() - i) {
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += alphabet[n >> 18 & 63];
    out += alphabet[n >> 12 & 63];
    out += rest == 2 ? alphabet[n >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

nlohmann::json icon_data(std::string_view path) {
  std::string svg;
  svg.reserve(svg_head.size() + path.size() + svg_tail.size());
  svg.append(svg_head).append(path).append(svg_tail);
  return {{"icon", {{"base64", base64(svg)}, {"format", "svg"}}}};
}

fake_cloud_client::doc_entry seed_document(std::int32_t id, wstring name, wstring chat_id,
                                           year_month_day day, std::string_view text) {
  fake_cloud_client::doc_entry entry;
  entry.content.assign(text.begin(), text.end());
  entry.record.id = id;
  entry.record.name = std::move(name);
  entry.record.content_type = "text/plain";
  entry.record.size_bytes = entry.content.size();
  entry.record.updated_at = sys_days(day);
  entry.record.associated_chat_session_id = std::move(chat_id);
  return entry;
}

}  // namespace

std::vector<fake_cloud_client::doc_entry> fake_seed_documents() {
  std::vector<fake_cloud_client::doc_entry> documents;
  documents.push_back(seed_document(1, u"Welcome Document", u"fake-chat-1", 2025y / 1 / 1,
                                    "Welcome to Varnex!\n"
                                    "\n"
                                    "This is a fake document for testing.\n"));
  documents.push_back(seed_document(2, u"Sample Notes", u"fake-chat-2", 2025y / 1 / 2,
                                    "Sample notes content.\n"
                                    "\n"
                                    "Line 2.\n"
                                    "Line 3.\n"));
  documents.push_back(seed_document(3, u"Project Ideas", u"fake-chat-3", 2025y / 1 / 3,
                                    "Project ideas:\n"
                                    "- Idea 1: improve the editor\n"
                                    "- Idea 2: add cloud sync\n"));
  return documents;
}

std::vector<cloud_client::user_action> fake_seed_actions() {
  return {
      {1, u"Check Grammar", u"Check grammar in text", icon_data(check_grammar_path)},
      {2, u"Improve Text", u"Improve text", icon_data(improve_text_path)},
      {3, u"Enrich Text", u"Enrich text", icon_data(enrich_text_path)},
  };
}

}  // namespace varnex::net
