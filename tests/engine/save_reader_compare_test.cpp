// The save reader against the library reader it replaced, on real saves,
// the crash corpus and damaged copies of both: the same events, the same
// failures worded the same, the same games.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "engine/save_codec.hpp"
#include "engine/save_list.hpp"
#include "engine/save_slots.hpp"
#include "engine/sim.hpp"
#include "json_reader_compare.hpp"
#include "../sanitized.hpp"
#include "save_fixture.hpp"
#include "game_fixture.hpp"

namespace fs = std::filesystem;
namespace save = engine::save;
using json_compare::ours;
using json_compare::printable;
using json_compare::theirs;

namespace {

struct Doc {
  std::string name;
  std::string text;
};

// Saves of real games, small to large.
std::vector<Doc> real_saves() {
  return {
      {"new game", save::encode_game(save_test::sample_game())},
      {"demo", save::encode_game(game_fixture::demo_game(7))},
      {"grown 20 days", save::encode_game(game_fixture::grown_game(20))},
  };
}

std::vector<Doc> crash_corpus() {
  std::vector<Doc> out;
  for (const auto& e : fs::directory_iterator(fs::path(TW_TEST_DATA_DIR) / "save_crashes"))
    if (e.path().extension() == ".bin") out.push_back({e.path().filename().string(), save_test::read_text(e.path())});
  std::sort(out.begin(), out.end(), [](const Doc& a, const Doc& b) { return a.name < b.name; });
  return out;
}

// A real save laid out differently: indented over many lines, behind a byte
// order mark, followed by a NUL and junk.
std::vector<Doc> layouts(const Doc& d) {
  std::vector<Doc> out;
  const auto tree = nlohmann::ordered_json::parse(d.text, nullptr, false);
  if (!tree.is_discarded()) out.push_back({d.name + ", indented", tree.dump(2)});
  out.push_back({d.name + ", with a byte order mark", "\xEF\xBB\xBF" + d.text});
  out.push_back({d.name + ", NUL and junk after", d.text + '\0' + "junk"});
  return out;
}

// Damaged copies: cut short, a byte replaced, a byte removed, text inserted.
std::vector<Doc> damaged(const Doc& d, int count, uint64_t seed) {
  static const std::vector<std::string> inserts = {
      "\"", "\\", ",", "]", "}", "[", "{", ":", "\n", "-", "0", "1e400", "18446744073709551616", "\\uD800", "\x01",
      "\xff", "\xC3", std::string(1, '\0'), "null", "tru", " ", "\xEF\xBB\xBF"};
  auto rng = engine::rng::Rng::seeded(seed);
  std::vector<Doc> out;
  if (d.text.empty()) return out;
  for (int k = 0; k < count; ++k) {
    std::string t = d.text;
    const std::size_t at = rng.index(t.size());
    switch (rng.index(4)) {
      case 0: t.resize(at); break;
      case 1: t[at] = inserts[rng.index(inserts.size())][0]; break;
      case 2: t.erase(at, 1); break;
      default: t.insert(at, inserts[rng.index(inserts.size())]); break;
    }
    out.push_back({d.name + " damaged at " + std::to_string(at), std::move(t)});
  }
  return out;
}

// Every document of the corpus, built once: the real saves in several
// layouts, the crash corpus, and damaged copies of each.
const std::vector<Doc>& corpus() {
  static const std::vector<Doc> all = [] {
    std::vector<Doc> base;
    for (const Doc& d : real_saves()) {
      base.push_back(d);
      for (Doc& l : layouts(d)) base.push_back(std::move(l));
    }
    for (Doc& d : crash_corpus()) base.push_back(std::move(d));
    std::vector<Doc> out;
    uint64_t seed = 1;
    for (const Doc& d : base) {
      out.push_back(d);
      // Fewer damaged copies of the large documents, to keep the test short;
      // fewer still under the sanitizers, where the library reader is slow.
      const int copies = static_cast<int>(d.text.size() > 200'000 ? sanitized::length(10, 3) : sanitized::length(120, 30));
      for (Doc& m : damaged(d, copies, seed++)) out.push_back(std::move(m));
    }
    return out;
  }();
  return all;
}

}  // namespace

TEST(SaveReaderAgreement, ReaderEventsMatchTheLibrary) {
  int documents = 0;
  for (const Doc& d : corpus()) {
    SCOPED_TRACE(d.name);
    ++documents;
    ASSERT_EQ(ours(d.text), theirs(d.text)) << printable(d.text);
  }
  EXPECT_GT(documents, static_cast<int>(sanitized::length(1000, 250)));
}

// The loader's outcome next to the library path's: parse_document (the
// library's tree), the version gate and decode_tree.
void expect_same_load(const Doc& d) {
  SCOPED_TRACE(d.name);
  auto fast = save::load_document(d.text, "cmp");
  std::string want;
  auto tree = save::parse_document(d.text);
  if (!tree) {
    want = "Save 'cmp' is corrupt: " + tree.error();
  } else if (auto refusal = save::version_gate(*tree, "cmp")) {
    want = *refusal;
  } else {
    auto slow = save::decode_tree(std::move(*tree));
    if (slow) {
      ASSERT_TRUE(fast) << fast.error();
      EXPECT_EQ(save::encode_game(*fast), save::encode_game(*slow));
      return;
    }
    want = "Save 'cmp' is corrupt: " + slow.error();
  }
  ASSERT_FALSE(fast) << want;
  EXPECT_EQ(fast.error(), want);
}

TEST(SaveReaderAgreement, LoadingMatchesTheLibraryPath) {
  for (const Doc& d : corpus()) expect_same_load(d);
}

// The loader leaves out of its tree what no reader looks at: values under
// unknown keys, the insides of containers where a reader only names the
// kind, elements past a fixed length. Leaving them out changes no outcome.
TEST(SaveReaderAgreement, ValuesLeftOutChangeNoOutcome) {
  using ordered = nlohmann::ordered_json;
  const ordered base = ordered::parse(save::encode_game(game_fixture::demo_game(7)));
  ASSERT_FALSE(base["aircraft"].empty());
  ASSERT_FALSE(base["flights"].empty());
  const ordered deep = ordered::parse(R"([1,[2,{"a":[3,{"b":{}}]}],{"c":{"d":"e"}},"x",null,true,-1.5])");
  const ordered leased = {{"Leased", {{"per_day", 5}, {"deposit", 6}, {"since", 7}, {"extra", deep}}}};

  struct Case {
    const char* name;
    std::function<void(ordered&)> edit;
  };
  const std::vector<Case> cases = {
      {"unknown key first", [&](ordered& g) {
         ordered first = {{"aaa", deep}};
         first.update(g);
         g = first;
       }},
      {"unknown key last", [&](ordered& g) { g["zzz"] = deep; }},
      {"unknown key in a record", [&](ordered& g) { g["airline"]["extra"] = deep; }},
      {"unknown key in every flight", [&](ordered& g) {
         for (auto& f : g["flights"]) f["extra"] = deep;
       }},
      {"a lease with an unknown key", [&](ordered& g) { g["aircraft"][0]["ownership"] = leased; }},
      {"a lease body that is an array", [&](ordered& g) { g["aircraft"][0]["ownership"] = {{"Leased", deep}}; }},
      {"owned with a body", [&](ordered& g) { g["aircraft"][0]["ownership"] = {{"Owned", deep}}; }},
      {"a colour with a fourth element", [&](ordered& g) { g["airline"]["color"].push_back(deep); }},
      {"a colour as an object", [&](ordered& g) { g["airline"]["color"] = {{"r", deep}}; }},
      {"a flag holding an array", [&](ordered& g) { g["paused"] = deep; }},
      {"a number holding an object", [&](ordered& g) { g["minute"] = {{"m", deep}}; }},
      {"a name holding an array", [&](ordered& g) { g["airline"]["name"] = deep; }},
      {"a list holding an object", [&](ordered& g) { g["flights"] = {{"f", deep}}; }},
      {"a list holding scalars", [&](ordered& g) { g["flights"] = deep; }},
      {"an achievement with a third element", [&](ordered& g) { g["achievements"] = {{"first", 3, deep}}; }},
      {"an achievement as an object", [&](ordered& g) { g["achievements"] = {{{"a", deep}}}; }},
      {"a difficulty with a body", [&](ordered& g) { g["airline"]["difficulty"] = {{"Normal", deep}}; }},
      {"a difficulty with a null body", [&](ordered& g) { g["airline"]["difficulty"] = {{"Normal", nullptr}}; }},
      {"a difficulty as an array", [&](ordered& g) { g["airline"]["difficulty"] = deep; }},
      {"settings as an array", [&](ordered& g) { g["settings"] = {true, false}; }},
      {"settings as an array with an extra element", [&](ordered& g) { g["settings"] = {true, false, deep}; }},
      {"settings as a short array", [&](ordered& g) { g["settings"] = {true}; }},
      {"the document as an array", [&](ordered& g) {
         ordered a = ordered::array();
         for (auto& [k, v] : g.items()) a.push_back(v);
         g = a;
       }},
      {"the document as an array with extras", [&](ordered& g) {
         ordered a = ordered::array();
         for (auto& [k, v] : g.items()) a.push_back(v);
         a.push_back(deep);
         a.push_back(deep);
         g = a;
       }},
      {"a daily task with deep kind and reward", [&](ordered& g) {
         g["daily"]["tasks"] = {{{"kind", {{"Land", {{"at", deep}}}}}, {"target", 1}, {"progress", 0},
                                 {"threshold", 0.5}, {"reward", deep}, {"claimed", false}, {"featured", nullptr}}};
       }},
      {"a daily task with an unknown key", [&](ordered& g) {
         if (!g["daily"]["tasks"].empty()) g["daily"]["tasks"][0]["extra"] = deep;
       }},
  };
  for (const Case& c : cases) {
    ordered g = base;
    c.edit(g);
    expect_same_load({c.name, g.dump()});
  }
  // Repeated keys, known and unknown: the last value of each counts.
  const std::string doc = base.dump();
  expect_same_load({"an unknown key repeated", "{\"x\":[1,2],\"x\":{\"y\":3}," + doc.substr(1)});
  expect_same_load({"a known key repeated, the first bad", "{\"paused\":[1,[2]]," + doc.substr(1)});
  expect_same_load({"a known key repeated, the last bad", doc.substr(0, doc.size() - 1) + ",\"paused\":{\"a\":[1]}}"});
}

// The save list's header scan reads real saves to their headers.
TEST(SaveReaderAgreement, HeaderScanReadsTheCorpus) {
  for (const Doc& d : real_saves()) {
    SCOPED_TRACE(d.name);
    auto h = save::header_of(d.text);
    ASSERT_TRUE(h) << h.error();
    EXPECT_EQ(h->save_version, save::CURRENT_SAVE_VERSION);
  }
  // A syntax fault it reports is the reader's own.
  const std::string tag = "[json.exception.parse_error.101] ";
  for (const Doc& d : corpus()) {
    SCOPED_TRACE(d.name);
    auto h = save::header_of(d.text);
    if (!h && h.error().starts_with(tag)) {
      EXPECT_EQ(h.error().substr(tag.size()), ours(d.text).message);
    }
  }
}

// A record's keys are matched as they are read, in the order the writer
// gives them first: keys in another order, a known key given twice (the
// last value counts, a bad first one does no harm) read as the library path
// reads them.
TEST(SaveReaderAgreement, RecordKeysInAnyOrderOrRepeated) {
  using ordered = nlohmann::ordered_json;
  const std::string doc = save::encode_game(game_fixture::demo_game(7));
  std::function<ordered(const ordered&)> reversed = [&](const ordered& v) -> ordered {
    if (v.is_array()) {
      ordered out = ordered::array();
      for (const ordered& e : v) out.push_back(reversed(e));
      return out;
    }
    if (!v.is_object()) return v;
    ordered out = ordered::object();
    std::vector<std::pair<std::string, const ordered*>> members;
    for (auto it = v.begin(); it != v.end(); ++it) members.emplace_back(it.key(), &it.value());
    for (auto it = members.rbegin(); it != members.rend(); ++it) out[it->first] = reversed(*it->second);
    return out;
  };
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
    return text;
  };
  ASSERT_NE(doc.find(",\"dir\":0,"), std::string::npos);
  expect_same_load({"every object's keys reversed", reversed(ordered::parse(doc)).dump()});
  expect_same_load({"a flight's direction given twice, the first bad", replaced(doc, ",\"dir\":", ",\"dir\":[1],\"dir\":")});
  expect_same_load({"a flight's direction given twice, the last bad", replaced(doc, ",\"dir\":0,", ",\"dir\":0,\"dir\":\"x\",")});
  expect_same_load({"an aircraft's registration given twice, the first bad",
                    replaced(doc, ",\"registration\":", ",\"registration\":{},\"registration\":")});
}
