// The source folders are layers, and includes point down only: the engine
// knows nothing of the interface, the toolkit nothing of the kit, the
// pictures nothing of the shell. This reads every #include line under src/
// and names the line that points the wrong way.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folder (relative to src/) a source path belongs to: "engine", "data",
// "ui/tk", "ui/kit", … or "" for files directly in src/ (the entry point).
std::string folder_of(const std::string& rel) {
  const auto slash = rel.find('/');
  if (slash == std::string::npos) return "";
  const std::string top = rel.substr(0, slash);
  if (top != "ui") return top;
  const auto second = rel.find('/', slash + 1);
  if (second == std::string::npos) return "ui";
  return rel.substr(0, second);
}

// What each folder may include besides itself.
const std::map<std::string, std::set<std::string>>& allowed() {
  static const std::map<std::string, std::set<std::string>> table = [] {
    const std::set<std::string> base = {"engine", "data"};
    std::map<std::string, std::set<std::string>> t;
    t["engine"] = base;
    t["data"] = base;
    t["ui/tk"] = base;
    t["ui/kit"] = {"engine", "data", "ui/tk"};
    t["ui/air3d"] = {"engine", "data", "ui/tk", "ui/kit"};
    t["ui/pictures"] = {"engine", "data", "ui/tk", "ui/kit", "ui/air3d"};
    t["ui/offscreen"] = {"engine", "data", "ui/tk", "ui/kit", "ui/air3d", "ui/pictures"};
    const std::set<std::string> top = {"engine",       "data",     "ui/tk",  "ui/kit",     "ui/air3d",        "ui/pictures",
                                       "ui/offscreen", "ui/shell", "ui/map", "ui/screens", "ui/game_widgets"};
    t["ui/game_widgets"] = {"engine", "data", "ui/tk", "ui/kit", "ui/air3d", "ui/pictures", "ui/shell"};
    t["ui/shell"] = top;
    t["ui/map"] = top;
    t["ui/screens"] = top;
    t[""] = top;
    return t;
  }();
  return table;
}

// A private header (name ending in "_detail.hpp") belongs to the files of
// its own folder.
bool is_private(const std::string& rel) {
  const std::string suffix = "_detail.hpp";
  return rel.size() >= suffix.size() && rel.compare(rel.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::optional<std::string> quoted_include(const std::string& line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return std::nullopt;
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return std::nullopt;
  const auto open = line.find('"', i + 7);
  if (open == std::string::npos) return std::nullopt;
  const auto close = line.find('"', open + 1);
  if (close == std::string::npos) return std::nullopt;
  return line.substr(open + 1, close - open - 1);
}

// Every wrong-way include under src/, as "file:line: text (reason)".
std::vector<std::string> violations(const fs::path& src) {
  std::vector<std::string> out;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".cpp" || ext == ".hpp" || ext == ".h")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string rel = fs::relative(file, src).generic_string();
    const std::string from = folder_of(rel);
    const auto rule = allowed().find(from);
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const auto target = quoted_include(line);
      if (!target) continue;
      const std::string where = rel + ":" + std::to_string(number) + ": " + line;
      // Includes are written from src/; anything else (generated embeds,
      // third-party headers) is not ours to check.
      if (!fs::exists(src / *target)) continue;
      const std::string to = folder_of(*target);
      if (rule == allowed().end()) {
        out.push_back(where + "  (file in a folder with no layer rule: " + from + ")");
        continue;
      }
      if (to != from && !rule->second.contains(to)) {
        out.push_back(where + "  (" + (from.empty() ? "src" : from) + " may not include " + to + ")");
        continue;
      }
      if (is_private(*target) && to != from)
        out.push_back(where + "  (private header of " + to + ")");
    }
  }
  return out;
}

TEST(IncludeDirection, EveryIncludePointsDown) {
  const fs::path src = fs::path(TW_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::is_directory(src)) << src;
  const std::vector<std::string> bad = violations(src);
  std::string all;
  for (const std::string& v : bad) all += v + "\n";
  EXPECT_TRUE(bad.empty()) << "includes pointing the wrong way:\n" << all;
}

TEST(IncludeDirection, FoldersAreTheLayers) {
  struct Case {
    const char* path;
    const char* folder;
  };
  const Case cases[] = {
      {"main.cpp", ""},
      {"engine/state.hpp", "engine"},
      {"data/airports.cpp", "data"},
      {"ui/tk/ui.hpp", "ui/tk"},
      {"ui/screens/fleet.cpp", "ui/screens"},
      {"ui/loose.hpp", "ui"},
  };
  for (const Case& c : cases) EXPECT_EQ(folder_of(c.path), c.folder) << c.path;
  // A file directly in src/ui/ has no layer, so the check reports it.
  EXPECT_EQ(allowed().count("ui"), 0u);
}

TEST(IncludeDirection, IncludeLinesAreRead) {
  EXPECT_EQ(quoted_include("#include \"ui/kit/hud.hpp\""), "ui/kit/hud.hpp");
  EXPECT_EQ(quoted_include("  #  include \"engine/num.hpp\"  // why"), "engine/num.hpp");
  EXPECT_EQ(quoted_include("#include <imgui.h>"), std::nullopt);
  EXPECT_EQ(quoted_include("// #include \"ui/shell/app.hpp\""), std::nullopt);
  EXPECT_TRUE(is_private("ui/shell/topbar_detail.hpp"));
  EXPECT_FALSE(is_private("ui/shell/topbar.hpp"));
}

}  // namespace
