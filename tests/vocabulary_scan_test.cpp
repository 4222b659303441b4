// The shared vocabulary has one home each, and this scan keeps copies from
// growing back. It reads every source file under src/ and names the line of:
//
// - a clock written by hand ("{:02}:{:02}"): engine::time::time_string;
// - a percentage formatted with "{:.0f}%" (it rounds a half to the even
//   digit): engine::fmt_percent / fmt_share;
// - a route label written inline ("{} – {}", "{} - {}", "{}–{}", "{}-{}" in a
//   statement about airports or a route's ends): engine::route_label and its
//   spellings;
// - in the kit, the shell, the map, the screens and the game widgets, a
//   colour spelled as a literal anywhere but in a constant at the top of a
//   file (or in the theme itself), and any literal that spells a colour the
//   theme names: the theme's name.
//
// engine/format.cpp (the texts' home) and ui/kit/theme.* (the colours')
// are the places these may be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ---- texts ----

const std::regex& clock_by_hand() {
  static const std::regex r(R"(\{:02d?\}:\{:02d?\})");
  return r;
}

const std::regex& percent_half_even() {
  static const std::regex r(R"(\{:\.0f?\}\s?%)");
  return r;
}

// Two placeholders joined by a dash, hyphen or en dash, spaced or not.
const std::regex& dashed_pair() {
  static const std::regex r("\\{\\}( ?- ?| ?\xE2\x80\x93 ?)\\{\\}");
  return r;
}

// Words that say a statement is about airports or a route's two ends.
const std::regex& airport_words() {
  static const std::regex r(R"(iata|airport_code|origin|dest\b|dest\)|\.dest|from, to)");
  return r;
}

// ---- colours ----

// A colour made of number literals only.
const std::regex& colour_literal() {
  static const std::regex r(
      R"(Color32::from_(rgb|rgba_premultiplied|rgba_unmultiplied)\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(,\s*\d+\s*)?\)|)"
      R"(Color32::from_(black_alpha|white_alpha|gray)\(\s*\d+\s*\)|Color32\{\s*\d+\s*,\s*\d+\s*,\s*\d+\s*,\s*\d+\s*\})");
  return r;
}

// A constant declared at the top of a file (at namespace scope, not
// indented): a colour may be spelled there, under its name.
bool starts_file_constant(const std::string& line) {
  for (const char* head : {"constexpr ", "inline constexpr ", "static constexpr ", "const "})
    if (line.rfind(head, 0) == 0) return true;
  return false;
}

// The theme's named colours by their (r, g, b), read from theme.hpp.
std::map<std::tuple<int, int, int>, std::string> named_colours(const fs::path& theme_hpp) {
  std::map<std::tuple<int, int, int>, std::string> out;
  std::ifstream in(theme_hpp);
  const std::regex decl(R"(inline constexpr Color32 ([A-Z_]+) = Color32::from_rgb\((\d+), (\d+), (\d+)\);)");
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, decl))
      out[{std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])}] = m[1];
  }
  return out;
}

bool colour_folder(const std::string& rel) {
  for (const char* f : {"ui/kit/", "ui/shell/", "ui/map/", "ui/screens/", "ui/game_widgets/"})
    if (rel.rfind(f, 0) == 0) return true;
  return false;
}

// ---- the scan ----

struct Finding {
  std::string where;  // file:line
  std::string what;
};

// The statements of a file, each with the line it starts on: text up to a
// ';', '{' or '}' (a format call split over lines reads as one).
std::vector<std::pair<int, std::string>> statements(const std::string& text) {
  std::vector<std::pair<int, std::string>> out;
  std::string cur;
  int line = 1, start = 1;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (cur.empty() && (c == ' ' || c == '\n')) {
      if (c == '\n') ++line;
      start = line;
      continue;
    }
    if (!in_string && c == '\'' && i + 2 < text.size()) {
      // A character literal ('"', '\'', '{'): taken whole.
      const std::size_t close = text.find('\'', i + (text[i + 1] == '\\' ? 3 : 2));
      if (close != std::string::npos && close - i <= 4) {
        cur += text.substr(i, close - i + 1);
        i = close;
        continue;
      }
    }
    if (c == '"' && (i == 0 || text[i - 1] != '\\')) in_string = !in_string;
    if (c == '\n') {
      ++line;
      cur += ' ';
      continue;
    }
    cur += c;
    if (!in_string && (c == ';' || c == '{' || c == '}')) {
      out.emplace_back(start, cur);
      cur.clear();
      start = line;
    }
  }
  if (!cur.empty()) out.emplace_back(start, cur);
  return out;
}

// Comments out: what a line says in code.
std::string code_of(const std::string& line) {
  bool in_string = false;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    if (!in_string && line[i] == '\'' && i + 2 < line.size()) {
      i += line[i + 1] == '\\' ? 3 : 2;  // a character literal
      continue;
    }
    if (line[i] == '"' && (i == 0 || line[i - 1] != '\\')) in_string = !in_string;
    if (!in_string && line[i] == '/' && line[i + 1] == '/') return line.substr(0, i);
  }
  return line;
}

std::vector<Finding> scan_file(const std::string& rel, const std::string& text,
                               const std::map<std::tuple<int, int, int>, std::string>& names) {
  std::vector<Finding> out;
  const bool text_home = rel == "engine/format.cpp";
  const bool colour_home = rel.rfind("ui/kit/theme.", 0) == 0;
  std::istringstream in(text);
  std::string line, code_text;
  bool in_constant = false;
  for (int n = 1; std::getline(in, line); ++n) {
    const std::string code = code_of(line);
    code_text += code + "\n";
    const std::string where = rel + ":" + std::to_string(n);
    if (!text_home && std::regex_search(code, clock_by_hand()))
      out.push_back({where, "a clock written by hand: engine::time::time_string"});
    if (!text_home && std::regex_search(code, percent_half_even()))
      out.push_back({where, "\"{:.0f}%\" rounds a half to even: engine::fmt_percent or fmt_share"});
    if (colour_home || !colour_folder(rel)) continue;
    if (starts_file_constant(code)) in_constant = true;
    for (auto it = std::sregex_iterator(code.begin(), code.end(), colour_literal()); it != std::sregex_iterator(); ++it) {
      const std::smatch& m = *it;
      if (m[1].matched && m[2].matched) {
        const auto named = names.find({std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])});
        if (named != names.end() && !m[5].matched) {
          out.push_back({where, "spells theme::" + named->second + ": use the name"});
          continue;
        }
      }
      if (!in_constant) out.push_back({where, "a literal colour: name it in a constant at the top of the file, or in the theme"});
    }
    if (in_constant && code.find(';') != std::string::npos) in_constant = false;
  }
  if (!text_home) {
    for (const auto& [n, s] : statements(code_text)) {
      if (std::regex_search(s, dashed_pair()) && std::regex_search(s, airport_words()))
        out.push_back({rel + ":" + std::to_string(n), "a route label written inline: engine::route_label and its spellings"});
    }
  }
  return out;
}

std::vector<Finding> scan(const fs::path& src) {
  const auto names = named_colours(src / "ui/kit/theme.hpp");
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".cpp" || ext == ".hpp")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Finding> out;
  for (const fs::path& f : files) {
    std::ifstream in(f);
    std::stringstream buf;
    buf << in.rdbuf();
    for (Finding& x : scan_file(fs::relative(f, src).generic_string(), buf.str(), names)) out.push_back(std::move(x));
  }
  return out;
}

TEST(VocabularyScan, NoCopiesUnderSrc) {
  const fs::path src = fs::path(TW_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::is_directory(src));
  ASSERT_FALSE(named_colours(src / "ui/kit/theme.hpp").empty());
  std::string all;
  for (const Finding& f : scan(src)) all += f.where + ": " + f.what + "\n";
  EXPECT_TRUE(all.empty()) << "copies of the shared vocabulary:\n" << all;
}

// What the scan catches and what it lets through, one line of code each.
TEST(VocabularyScan, CatchesEachKindOfCopy) {
  const std::map<std::tuple<int, int, int>, std::string> names = {{{255, 138, 31}, "ACCENT_ORANGE"}};
  struct Case {
    const char* file;
    const char* text;
    const char* what;  // empty: nothing found
  };
  const Case cases[] = {
      {"ui/screens/x.cpp", "  return fmt::format(\"{:02}:{:02}\", m / 60, m % 60);\n", "a clock written by hand"},
      {"engine/sim.cpp", "  fmt::format(\"{} {:02}:{:02}\", d, h, m);\n", "a clock written by hand"},
      {"engine/format.cpp", "  return fmt::format(\"{:02}:{:02}\", m / 60, m % 60);\n", ""},
      {"ui/map/x.cpp", "  return fmt::format(\"{:.0f}%\", load * 100.0);\n", "rounds a half to even"},
      {"ui/map/x.cpp", "  return fmt::format(\"{:.1f}%\", load * 100.0);\n", ""},
      {"ui/map/x.cpp", "  title(fmt::format(\"{} – {}\", iata_of(r->origin),\n        iata_of(r->dest)));\n",
       "a route label written inline"},
      {"ui/screens/x.cpp", "  s = fmt::format(\"{}-{}\", iata_of(f.origin), iata_of(f.dest));\n", "a route label written inline"},
      {"ui/screens/x.cpp", "  s = fmt::format(\"{} - {}\", airport_code(a), airport_code(b));\n", "a route label written inline"},
      {"engine/finance.cpp", "  label = fmt::format(\"{} - {}\", short_date(first), short_date(last));\n", ""},
      {"ui/air3d/cache.cpp", "  return fmt::format(\"air3d-{}-{}-{}\", code, yaw_step, serial);\n", ""},
      {"ui/map/x.cpp", "  p.line(a, b, Color32::from_rgb(86, 98, 118));\n", "a literal colour"},
      {"ui/map/x.cpp", "  p.fill(r, Color32::from_black_alpha(89));\n", "a literal colour"},
      {"ui/map/x.cpp", "  p.fill(r, Color32{13, 7, 2, 0});\n", "a literal colour"},
      {"ui/map/x.cpp", "constexpr Color32 LOCKED = Color32::from_rgb(86, 98, 118);\n", ""},
      {"ui/map/x.cpp", "constexpr std::array<Color32, 2> TWO = {\n    Color32::from_rgb(1, 2, 3),\n    Color32::from_rgb(4, 5, 6)};\n", ""},
      {"ui/map/x.cpp", "constexpr Color32 ORANGE = Color32::from_rgb(255, 138, 31);\n", "spells theme::ACCENT_ORANGE"},
      {"ui/map/x.cpp", "  p.fill(r, Color32::from_rgb(c[0], c[1], c[2]));\n", ""},
      {"ui/map/x.cpp", "  // Color32::from_rgb(1, 2, 3) in a comment\n", ""},
      {"ui/kit/theme.hpp", "inline constexpr Color32 GOLD = Color32::from_rgb(245, 192, 74);\n", ""},
      {"ui/pictures/x.cpp", "  p.fill(r, Color32::from_rgb(86, 98, 118));\n", ""},  // illustration colours are data
  };
  for (const Case& c : cases) {
    const std::vector<Finding> found = scan_file(c.file, c.text, names);
    if (std::string(c.what).empty()) {
      EXPECT_TRUE(found.empty()) << c.file << ": " << c.text << (found.empty() ? "" : found[0].what);
    } else {
      ASSERT_EQ(found.size(), 1u) << c.file << ": " << c.text;
      EXPECT_NE(found[0].what.find(c.what), std::string::npos) << found[0].what;
    }
  }
}

}  // namespace
