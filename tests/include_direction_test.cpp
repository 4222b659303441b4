// The source folders are layers, and includes point down only. One rule per
// folder, each naming what the folder's files may include besides their own
// folder:
//
// - engine/ and data/ are the game: they include each other and nothing of
//   ui/. (They build as one library; data needs a few leaf headers of the
//   engine, hash, num and the cabin record, and the engine the catalogues.)
// - ui/tk/ is our layer over ImGui, GLFW and GL: the game, nothing of ui/.
// - ui/kit/ is the theme and the widgets: tk.
// - ui/air3d/ renders aircraft: tk and kit.
// - ui/pictures/ shows them: tk, kit and air3d.
// - ui/offscreen/ writes pictures without a window: tk, kit, air3d, pictures.
// - ui/game_widgets/ holds the game widgets that several screens and the map
//   show (the departure row): tk, kit, air3d, pictures and the shell's
//   services.
// - ui/map/ is the world map: everything below the shell (tk, kit, air3d,
//   pictures, offscreen, game_widgets) and the shell's services; never a
//   screen.
// - ui/screens/ holds the screens: the same as the map, never the map; and a
//   screen's files include only their own screen's files of screens/
//   (fleet_market.cpp may include fleet.hpp, not routes.hpp).
// - ui/shell/ lays out the frame and dispatches to the map and the screens:
//   everything.
// - src/ itself (main.cpp): everything.
//
// The shell's services are the only shell headers the map, the screens and
// the game widgets include: ui_state.hpp (the interface state),
// ui_state_fwd.hpp (the names their headers take by reference), toasts.hpp,
// dialog.hpp, screen.hpp (the screen table) and panel_kind.hpp.
//
// The interface state holds each screen's record, declared in the screen's
// record header (fleet_ui.hpp for FleetUi), and includes no other header of
// a screen; a record header includes nothing of the screens, the map or the
// shell. So a screen that reads the interface state sees the other screens'
// records, never their functions.
//
// Only ui/tk/ includes ImGui, GLFW or GL (<imgui.h>, <imgui_internal.h>,
// <GLFW/glfw3.h>, <epoxy/gl.h> …), nor calls them (ImGui::…, glfw…):
// everything above it reads input and draws through the toolkit. Nor does
// anything above it reach into ImGui's draw lists: the members ImGui keeps
// for itself (_VtxWritePtr, _IdxWritePtr, _VtxCurrentIdx …) and the Prim…
// calls that write vertices by hand are the toolkit's (tk::RawMesh writes
// meshes, tk::vertices_since moves what was painted); the buffers
// themselves (VtxBuffer, IdxBuffer, CmdBuffer) are read by the renderers
// only, the toolkit's and the offscreen rasterizer (ui/offscreen/).
//
// A header whose name ends in "_private.hpp" belongs to the files of its own
// folder (no public header ends so). Every quoted include is written from
// src/ and names a file there; one that does not resolve fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

// The file name of a path.
std::string name_of(const std::string& rel) {
  const auto slash = rel.rfind('/');
  return slash == std::string::npos ? rel : rel.substr(slash + 1);
}

// The screen a file of screens/ belongs to: its name up to the first "_" or
// ".": "fleet" for fleet_market.cpp, "routes" for routes_detail.hpp.
std::string screen_of(const std::string& rel) {
  const std::string name = name_of(rel);
  return name.substr(0, name.find_first_of("_."));
}

struct Rule {
  std::set<std::string> folders;  // besides the folder itself
  bool shell_services_only = false;
  bool own_screen_only = false;
};

const std::set<std::string>& shell_services() {
  static const std::set<std::string> s = {"ui/shell/ui_state.hpp", "ui/shell/ui_state_fwd.hpp", "ui/shell/toasts.hpp",
                                          "ui/shell/dialog.hpp", "ui/shell/screen.hpp", "ui/shell/panel_kind.hpp"};
  return s;
}

// One rule per folder, as the header above words them.
const std::map<std::string, Rule>& rules() {
  static const std::map<std::string, Rule> table = [] {
    const std::set<std::string> game = {"engine", "data"};
    auto with = [](std::set<std::string> s, std::initializer_list<const char*> more) {
      for (const char* m : more) s.insert(m);
      return s;
    };
    const std::set<std::string> below_shell =
        with(game, {"ui/tk", "ui/kit", "ui/air3d", "ui/pictures", "ui/offscreen", "ui/game_widgets"});
    const std::set<std::string> all = with(below_shell, {"ui/shell", "ui/map", "ui/screens"});
    std::map<std::string, Rule> t;
    t["engine"] = {game};
    t["data"] = {game};
    t["ui/tk"] = {game};
    t["ui/kit"] = {with(game, {"ui/tk"})};
    t["ui/air3d"] = {with(game, {"ui/tk", "ui/kit"})};
    t["ui/pictures"] = {with(game, {"ui/tk", "ui/kit", "ui/air3d"})};
    t["ui/offscreen"] = {with(game, {"ui/tk", "ui/kit", "ui/air3d", "ui/pictures"})};
    t["ui/game_widgets"] = {with(game, {"ui/tk", "ui/kit", "ui/air3d", "ui/pictures", "ui/shell"}), true};
    t["ui/map"] = {with(below_shell, {"ui/shell"}), true};
    t["ui/screens"] = {with(below_shell, {"ui/shell"}), true, true};
    t["ui/shell"] = {all};
    t[""] = {all};
    return t;
  }();
  return table;
}

// A private header belongs to the files of its own folder.
bool is_private(const std::string& rel) {
  const std::string suffix = "_private.hpp";
  return rel.size() >= suffix.size() && rel.compare(rel.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The name an include line names, quoted or in angle brackets.
struct Included {
  std::string name;
  bool angled = false;
};

std::optional<Included> included(const std::string& line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return std::nullopt;
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return std::nullopt;
  const auto open = line.find_first_not_of(" \t", i + 7);
  if (open == std::string::npos || (line[open] != '"' && line[open] != '<')) return std::nullopt;
  const bool angled = line[open] == '<';
  const auto close = line.find(angled ? '>' : '"', open + 1);
  if (close == std::string::npos) return std::nullopt;
  return Included{line.substr(open + 1, close - open - 1), angled};
}

std::optional<std::string> quoted_include(const std::string& line) {
  const auto inc = included(line);
  if (!inc || inc->angled) return std::nullopt;
  return inc->name;
}

std::optional<std::string> angled_include(const std::string& line) {
  const auto inc = included(line);
  if (!inc || !inc->angled) return std::nullopt;
  return inc->name;
}

// Whether a system header is ImGui's, GLFW's or GL's.
bool toolkit_only(const std::string& header) {
  for (const char* head : {"imgui", "GLFW/", "epoxy/", "GL/"})
    if (header.rfind(head, 0) == 0) return true;
  return false;
}

// Whether a line's code (comments aside) calls ImGui or GLFW.
bool calls_toolkit_library(const std::string& line) {
  const std::string code = line.substr(0, line.find("//"));
  return code.find("ImGui::") != std::string::npos || code.find("glfw") != std::string::npos;
}

// The members of an ImDrawList that only the toolkit touches: the state
// ImGui keeps for itself while writing, and the calls that write by hand.
constexpr const char* DRAW_LIST_INTERNALS[] = {
    "_VtxWritePtr", "_IdxWritePtr", "_VtxCurrentIdx", "_CmdHeader", "_ClipRectStack", "_TextureIdStack", "_Splitter",
    "_Path",        "_Data",        "_FringeScale",   "PrimReserve", "PrimUnreserve", "PrimRect",        "PrimRectUV",
    "PrimQuadUV",   "PrimWriteVtx", "PrimWriteIdx",   "PrimVtx"};
// Its buffers, which the renderers read.
constexpr const char* DRAW_LIST_BUFFERS[] = {"VtxBuffer", "IdxBuffer", "CmdBuffer"};

// Whether a line's code (comments aside) names the member `name` of
// something: after "." or "->", and not the start of a longer name.
bool names_member(const std::string& line, const char* name) {
  const std::string code = line.substr(0, line.find("//"));
  const std::size_t n = std::char_traits<char>::length(name);
  for (std::size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
    const bool after_access = at >= 1 && (code[at - 1] == '.' || (at >= 2 && code[at - 1] == '>' && code[at - 2] == '-'));
    const bool whole = at + n == code.size() || !(std::isalnum(static_cast<unsigned char>(code[at + n])) || code[at + n] == '_');
    if (after_access && whole) return true;
  }
  return false;
}

// Why a line of a file in `folder` reaches into ImGui's draw lists, or none.
std::optional<std::string> reaches_into_draw_lists(const std::string& folder, const std::string& line) {
  if (folder == "ui/tk") return std::nullopt;
  for (const char* name : DRAW_LIST_INTERNALS)
    if (names_member(line, name)) return "only ui/tk writes into ImGui's draw lists";
  if (folder == "ui/offscreen") return std::nullopt;
  for (const char* name : DRAW_LIST_BUFFERS)
    if (names_member(line, name)) return "only the renderers read a draw list's buffers";
  return std::nullopt;
}

// Why the include of the system header `header` from `from` breaks the rules.
std::optional<std::string> wrong_system(const std::string& from, const std::string& header) {
  if (toolkit_only(header) && folder_of(from) != "ui/tk") return "only ui/tk includes ImGui, GLFW and GL";
  return std::nullopt;
}

// A screen's record header: ui/screens/<screen>_ui.hpp.
bool is_record_header(const std::string& rel) {
  const std::string suffix = "_ui.hpp";
  return folder_of(rel) == "ui/screens" && rel.size() > suffix.size() &&
         rel.compare(rel.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Why the include of `target` from the file `from` breaks the rules, or none.
std::optional<std::string> wrong(const fs::path& src, const std::string& from, const std::string& target) {
  if (!fs::exists(src / target)) return "does not resolve from src/";
  const std::string here = folder_of(from);
  const std::string there = folder_of(target);
  const auto rule = rules().find(here);
  if (rule == rules().end()) return "a file in a folder with no layer rule: " + here;
  if (there != here && !rule->second.folders.contains(there))
    return (here.empty() ? std::string("src") : here) + " may not include " + there;
  if (there == "ui/shell" && rule->second.shell_services_only && !shell_services().contains(target))
    return here + " reaches the shell only through its services";
  if (there == here && rule->second.own_screen_only && screen_of(from) != screen_of(target))
    return "the screen " + screen_of(from) + " may not include the screen " + screen_of(target);
  if (is_private(target) && there != here) return "private header of " + there;
  if (from == "ui/shell/ui_state.hpp" && there == "ui/screens" && !is_record_header(target))
    return "the interface state includes only the screens' record headers";
  if (is_record_header(from) && (there == "ui/screens" || there == "ui/map" || there == "ui/shell"))
    return "a screen's record header includes nothing of the screens, the map or the shell";
  return std::nullopt;
}

// Every include under src/ that breaks the rules, as "file:line: text (reason)".
std::vector<std::string> violations(const fs::path& src) {
  std::vector<std::string> out;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".cpp" || ext == ".hpp" || ext == ".h" || ext == ".inc"))
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string rel = fs::relative(file, src).generic_string();
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::optional<std::string> why;
      if (const auto target = quoted_include(line)) why = wrong(src, rel, *target);
      if (const auto header = angled_include(line)) why = wrong_system(rel, *header);
      if (!why && folder_of(rel) != "ui/tk" && calls_toolkit_library(line)) why = "only ui/tk calls ImGui and GLFW";
      if (!why) why = reaches_into_draw_lists(folder_of(rel), line);
      if (why) out.push_back(rel + ":" + std::to_string(number) + ": " + line + "  (" + *why + ")");
    }
  }
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& v : lines) all += v + "\n";
  return all;
}

TEST(IncludeDirection, EveryIncludePointsDown) {
  const fs::path src = fs::path(TW_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::is_directory(src)) << src;
  const std::vector<std::string> bad = violations(src);
  EXPECT_TRUE(bad.empty()) << "includes that break the layers:\n" << joined(bad);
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
      {"ui/game_widgets/depart.hpp", "ui/game_widgets"},
      {"ui/loose.hpp", "ui"},
  };
  for (const Case& c : cases) EXPECT_EQ(folder_of(c.path), c.folder) << c.path;
  // A file directly in src/ui/ has no layer, so the check reports it.
  EXPECT_EQ(rules().count("ui"), 0u);
  EXPECT_EQ(screen_of("ui/screens/fleet_market.cpp"), "fleet");
  EXPECT_EQ(screen_of("ui/screens/routes_detail.hpp"), "routes");
  EXPECT_EQ(screen_of("ui/screens/hq.hpp"), "hq");
}

TEST(IncludeDirection, IncludeLinesAreRead) {
  EXPECT_EQ(quoted_include("#include \"ui/kit/hud.hpp\""), "ui/kit/hud.hpp");
  EXPECT_EQ(quoted_include("  #  include \"engine/num.hpp\"  // why"), "engine/num.hpp");
  EXPECT_EQ(quoted_include("#include <imgui.h>"), std::nullopt);
  EXPECT_EQ(quoted_include("// #include \"ui/shell/app.hpp\""), std::nullopt);
  EXPECT_EQ(angled_include("#include <imgui.h>"), "imgui.h");
  EXPECT_EQ(angled_include(" # include <GLFW/glfw3.h>  // window"), "GLFW/glfw3.h");
  EXPECT_EQ(angled_include("#include \"ui/kit/hud.hpp\""), std::nullopt);
  EXPECT_TRUE(is_private("ui/shell/topbar_private.hpp"));
  EXPECT_FALSE(is_private("ui/shell/topbar.hpp"));
  EXPECT_FALSE(is_private("ui/screens/routes_detail.hpp"));  // the route detail screen's public header
}

// Each rule catches the include it forbids, on a small tree written for it.
TEST(IncludeDirection, SidewaysIncludesAreCaught) {
  const fs::path src = fs::temp_directory_path() / ("tw_include_rules_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(src);
  const std::vector<std::string> headers = {
      "engine/state.hpp",      "ui/tk/ui.hpp",          "ui/kit/theme.hpp",         "ui/shell/ui_state.hpp",
      "ui/shell/toasts.hpp",   "ui/shell/dock.hpp",     "ui/shell/topbar_private.hpp", "ui/map/map.hpp",
      "ui/map/filter_bar.hpp", "ui/screens/fleet.hpp",  "ui/screens/fleet_market.hpp", "ui/screens/routes_plan.hpp",
      "ui/game_widgets/depart.hpp", "ui/screens/fleet_ui.hpp", "ui/screens/routes_ui.hpp", "ui/offscreen/raster.hpp",
  };
  for (const std::string& h : headers) {
    fs::create_directories((src / h).parent_path());
    std::ofstream(src / h) << "#pragma once\n";
  }
  struct Case {
    const char* from;
    const char* include;  // a header, "<system>", or a line of code (leading space)
    const char* why;  // empty: allowed
  };
  const Case cases[] = {
      {"ui/screens/fleet_market.cpp", "ui/screens/fleet.hpp", ""},
      {"ui/screens/fleet_market.cpp", "ui/shell/toasts.hpp", ""},
      {"ui/screens/fleet_market.cpp", "ui/game_widgets/depart.hpp", ""},
      {"ui/map/map.cpp", "ui/shell/ui_state.hpp", ""},
      {"ui/shell/topbar.cpp", "ui/shell/topbar_private.hpp", ""},
      {"ui/shell/app.cpp", "ui/map/map.hpp", ""},
      {"ui/map/sheets.cpp", "ui/screens/fleet.hpp", "ui/map may not include ui/screens"},
      {"ui/screens/routes_detail.cpp", "ui/map/filter_bar.hpp", "ui/screens may not include ui/map"},
      {"ui/screens/routes.cpp", "ui/screens/fleet.hpp", "the screen routes may not include the screen fleet"},
      {"ui/map/overlays.cpp", "ui/shell/dock.hpp", "ui/map reaches the shell only through its services"},
      {"ui/game_widgets/depart.cpp", "ui/screens/routes_plan.hpp", "ui/game_widgets may not include ui/screens"},
      {"ui/screens/fleet.cpp", "ui/shell/topbar_private.hpp", "ui/screens reaches the shell only through its services"},
      {"ui/kit/theme.cpp", "ui/shell/topbar_private.hpp", "ui/kit may not include ui/shell"},
      {"ui/tk/ui.cpp", "ui/kit/theme.hpp", "ui/tk may not include ui/kit"},
      {"engine/state.cpp", "ui/tk/ui.hpp", "engine may not include ui/tk"},
      {"ui/kit/theme.cpp", "ui/kit/missing.hpp", "does not resolve from src/"},
      {"ui/loose.cpp", "engine/state.hpp", "a file in a folder with no layer rule: ui"},
      {"ui/shell/ui_state.hpp", "ui/screens/fleet_ui.hpp", ""},
      {"ui/shell/ui_state.hpp", "ui/screens/fleet.hpp", "the interface state includes only the screens' record headers"},
      {"ui/screens/fleet.hpp", "ui/screens/fleet_ui.hpp", ""},
      {"ui/screens/fleet_ui.hpp", "ui/kit/theme.hpp", ""},
      {"ui/screens/fleet_ui.hpp", "ui/screens/fleet.hpp", "record header includes nothing of the screens"},
      {"ui/screens/fleet_ui.hpp", "ui/screens/routes_ui.hpp", "the screen fleet may not include the screen routes"},
      {"ui/screens/fleet_ui.hpp", "ui/shell/toasts.hpp", "record header includes nothing of the screens"},
      {"ui/tk/ui.cpp", "<imgui.h>", ""},
      {"ui/tk/window.cpp", "<GLFW/glfw3.h>", ""},
      {"ui/kit/theme.cpp", "<vector>", ""},
      {"ui/kit/theme.cpp", "<imgui_stdlib.h>", "only ui/tk includes ImGui, GLFW and GL"},
      {"ui/map/x.hpp", "<imgui.h>", "only ui/tk includes ImGui, GLFW and GL"},
      {"ui/shell/app.cpp", "<imgui_internal.h>", "only ui/tk includes ImGui, GLFW and GL"},
      {"ui/shell/app.cpp", "<GLFW/glfw3.h>", "only ui/tk includes ImGui, GLFW and GL"},
      {"main.cpp", "<epoxy/gl.h>", "only ui/tk includes ImGui, GLFW and GL"},
      {"engine/state.cpp", "<imgui.h>", "only ui/tk includes ImGui, GLFW and GL"},
      {"ui/kit/theme.cpp", "  if (ImGui::IsItemActive()) return;", "only ui/tk calls ImGui and GLFW"},
      {"ui/shell/app.cpp", "  glfwPollEvents();", "only ui/tk calls ImGui and GLFW"},
      {"ui/tk/ui.cpp", "  ImGui::PushID(id);", ""},
      {"ui/kit/theme.cpp", "  // ImGui::PushID would do it, but the toolkit does", ""},
      {"ui/map/raw_mesh.cpp", "  list_->PrimReserve(indices, vertices);", "only ui/tk writes into ImGui's draw lists"},
      {"ui/map/raw_mesh.cpp", "  list_->_VtxWritePtr = out + n;", "only ui/tk writes into ImGui's draw lists"},
      {"ui/screens/fleet.cpp", "  base_ = list->_VtxCurrentIdx;", "only ui/tk writes into ImGui's draw lists"},
      {"ui/kit/theme.cpp", "  uv_ = list._Data->TexUvWhitePixel;", "only ui/tk writes into ImGui's draw lists"},
      {"ui/offscreen/raster.cpp", "  list.PrimWriteIdx(0);", "only ui/tk writes into ImGui's draw lists"},
      {"ui/kit/celebration.cpp", "  ImVec2& p = list.VtxBuffer.Data[i].pos;", "only the renderers read a draw list's buffers"},
      {"ui/map/paint.cpp", "  return p.list->VtxBuffer.Size;", "only the renderers read a draw list's buffers"},
      {"ui/tk/raw_mesh.cpp", "  list_->_IdxWritePtr += rel.size();", ""},
      {"ui/tk/raw_mesh.cpp", "  ImVector<ImDrawVert>& vtx = painter.list->VtxBuffer;", ""},
      {"ui/offscreen/raster.cpp", "  for (const ImDrawCmd& cmd : list.CmdBuffer) {", ""},
      {"ui/map/paint.cpp", "  const int first = tk::vertex_mark(p);  // not p.list->VtxBuffer", ""},
      {"ui/map/land.cpp", "  const float _Data = points.size(), PrimReserveSize = 0;", ""},
      {"ui/map/land.cpp", "  in.PrimaryDown = down;", ""},
  };
  for (const Case& c : cases) {
    const fs::path file = src / c.from;
    const bool system = c.include[0] == '<';
    const bool code = c.include[0] == ' ';  // a line of code rather than an include
    if (code)
      std::ofstream(file) << c.include << "\n";
    else
      std::ofstream(file) << "#include " << (system ? "" : "\"") << c.include << (system ? "" : "\"") << "\n";
    // A file whose folder the tree lacks is not written, and would pass unread.
    const bool planted = fs::is_regular_file(file);
    const std::vector<std::string> bad = violations(src);
    // A header of the tree written over goes back to its empty self.
    if (std::find(headers.begin(), headers.end(), c.from) != headers.end())
      std::ofstream(file) << "#pragma once\n";
    else
      fs::remove(file);
    ASSERT_TRUE(planted) << c.from;
    if (std::string(c.why).empty()) {
      EXPECT_TRUE(bad.empty()) << c.from << " -> " << c.include << ":\n" << joined(bad);
    } else {
      ASSERT_EQ(bad.size(), 1u) << c.from << " -> " << c.include << ":\n" << joined(bad);
      EXPECT_NE(bad[0].find(c.why), std::string::npos) << bad[0];
    }
  }
  fs::remove_all(src);
}

}  // namespace
