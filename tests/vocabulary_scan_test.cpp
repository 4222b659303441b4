// The shared vocabulary has one home each, and this scan keeps copies from
// growing back. It reads every source file under src/ and names the line of:
//
// - a clock written by hand ("{:02}:{:02}"): engine::time::time_string;
// - a percentage formatted by hand ("{:.0f}%", "{:.1f}%" …: fmt rounds a half
//   to the even digit): engine::fmt_percent (with its decimals) / fmt_share;
// - money written by hand ("R {}", "R {:.2f}"): engine::fmt_money and its kin;
// - a duration written by hand ("{}d {}h", "{}h {:02}m"): engine::fmt_duration
//   and its kin;
// - a route label written inline ("{} – {}", "{} - {}", "{}–{}", "{}-{}" in a
//   statement about airports or a route's ends): engine::route_label and its
//   spellings;
// - in the kit, the shell, the map, the screens and the game widgets, a
//   colour spelled as a literal anywhere but in a constant at the top of a
//   file (or in the theme itself), and any literal that spells a colour the
//   theme names: the theme's name;
// - in the pictures and the offscreen writers, whose own colours are
//   illustration data, a literal that spells a colour the theme names;
// - anywhere in the interface, one colour spelt in two files: a name in the
//   theme, used by both;
// - anywhere in the interface above the toolkit, a text size written as a
//   number the type scale names (13.0f for theme::TYPE_LABEL): the name. A
//   text size is the size argument of the kit's text calls (with_size, caps,
//   paint_caps …), a FontId's size ({13.0f, theme::bold()} too), the size
//   parameter of a file's own RichText or FontId helper, a "..._size = N"
//   field, and a constant named ..._SIZE or ..._FONT or passed as one of
//   those. A geometric number that happens to equal a size is none of these.
//
// engine/format.cpp (the texts' home) and ui/kit/theme.* (the colours' and
// sizes') are the places these may be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ---- texts ----

const std::regex& clock_by_hand() {
  static const std::regex r(R"(\{:02d?\}:\{:02d?\})");
  return r;
}

const std::regex& percent_half_even() {
  static const std::regex r(R"(\{:\.\d+f?\}\s?%)");
  return r;
}

// "R " before a placeholder: an amount of money formatted on the spot.
const std::regex& money_by_hand() {
  static const std::regex r(R"((^|[^A-Za-z])R \{(\}|:))");
  return r;
}

// Days and hours, or hours and minutes, side by side.
const std::regex& duration_by_hand() {
  static const std::regex r(R"(\{\}d \{\}h|\{\}h \{:02d?\}m)");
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

// A colour made of number literals only: a Color32 constructor, a file's own
// rgba helper, or braces. Groups: 1 the constructor, 2 "rgba", 3 to 6 their
// numbers, 7 to 10 the braces' numbers.
const std::regex& colour_literal() {
  static const std::regex r(
      R"((?:Color32::(from_[a-z_]+)|\b(rgba))\(\s*(\d+)\s*(?:,\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*(\d+)\s*)?)?\)|)"
      R"(Color32\{\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\})");
  return r;
}

// The colour a literal makes, as its premultiplied bytes "r,g,b,a" (an
// unmultiplied one keeps its own numbers, marked "u"), so that two spellings
// of one colour compare equal.
std::string colour_key(const std::smatch& m) {
  const auto n = [&](int i) { return m[i].str(); };
  if (m[7].matched) return n(7) + "," + n(8) + "," + n(9) + "," + n(10);
  const std::string kind = m[1].matched ? n(1) : n(2);
  if (kind == "from_black_alpha") return "0,0,0," + n(3);
  if (kind == "from_white_alpha") return "w" + n(3);
  if (kind == "from_gray") return n(3) + "," + n(3) + "," + n(3) + ",255";
  if (kind == "from_additive_luminance") return n(3) + "," + n(3) + "," + n(3) + ",0";
  if (!m[4].matched) return kind + "(" + n(3) + ")";
  const std::string rgb = n(3) + "," + n(4) + "," + n(5);
  if (kind == "from_rgb") return rgb + ",255";
  if (kind == "from_rgba_unmultiplied") return "u" + rgb + "," + n(6);
  return rgb + "," + (m[6].matched ? n(6) : std::string("255"));
}

// A constant declared at the top of a file (at namespace scope, not
// indented): a colour may be spelled there, under its name.
bool starts_file_constant(const std::string& line) {
  for (const char* head : {"constexpr ", "inline constexpr ", "static constexpr ", "const "})
    if (line.rfind(head, 0) == 0) return true;
  return false;
}

using ColourNames = std::map<std::string, std::string>;  // colour_key to the theme's name

// The theme's named colours by their key, read from theme.hpp.
ColourNames named_colours(const fs::path& theme_hpp) {
  ColourNames out;
  std::ifstream in(theme_hpp);
  const std::regex decl(R"(^inline constexpr Color32 ([A-Z_0-9]+) = )");
  std::string line;
  while (std::getline(in, line)) {
    std::smatch d, m;
    if (std::regex_search(line, d, decl) && std::regex_search(line, m, colour_literal())) out[colour_key(m)] = d[1];
  }
  return out;
}

bool colour_folder(const std::string& rel) {
  for (const char* f : {"ui/kit/", "ui/shell/", "ui/map/", "ui/screens/", "ui/game_widgets/"})
    if (rel.rfind(f, 0) == 0) return true;
  return false;
}

// Folders whose literal colours are their own drawings' data, but which
// still take a theme colour by its name.
bool picture_folder(const std::string& rel) {
  for (const char* f : {"ui/pictures/", "ui/offscreen/"})
    if (rel.rfind(f, 0) == 0) return true;
  return false;
}

// ---- what a scan finds ----

struct Finding {
  std::string where;  // file:line
  std::string what;
};

// ---- text sizes ----

using TypeSizes = std::map<float, std::string>;  // a type size to the theme's name

// The type scale, read from theme.hpp.
TypeSizes type_sizes(const fs::path& theme_hpp) {
  TypeSizes out;
  std::ifstream in(theme_hpp);
  const std::regex decl(R"(^inline constexpr float (TYPE_[A-Z_0-9]+) = (\d+(?:\.\d+)?)f;)");
  std::string line;
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, decl)) out[std::stof(m[2].str())] = m[1];
  return out;
}

bool size_folder(const std::string& rel) {
  return rel.rfind("ui/", 0) == 0 && rel.rfind("ui/tk/", 0) != 0 && rel.rfind("ui/kit/theme.", 0) != 0;
}

// The kit's calls that take a text size, and which argument it is.
const std::map<std::string, std::size_t>& kit_size_arguments() {
  static const std::map<std::string, std::size_t> m = {
      {"with_size", 0},     {"caps", 1},          {"caps_bold", 1},     {"paint_caps", 5},   {"caps_width", 2},
      {"fit_caps", 2},      {"caps_galley", 2},   {"spaced_job", 1},    {"bold_text", 1},    {"semibold_text", 1},
      {"regular_text", 1},  {"text_field", 4},    {"selectable_row", 3}, {"FontId", 0},      {"caption", 2},
  };
  return m;
}

// The arguments of the call or braces opening at `open`, as (offset, text)
// split at the commas outside any inner brackets and strings.
std::vector<std::pair<std::size_t, std::string>> arguments(const std::string& code, std::size_t open) {
  std::vector<std::pair<std::size_t, std::string>> out;
  int depth = 0;
  bool in_string = false;
  std::size_t start = open + 1;
  for (std::size_t i = open; i < code.size(); ++i) {
    const char c = code[i];
    if (!in_string && c == '\'' && i + 2 < code.size()) {
      // A character literal ('"', '\'', '('): passed over whole.
      const std::size_t close = code.find('\'', i + (code[i + 1] == '\\' ? 3 : 2));
      if (close != std::string::npos && close - i <= 4) {
        i = close;
        continue;
      }
    }
    if (c == '"' && code[i - 1] != '\\') in_string = !in_string;
    if (in_string) continue;
    if (c == '(' || c == '{' || c == '[') ++depth;
    if (c == ')' || c == '}' || c == ']') {
      if (--depth == 0) {
        out.emplace_back(start, code.substr(start, i - start));
        return out;
      }
    }
    if (c == ',' && depth == 1) {
      out.emplace_back(start, code.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// The number a bare literal argument spells ("13.0f", " 12 "), if it is one.
std::optional<float> literal_number(const std::string& text) {
  static const std::regex r(R"(^\s*(\d+(?:\.\d+)?)f?\s*$)");
  std::smatch m;
  if (!std::regex_match(text, m, r)) return std::nullopt;
  return std::stof(m[1].str());
}

bool font_family_text(const std::string& text) {
  static const std::regex r(R"(^\s*(theme::(bold|semibold)\(\)|(tk::)?FontFamily::\w+\(\)|\{\})\s*$)");
  return std::regex_match(text, r);
}

int line_at(const std::string& code, std::size_t offset) {
  return 1 + int(std::count(code.begin(), code.begin() + std::ptrdiff_t(std::min(offset, code.size())), '\n'));
}

// Text sizes a file writes as numbers the type scale names; `code` is the
// file with its comments out.
std::vector<Finding> text_sizes_by_hand(const std::string& rel, const std::string& code, const TypeSizes& sizes) {
  if (!size_folder(rel) || sizes.empty()) return {};
  std::map<int, std::string> found;  // line to the name, once a line
  const auto flag = [&](std::size_t offset, float v) {
    const auto named = sizes.find(v);
    if (named != sizes.end()) found.emplace(line_at(code, offset), named->second);
  };
  // The file's float constants, by name: where they stand and what they are.
  std::map<std::string, std::pair<std::size_t, float>> constants;
  static const std::regex constant(R"((?:^|\n)[ \t]*(?:inline |static )?constexpr float ([A-Z_0-9]+) = (\d+(?:\.\d+)?)f?;)");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), constant); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1];
    const float v = std::stof((*it)[2].str());
    constants[name] = {std::size_t(it->position(2)), v};
    if ((name.ends_with("_SIZE") || name.ends_with("_FONT")) && name.find("ICON") == std::string::npos)
      flag(std::size_t(it->position(2)), v);
  }
  const auto size_argument = [&](std::size_t offset, const std::string& text) {
    if (const auto v = literal_number(text)) return flag(offset, *v);
    std::string name = text;
    name.erase(0, name.find_first_not_of(" \n\t"));
    name.erase(name.find_last_not_of(" \n\t") + 1);
    if (const auto c = constants.find(name); c != constants.end()) flag(c->second.first, c->second.second);
  };
  // The file's own RichText and FontId helpers with a size parameter.
  std::map<std::string, std::size_t> calls = kit_size_arguments();
  static const std::regex helper(R"((?:tk::)?(?:RichText|FontId)\s+([a-z_]\w*)\(([^()]*)\)\s*\{)");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), helper); it != std::sregex_iterator(); ++it) {
    std::stringstream params((*it)[2].str());
    std::string p;
    for (std::size_t k = 0; std::getline(params, p, ','); ++k)
      if (std::regex_search(p, std::regex(R"(^\s*float\s+size\b)"))) calls[(*it)[1].str()] = k;
  }
  static const std::regex call(R"(\b([A-Za-z_]\w*)\s*[({])");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
    const auto c = calls.find((*it)[1].str());
    if (c == calls.end()) continue;
    const auto args = arguments(code, std::size_t(it->position(0) + it->length(0) - 1));
    if (c->second < args.size()) size_argument(args[c->second].first, args[c->second].second);
  }
  // A font written as braces: {13.0f, theme::bold()}.
  for (std::size_t i = code.find('{'); i != std::string::npos; i = code.find('{', i + 1)) {
    const auto args = arguments(code, i);
    if (args.size() == 2 && font_family_text(args[1].second)) size_argument(args[0].first, args[0].second);
  }
  // A size field: "float caption_size = 13.0f;", ".caption_size = 15.0f".
  static const std::regex field(R"(\b(\w+_)?size\s*=\s*(\d+(?:\.\d+)?)f?\s*[;,}])");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), field); it != std::sregex_iterator(); ++it)
    if ((*it)[1].str().rfind("icon", 0) != 0) flag(std::size_t(it->position(2)), std::stof((*it)[2].str()));

  std::vector<Finding> out;
  for (const auto& [line, name] : found)
    out.push_back({rel + ":" + std::to_string(line), "a text size written as a number: theme::" + name});
  return out;
}

// ---- the scan ----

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

std::vector<Finding> scan_file(const std::string& rel, const std::string& text, const ColourNames& names,
                               const TypeSizes& sizes = {}) {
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
      out.push_back({where, "\"{:.Nf}%\" rounds a half to even: engine::fmt_percent or fmt_share"});
    if (!text_home && std::regex_search(code, money_by_hand()))
      out.push_back({where, "money written by hand: engine::fmt_money and its kin"});
    if (!text_home && std::regex_search(code, duration_by_hand()))
      out.push_back({where, "a duration written by hand: engine::fmt_duration and its kin"});
    const bool pictures = picture_folder(rel);
    if (colour_home || !(colour_folder(rel) || pictures)) continue;
    if (starts_file_constant(code)) in_constant = true;
    for (auto it = std::sregex_iterator(code.begin(), code.end(), colour_literal()); it != std::sregex_iterator(); ++it) {
      const auto named = names.find(colour_key(*it));
      if (named != names.end()) {
        out.push_back({where, "spells theme::" + named->second + ": use the name"});
        continue;
      }
      if (!in_constant && !pictures)
        out.push_back({where, "a literal colour: name it in a constant at the top of the file, or in the theme"});
    }
    if (in_constant && code.find(';') != std::string::npos) in_constant = false;
  }
  for (Finding& f : text_sizes_by_hand(rel, code_text, sizes)) out.push_back(std::move(f));
  if (!text_home) {
    for (const auto& [n, s] : statements(code_text)) {
      if (std::regex_search(s, dashed_pair()) && std::regex_search(s, airport_words()))
        out.push_back({rel + ":" + std::to_string(n), "a route label written inline: engine::route_label and its spellings"});
    }
  }
  return out;
}

// Whether a file's colours count for the one-spelling rule: the interface
// above the toolkit (the toolkit's own few colours sit below the theme).
bool shares_colours(const std::string& rel) {
  return rel.rfind("ui/", 0) == 0 && rel.rfind("ui/tk/", 0) != 0 && rel.rfind("ui/kit/theme.", 0) != 0;
}

// One colour spelt in two or more files: every place of it is named, with
// the files it stands in.
std::vector<Finding> spelt_in_two_files(const std::vector<std::pair<std::string, std::string>>& files) {
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> places;  // key: (file, where)
  for (const auto& [rel, text] : files) {
    if (!shares_colours(rel)) continue;
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      const std::string code = code_of(line);
      for (auto it = std::sregex_iterator(code.begin(), code.end(), colour_literal()); it != std::sregex_iterator(); ++it)
        places[colour_key(*it)].push_back({rel, rel + ":" + std::to_string(n)});
    }
  }
  std::vector<Finding> out;
  for (const auto& [key, at] : places) {
    std::vector<std::string> in_files;
    for (const auto& p : at)
      if (std::find(in_files.begin(), in_files.end(), p.first) == in_files.end()) in_files.push_back(p.first);
    if (in_files.size() < 2) continue;
    std::string list;
    for (const std::string& f : in_files) list += (list.empty() ? "" : ", ") + f;
    for (const auto& p : at)
      out.push_back({p.second, "colour (" + key + ") spelt in " + std::to_string(in_files.size()) + " files (" + list +
                                   "): name it once in the theme"});
  }
  return out;
}

std::vector<Finding> scan(const fs::path& src) {
  const auto names = named_colours(src / "ui/kit/theme.hpp");
  const auto sizes = type_sizes(src / "ui/kit/theme.hpp");
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".cpp" || ext == ".hpp")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Finding> out;
  std::vector<std::pair<std::string, std::string>> texts;
  for (const fs::path& f : files) {
    std::ifstream in(f);
    std::stringstream buf;
    buf << in.rdbuf();
    texts.emplace_back(fs::relative(f, src).generic_string(), buf.str());
    for (Finding& x : scan_file(texts.back().first, texts.back().second, names, sizes)) out.push_back(std::move(x));
  }
  for (Finding& x : spelt_in_two_files(texts)) out.push_back(std::move(x));
  return out;
}

// A few lines of code and what the scan makes of them: one finding whose
// text holds `what`, or none where `what` is empty.
struct ScanCase {
  const char* file;
  const char* text;
  const char* what;
};

void expect_scans(std::span<const ScanCase> cases, const ColourNames& names, const TypeSizes& sizes = {}) {
  for (const ScanCase& c : cases) {
    const std::vector<Finding> found = scan_file(c.file, c.text, names, sizes);
    if (std::string(c.what).empty()) {
      EXPECT_TRUE(found.empty()) << c.file << ": " << c.text << (found.empty() ? "" : found[0].what);
    } else {
      ASSERT_EQ(found.size(), 1u) << c.file << ": " << c.text;
      EXPECT_NE(found[0].what.find(c.what), std::string::npos) << found[0].what;
    }
  }
}

TEST(VocabularyScan, NoCopiesUnderSrc) {
  const fs::path src = fs::path(TW_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::is_directory(src));
  ASSERT_FALSE(named_colours(src / "ui/kit/theme.hpp").empty());
  ASSERT_EQ(type_sizes(src / "ui/kit/theme.hpp").count(13.0f), 1u) << "the type scale is read";
  std::string all;
  for (const Finding& f : scan(src)) all += f.where + ": " + f.what + "\n";
  EXPECT_TRUE(all.empty()) << "copies of the shared vocabulary:\n" << all;
}

// What the scan catches and what it lets through, one line of code each.
TEST(VocabularyScan, CatchesEachKindOfCopy) {
  const ColourNames names = {{"255,138,31,255", "ACCENT_ORANGE"}, {"31,58,99,230", "PANEL_BORDER_90"}};
  const ScanCase cases[] = {
      {"ui/screens/x.cpp", "  return fmt::format(\"{:02}:{:02}\", m / 60, m % 60);\n", "a clock written by hand"},
      {"engine/sim.cpp", "  fmt::format(\"{} {:02}:{:02}\", d, h, m);\n", "a clock written by hand"},
      {"engine/format.cpp", "  return fmt::format(\"{:02}:{:02}\", m / 60, m % 60);\n", ""},
      {"ui/map/x.cpp", "  return fmt::format(\"{:.0f}%\", load * 100.0);\n", "rounds a half to even"},
      {"ui/map/x.cpp", "  return fmt::format(\"{:.1f}%\", load * 100.0);\n", "rounds a half to even"},
      {"engine/loans.cpp", "  fmt::format(\"{} at {:.2f}% a year\", a, rate);\n", "rounds a half to even"},
      {"ui/map/x.cpp", "  return fmt::format(\"{}%\", whole);\n", ""},
      {"ui/map/x.cpp", "  return fmt::format(\"R {} / t\", fee);\n", "money written by hand"},
      {"ui/screens/x.cpp", "  tip(fmt::format(\"Share price: R {:.2f}\", p));\n", "money written by hand"},
      {"ui/shell/x.cpp", "  tip(fmt::format(\"Cash balance R {}\", fmt_int(cash)));\n", "money written by hand"},
      {"engine/format.cpp", "  return fmt::format(\"R {:.2f}\", price);\n", ""},
      {"ui/screens/x.cpp", "  return fmt::format(\"FOR {} DAYS\", n);\n", ""},
      {"ui/screens/x.cpp", "  return fmt::format(\"{}d {}h left\", d, h);\n", "a duration written by hand"},
      {"engine/schedule.cpp", "  reject(fmt::format(\"takes {}h {:02}m\", m / 60, m % 60));\n", "a duration written by hand"},
      {"ui/screens/x.cpp", "  return fmt::format(\"{}h\", hours);\n", ""},
      {"ui/map/x.cpp", "  title(fmt::format(\"{} – {}\", iata_of(r->origin),\n        iata_of(r->dest)));\n",
       "a route label written inline"},
      {"ui/screens/x.cpp", "  s = fmt::format(\"{}-{}\", iata_of(f.origin), iata_of(f.dest));\n", "a route label written inline"},
      {"ui/screens/x.cpp", "  s = fmt::format(\"{} - {}\", airport_code(a), airport_code(b));\n", "a route label written inline"},
      {"engine/finance.cpp", "  label = fmt::format(\"{} - {}\", short_date(first), short_date(last));\n", ""},
      {"ui/air3d/cache.cpp", "  return fmt::format(\"air3d-{}-{}-{}\", code, yaw_step, serial);\n", ""},
      {"ui/map/x.cpp", "  p.line(a, b, Color32::from_rgb(86, 98, 118));\n", "a literal colour"},
      {"ui/map/x.cpp", "  p.fill(r, Color32::from_black_alpha(89));\n", "a literal colour"},
      {"ui/map/x.cpp", "  p.fill(r, Color32{13, 7, 2, 0});\n", "a literal colour"},
      {"ui/map/x.cpp", "  p.fill(r, rgba(13, 7, 2, 90));\n", "a literal colour"},
      {"ui/map/x.cpp", "  p.fill(r, Color32::from_additive_luminance(40));\n", "a literal colour"},
      {"ui/map/x.cpp", "constexpr Color32 EDGE = Color32::from_rgba_premultiplied(31, 58, 99, 230);\n",
       "spells theme::PANEL_BORDER_90"},
      {"ui/map/x.cpp", "constexpr Color32 EDGE = rgba(31, 58, 99, 230);\n", "spells theme::PANEL_BORDER_90"},
      {"ui/map/x.cpp", "constexpr Color32 LOCKED = Color32::from_rgb(86, 98, 118);\n", ""},
      {"ui/map/x.cpp", "constexpr std::array<Color32, 2> TWO = {\n    Color32::from_rgb(1, 2, 3),\n    Color32::from_rgb(4, 5, 6)};\n", ""},
      {"ui/map/x.cpp", "constexpr Color32 ORANGE = Color32::from_rgb(255, 138, 31);\n", "spells theme::ACCENT_ORANGE"},
      {"ui/map/x.cpp", "  p.fill(r, Color32::from_rgb(c[0], c[1], c[2]));\n", ""},
      {"ui/map/x.cpp", "  // Color32::from_rgb(1, 2, 3) in a comment\n", ""},
      {"ui/kit/theme.hpp", "inline constexpr Color32 GOLD = Color32::from_rgb(245, 192, 74);\n", ""},
      {"ui/pictures/x.cpp", "  p.fill(r, Color32::from_rgb(86, 98, 118));\n", ""},  // illustration colours are data
      {"ui/pictures/x.cpp", "  Stroke{{a, b}, Color32::from_rgb(255, 138, 31), 0.9f, false});\n", "spells theme::ACCENT_ORANGE"},
      {"ui/offscreen/x.cpp", "constexpr tk::Color32 CREST = tk::Color32::from_rgb(255, 138, 31);\n",
       "spells theme::ACCENT_ORANGE"},
      {"ui/offscreen/x.cpp", "constexpr tk::Color32 INK = tk::Color32::from_rgb(86, 98, 118);\n", ""},
  };
  expect_scans(cases, names);
}

// What the text-size rule catches and what it lets through, a few lines of
// code each: one finding, naming the theme's size, or none.
TEST(VocabularyScan, CatchesATextSizeWrittenAsANumber) {
  const TypeSizes sizes = {{11.0f, "TYPE_CAPTION"}, {12.5f, "TYPE_NOTE"}, {13.0f, "TYPE_LABEL"}, {15.0f, "TYPE_BODY"}};
  const ColourNames names;
  const ScanCase cases[] = {
      {"ui/screens/x.cpp", "  row.label(tk::RichText(s).with_size(13.0f));\n", "theme::TYPE_LABEL"},
      {"ui/map/x.cpp", "  row.label(hud::caps(\"Revenue\", 11.0f).with_color(c));\n", "theme::TYPE_CAPTION"},
      {"ui/shell/x.cpp", "  hud::paint_caps(p, x + 1.0f, y - 15.0f, tk::Align2::left_top(), fmt::format(\"L {}\", n),\n"
                         "                  12.5f, theme::bold(), c);\n", "theme::TYPE_NOTE"},
      {"ui/screens/x.cpp", "  p.text(at, tk::Align2::left_center(), s, {15.0f, theme::bold()}, c);\n", "theme::TYPE_BODY"},
      {"ui/screens/x.cpp", "  const auto g = p.layout_no_wrap(s, tk::FontId{12.5f, tk::FontFamily::proportional()}, c);\n",
       "theme::TYPE_NOTE"},
      {"ui/kit/x.hpp", "struct Tip {\n  float caption_size = 13.0f;\n};\n", "theme::TYPE_LABEL"},
      {"ui/screens/x.cpp", "  hud::Tooltip tip{.caption = s, .caption_size = 15.0f};\n", "theme::TYPE_BODY"},
      {"ui/screens/x.cpp", "constexpr float NAME_SIZE = 15.0f;\n", "theme::TYPE_BODY"},
      {"ui/screens/x.cpp", "constexpr float CODE = 11.0f;\nvoid f() { ui.label(hud::caps(s, CODE)); }\n",
       "theme::TYPE_CAPTION"},
      {"ui/screens/x.cpp",
       "tk::RichText muted(std::string s, float size) { return tk::RichText(s).with_size(size); }\n"
       "void f() { ui.label(muted(s, 12.5f)); }\n",
       "theme::TYPE_NOTE"},
      {"ui/pictures/x.cpp", "  ui.label(tk::RichText(s).with_size(15.0f));\n", "theme::TYPE_BODY"},
      {"ui/offscreen/x.cpp", "  p.text(at, a, s, tk::FontId{11.0f, theme::semibold()}, c);\n", "theme::TYPE_CAPTION"},
      // Named, another size, or not a text size at all.
      {"ui/screens/x.cpp", "  row.label(tk::RichText(s).with_size(theme::TYPE_LABEL));\n", ""},
      {"ui/screens/x.cpp", "  row.label(tk::RichText(s).with_size(11.5f));\n", ""},
      {"ui/screens/x.cpp", "constexpr float TITLE_SIZE = theme::TYPE_BODY;\n", ""},
      {"ui/screens/x.cpp", "  hud::paint_caps(p, x, y - 15.0f, a, s, 11.5f, theme::bold(), c);\n", ""},
      {"ui/screens/x.cpp", "  hud::icon(row, Icon::Lock, 13.0f, theme::GOLD);\n", ""},
      {"ui/screens/x.cpp", "  const Rect r = Rect::from_center_size(c, {13.0f, 13.0f});\n", ""},
      {"ui/screens/x.cpp", "constexpr float ROW_GAP = 13.0f;\nconstexpr float HERO_ICON_SIZE = 15.0f;\n", ""},
      {"ui/screens/x.cpp", "  float icon_size = 13.0f;\n", ""},
      {"ui/screens/x.cpp", "  // .with_size(13.0f) in a comment\n", ""},
      {"ui/tk/x.cpp", "  return FontId{13.0f, FontFamily::proportional()};\n", ""},  // below the theme
      {"ui/kit/theme.cpp", "  {theme::TYPE_LABEL, {13.0f, bold()}},\n", ""},
  };
  expect_scans(cases, names, sizes);
}

// One colour in two files is found in both, whatever the spelling; a colour
// repeated inside one file, or in the toolkit below the theme, is not.
TEST(VocabularyScan, CatchesAColourSpeltInTwoFiles) {
  using Files = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    Files files;
    std::size_t found;
  };
  const Case cases[] = {
      {"two files, one spelling",
       {{"ui/screens/a.cpp", "constexpr Color32 A = Color32::from_rgb(1, 2, 3);\n"},
        {"ui/map/b.cpp", "constexpr Color32 B = Color32::from_rgb(1, 2, 3);\n"}},
       2},
      {"two files, two spellings of one colour",
       {{"ui/kit/a.cpp", "constexpr Color32 A = Color32::from_rgba_premultiplied(0, 0, 0, 89);\n"},
        {"ui/shell/b.cpp", "constexpr Color32 B = Color32::from_black_alpha(89);\n"}},
       2},
      {"braces and a helper",
       {{"ui/pictures/a.cpp", "  f(Color32{4, 5, 6, 7});\n"}, {"ui/map/b.cpp", "constexpr Color32 B = rgba(4, 5, 6, 7);\n"}},
       2},
      {"one file, twice",
       {{"ui/screens/a.cpp",
         "constexpr Color32 A = Color32::from_rgb(1, 2, 3);\nconstexpr Color32 B = Color32::from_rgb(1, 2, 3);\n"}},
       0},
      {"two colours",
       {{"ui/screens/a.cpp", "constexpr Color32 A = Color32::from_rgb(1, 2, 3);\n"},
        {"ui/screens/b.cpp", "constexpr Color32 B = Color32::from_rgb(1, 2, 4);\n"}},
       0},
      {"the toolkit and the theme are below the rule",
       {{"ui/tk/color.hpp", "inline constexpr Color32 BLACK{0, 0, 0, 255};\n"},
        {"ui/kit/theme.hpp", "inline constexpr Color32 INK = Color32::from_rgb(0, 0, 0);\n"},
        {"ui/screens/a.cpp", "constexpr Color32 A = Color32::from_rgb(0, 0, 0);\n"}},
       0},
      {"a comment is no spelling",
       {{"ui/screens/a.cpp", "constexpr Color32 A = Color32::from_rgb(1, 2, 3);\n"},
        {"ui/screens/b.cpp", "// like Color32::from_rgb(1, 2, 3)\n"}},
       0},
  };
  for (const Case& c : cases) EXPECT_EQ(spelt_in_two_files(c.files).size(), c.found) << c.what;
}

}  // namespace
