// The picture cache's rules, driven through a stand-in renderer with a
// virtual clock and a texture store that records what it is given; then the
// shared cache of a context and its lock with the real renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../tk/headless.hpp"
#include "ui/air3d/cache.hpp"
#include "ui/offscreen/picture_store.hpp"

namespace ui::air3d::cache {
namespace {

using namespace std::chrono_literals;

// ---------------------------------------------------------------------------
// The stand-in renderer.

struct World {
  std::map<std::string, float, std::less<>> lengths{{"A320", 37.6f}, {"B738", 39.5f}, {"E190", 36.2f},
                                                    {"B77W", 73.9f}, {"AT76", 27.2f}, {"DH8D", 32.8f}};
  // Counted by the renderer's methods, so a test can tell a reused result from one made again. A
  // job that is dropped and restarted counts twice in `jobs`, and `steps` sums the units of all
  // jobs.
  int meshes = 0, shadows = 0, liveries = 0, jobs = 0, steps = 0;
  // Maps begun and pieces worked. `shadow_starts` runs ahead of `shadows` when a half-built map is
  // thrown away, since only shadow_finish() counts a map as made.
  int shadow_starts = 0, shadow_pieces_run = 0;
  int spare_releases = 0;
  std::vector<std::size_t> shadow_sizes;  // maps finished, in order
  std::vector<std::string> finished;  // "code hq w x h" in finishing order
  // The virtual clock. Only step() and shadow_step() move it, by the costs below, so what a pump
  // spends is exact and does not depend on the machine.
  Clock::time_point now{};
  Clock::duration step_cost = 1ms;
  // Zero by default: a map then uses none of the pump's budget, and tests that are not about maps
  // can count job steps alone.
  Clock::duration shadow_piece_cost = 0ms;
  int shadow_pieces = 1;  // pieces of work of one shadow map
  int full_steps = 3;  // work units of a full-quality picture
  int preview_steps = 1;
  // While false, livery() has nothing to give, as when a livery cannot be made yet.
  bool livery_ready = true;
};

// The renderer that BasicCache is instantiated with in most tests. It draws nothing: each method
// notes its call in the World and hands back a small value carrying just enough (code, size, units
// left) for the tests to recognise it.
struct Fake {
  // Held by pointer so that the const methods below can still count and move the clock, and so
  // that a copy of the renderer reports to the same World.
  std::shared_ptr<World> w = std::make_shared<World>();

  struct Spec {
    std::string code;
    float length = 0.0f;
  };
  struct Mesh {
    std::string code;
  };
  struct Shadow {
    std::string code;
    std::size_t size = 0;
  };
  struct ShadowBuild {
    std::string code;
    std::size_t size = 0;
    int left = 0;
  };
  struct Livery {
    Brand brand;
  };
  struct Job {
    std::string code;
    std::size_t width = 0, height = 0;
    bool hq = true;
    PictureView view;
    int left = 0;
    int done = 0;
  };

  // Specs live as long as the world knows the type.
  std::shared_ptr<std::map<std::string, Spec, std::less<>>> specs =
      std::make_shared<std::map<std::string, Spec, std::less<>>>();

  // The returned pointer stays valid after the code is erased from `lengths`: the Spec lives in
  // the separate `specs` map, whose nodes do not move when others are added. Each call rewrites
  // the entry with the current length.
  const Spec* spec(std::string_view code) const {
    const auto it = w->lengths.find(code);
    if (it == w->lengths.end()) return nullptr;
    Spec& s = (*specs)[std::string(code)];
    s = Spec{std::string(code), it->second};
    return &s;
  }
  Mesh mesh(const Spec& s) const {
    w->meshes++;
    return Mesh{s.code};
  }
  // Starting costs no time and does no piece of work; the whole cost falls in shadow_step(), where
  // the deadline is looked at.
  ShadowBuild shadow_start(const Mesh& m, V3, std::size_t size) const {
    w->shadow_starts++;
    return ShadowBuild{m.code, size, w->shadow_pieces};
  }
  // Piece by piece until done or the deadline has come, at least one piece.
  bool shadow_step(ShadowBuild& b, const Mesh&, Clock::time_point deadline) const {
    // The piece is paid for before the deadline is looked at, so a deadline already past still
    // gets one piece done. With 2 ms pieces and 8 ms to go, four pieces run and the fourth meets
    // the deadline. A last piece that lands on the deadline counts as done, because that test
    // comes first.
    for (;;) {
      w->now += w->shadow_piece_cost;
      w->shadow_pieces_run++;
      if (--b.left <= 0) return true;
      if (w->now >= deadline) return false;
    }
  }
  // Takes over a build that shadow_step() reported done. The size is noted here and not at the
  // start, so `shadow_sizes` lists completed maps only.
  Shadow shadow_finish(ShadowBuild&& b) const {
    w->shadows++;
    w->shadow_sizes.push_back(b.size);
    return Shadow{b.code, b.size};
  }
  // The early return comes before the count, so `liveries` tells how many were really made, not
  // how often one was asked for.
  std::optional<Livery> livery(const Brand& b, tk::Context&) const {
    if (!w->livery_ready) return std::nullopt;
    w->liveries++;
    return Livery{b};
  }
  // Only the quality sets the amount of work; the picture's size plays no part. That keeps the
  // step counts in the tests independent of the sizes asked for.
  Job job(const Mesh& m, const Spec&, const PictureView& view, std::size_t width, std::size_t height,
          bool hq) const {
    w->jobs++;
    return Job{m.code, width, height, hq, view, hq ? w->full_steps : w->preview_steps, 0};
  }
  // Works unit by unit until done or the deadline has come, at least one unit.
  bool step(Job& j, const Spec&, const Mesh&, const Shadow&, const Livery&, Clock::time_point deadline) const {
    // Same order as in shadow_step(): work, then done, then deadline. Three 1 ms units against a 3
    // ms deadline therefore finish in one call instead of stopping at the last unit.
    for (;;) {
      w->now += w->step_cost;
      w->steps++;
      j.done++;
      if (--j.left <= 0) return true;
      if (w->now >= deadline) return false;
    }
  }
  // Every pixel gets the same colour with straight, half-transparent alpha. The texture store must
  // receive other numbers (100, 50, 25, 128), so a missing or doubled premultiply shows up in the
  // bytes.
  std::vector<uint8_t> finish(Job&& j) const {
    w->finished.push_back(j.code + (j.hq ? " hq " : " preview ") + std::to_string(j.width) + "x" +
                          std::to_string(j.height));
    std::vector<uint8_t> px;
    for (std::size_t i = 0; i < j.width * j.height; ++i) px.insert(px.end(), {200, 100, 50, 128});
    return px;
  }
  Clock::time_point now() const { return w->now; }
  void release_spare() const { w->spare_releases++; }
};

using FakeCache = BasicCache<Fake>;

// What the recording store was given, entry by entry: index i of `names`, `sizes` and `bytes`
// belongs to the same texture. `released` has its own order, that of the releases.
struct StoreLog {
  std::vector<std::string> names;
  std::vector<std::vector<uint8_t>> bytes;
  std::vector<Size2> sizes;
  std::vector<ImTextureID> released;
  // The next texture id. It starts above zero so that no id looks like a null ImTextureID, and the
  // first texture of each log is 100.
  intptr_t next = 100;
};

// Both callbacks hold the log by shared pointer, so a texture handle released late, even during
// the cache's destruction, still has a log to write to.
TextureStore recording_store(const std::shared_ptr<StoreLog>& log) {
  TextureStore s;
  s.load = [log](const std::string& name, uint32_t w, uint32_t h, std::vector<uint8_t> rgba) {
    log->names.push_back(name);
    log->sizes.push_back({w, h});
    log->bytes.push_back(std::move(rgba));
    return reinterpret_cast<ImTextureID>(log->next++);
  };
  s.release = [log](ImTextureID id) { log->released.push_back(id); };
  // Two stores made from one log have the same owner, and stores from different logs differ. The
  // tests of set_texture_store() rest on this.
  s.owner = log.get();
  return s;
}

// One context serves all tests that use a Rig; it is made on first use. Each Rig has its own
// cache, so the only thing a test must reset here is the repaint request.
tk::Context& context() {
  static const std::unique_ptr<tk::Context> ctx = tk::create_context();
  return *ctx;
}

// A cache on the virtual clock with a recording store. Tests reach straight into its public state
// (queue, current, frame, textures) to set up a situation and to check it.
struct Rig {
  FakeCache cache;
  std::shared_ptr<StoreLog> log = std::make_shared<StoreLog>();
  World& world() { return *cache.renderer.w; }

  Rig() { cache.store = recording_store(log); }

  // One pump; true when it asked for another frame.
  bool pump() {
    // Cleared first, so a value of zero afterwards can only come from this pump and not from an
    // earlier one.
    context().repaint_after = tk::INF;
    cache.pump(context());
    return context().repaint_after == 0.0;
  }
  // Pumps until nothing is waiting or rendering (at most n pumps).
  void settle(int n = 100) {
    // The bound keeps a picture that never finishes from hanging the run. Reaching it is not
    // reported here; the expectations after the call have to notice.
    for (int i = 0; i < n && (!cache.queue.empty() || cache.current); ++i) pump();
  }
};

Brand brand(std::string name = "Vantor", std::array<uint8_t, 3> colour = {255, 138, 31}) {
  return Brand{std::move(name), "VNT", colour};
}

// The default ask sits exactly on the key's grid: 400 x 240 are multiples of 8, yaw 30 is step 15
// and pitch 10 is step 5. Tests can then move one property and know whether the key changes.
Req ask(std::string code, Size2 size = {400, 240}, float yaw = 30.0f, bool hq = true, Brand b = brand()) {
  Req r;
  r.brand = std::move(b);
  r.code = std::move(code);
  r.size = size;
  r.view = PictureView{yaw, 10.0f, true};
  r.hq = hq;
  return r;
}

// In queue order, so a comparison checks the order of the waiting asks as well as their number.
std::vector<std::string> queued_codes(const FakeCache& c) {
  std::vector<std::string> out;
  for (const auto& q : c.queue) out.push_back(q.key.code + (q.req.hq ? " hq" : " preview"));
  return out;
}

// ---------------------------------------------------------------------------
// Keys.

TEST(CacheKey, SidesRoundUpToMultiplesOfEight) {
  struct Case {
    uint32_t in, want;
  };
  // Rounding the largest uint32_t up would need 2^32, which does not fit. The side stops at the
  // last multiple of 8, top - 7 = 4294967288. At the other end, 0 becomes 8, so a key never has an
  // empty side.
  const uint32_t top = std::numeric_limits<uint32_t>::max();
  for (const Case c : {Case{0, 8}, {1, 8}, {5, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 24}, {150, 152}, {90, 96},
                       {top - 7, top - 7}, {top, top - 7}}) {
    EXPECT_EQ(key_side(c.in), c.want) << c.in;
  }
  const Key k = Key::of(ask("A320", {150, 90}));
  EXPECT_EQ(k.size, (Size2{152, 96}));
}

// Yaw wraps into steps 0 to 179, while pitch keeps its sign and its turns: 720 degrees is yaw step
// 0 but pitch step 360. The wrap comes before the rounding: yaw -3 becomes 357, then 178.5, then
// 179, whereas rounding -1.5 first would end at 178.
TEST(CacheKey, AnglesBecomeTwoDegreeSteps) {
  struct Case {
    const char* name;
    float angle;
    int32_t yaw, pitch;
  };
  // Angles without a usable value still need a key, and converting them to an integer directly
  // would be undefined. NaN becomes step 0 for both angles; infinity becomes step 0 as yaw and
  // saturates as pitch.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"zero", 0.0f, 0, 0},
      {"just below zero wraps to step 0", -1.0f, 0, -1},
      {"just under a turn is step 0", 359.5f, 0, 180},
      {"half a step rounds away from zero", 1.0f, 1, 1},
      {"a quarter step rounds down", 0.5f, 0, 0},
      {"three degrees", 3.0f, 2, 2},
      {"pitch straight down", 90.0f, 45, 45},
      {"negative pitch", -3.0f, 179, -2},
      {"two turns", 720.0f, 0, 360},
      {"a turn and a half backwards", -181.0f, 90, -91},
      {"half a turn", 181.0f, 91, 91},
      {"nan", nan, 0, 0},
      {"infinite yaw", inf, 0, std::numeric_limits<int32_t>::max()},
      {"huge angles wrap or saturate", -1e12f, 108, std::numeric_limits<int32_t>::min()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(yaw_step(c.angle), c.yaw) << c.name;
    EXPECT_EQ(pitch_step(c.angle), c.pitch) << c.name;
  }
}

// Asks that differ by less than the grid must share a picture, or small layout changes and slow
// turns would render again and again. Here 395 x 234 rounds up to 400 x 240 and yaw 30.9 to step
// 15, while 401 goes to 408 and yaw 31 (15.5) to step 16.
TEST(CacheKey, NearbyAsksShareAKeyAndOthersDoNot) {
  struct Case {
    const char* name;
    Req other;
    bool same;
  };
  const Req base = ask("A320", {400, 240}, 30.0f);
  Req tilted = base;
  tilted.view.pitch = 10.9f;  // 5.45 rounds to 5 like 10's 5
  Req flat = base;
  flat.view.perspective = false;
  const Case cases[] = {
      {"a few pixels smaller", ask("A320", {395, 234}, 30.0f), true},
      {"nearly the same yaw", ask("A320", {400, 240}, 30.9f), true},
      {"nearly the same pitch", tilted, true},
      {"one more block of pixels", ask("A320", {401, 240}, 30.0f), false},
      {"the next yaw step", ask("A320", {400, 240}, 31.0f), false},
      {"another type", ask("B738", {400, 240}, 30.0f), false},
      {"preview", ask("A320", {400, 240}, 30.0f, false), false},
      {"orthographic", flat, false},
      {"another colour", ask("A320", {400, 240}, 30.0f, true, brand("Vantor", {255, 138, 30})), false},
      {"another name", ask("A320", {400, 240}, 30.0f, true, brand("Vantor Air")), false},
  };
  const Key k = Key::of(base);
  for (const Case& c : cases) {
    const Key o = Key::of(c.other);
    EXPECT_EQ(k == o, c.same) << c.name;
    if (c.same) {
      // Equal keys must hash alike, or the finished picture would not be found. Unequal keys may
      // share a hash, so nothing is checked for them.
      EXPECT_EQ(KeyHash{}(k), KeyHash{}(o)) << c.name;
    }
  }
}

// The expected values fit one rule: take the longer side, double it for full quality, go up to a
// power of two and stay within 256 to 2048. So 200 gives 256 as a preview but 512 in full quality
// (400 rounded up), and 1200 in full quality is held at 2048.
TEST(CacheKey, ShadowSizeFollowsTheLongerSideAndQuality) {
  struct Case {
    Size2 size;
    bool hq;
    std::size_t want;
  };
  for (const Case c : {Case{{8, 8}, false, 256}, {{200, 120}, false, 256}, {{264, 120}, false, 512},
                       {{200, 120}, true, 512}, {{400, 240}, true, 1024}, {{512, 64}, true, 1024},
                       {{1200, 600}, true, 2048}, {{4000, 4000}, false, 2048}}) {
    // The key is filled by hand instead of through Key::of, as only the size and the quality are
    // varied here.
    Key k;
    k.size = c.size;
    k.hq = c.hq;
    EXPECT_EQ(shadow_size(k), c.want) << c.size[0] << "x" << c.size[1] << (c.hq ? " hq" : "");
  }
}

// ---------------------------------------------------------------------------
// Asking.

TEST(CacheImage, UnknownTypesAreNeverQueued) {
  Rig rig;
  EXPECT_EQ(rig.cache.image(ask("ZZ99")), nullptr);
  EXPECT_EQ(rig.cache.image_or_last(ask("a320")), nullptr);  // codes are case-sensitive
  // Null alone would not tell an unknown type from a picture still waiting, since image() answers
  // both that way. The empty queue makes the difference.
  EXPECT_TRUE(rig.cache.queue.empty());
}

// The second ask, 398 x 236 at yaw 30.4, has the same key as the first. It must renew the stamp,
// because a waiting ask whose stamp grows too old is forgotten.
TEST(CacheImage, RepeatedAsksRefreshTheWaitingEntry) {
  Rig rig;
  rig.cache.frame = 7;
  EXPECT_EQ(rig.cache.image(ask("A320")), nullptr);
  rig.cache.frame = 9;
  EXPECT_EQ(rig.cache.image(ask("A320", {398, 236}, 30.4f)), nullptr);
  ASSERT_EQ(rig.cache.queue.size(), 1u);
  EXPECT_EQ(rig.cache.queue[0].stamp, 9u);
  EXPECT_EQ(rig.cache.queue[0].req.size, (Size2{400, 240}));  // the first ask is kept
}

TEST(CacheImage, AskingForTheKeyBeingRenderedQueuesNothing) {
  Rig rig;
  // With no budget each pump does a single unit of work, so after one pump the five-unit job is
  // certain to be still in progress.
  rig.cache.budget_ms = 0.0;
  rig.world().full_steps = 5;
  rig.cache.image(ask("A320"));
  rig.pump();
  ASSERT_TRUE(rig.cache.current.has_value());
  EXPECT_EQ(rig.cache.image(ask("A320")), nullptr);
  EXPECT_TRUE(rig.cache.queue.empty());
}

// A widget that turns or changes brand asks again for the same type at the same size, and its
// earlier asks are then out of date. Replacing them keeps the queue from filling with pictures
// nobody will show. Sizes are compared after rounding: 393 x 233 counts as 400 x 240.
TEST(CacheImage, ANewAskReplacesWaitingAsksOfTheSameTypeAndSize) {
  struct Case {
    const char* name;
    Req second;
    std::vector<std::string> want;  // queue afterwards
  };
  const Case cases[] = {
      {"another brand replaces", ask("A320", {400, 240}, 30.0f, true, brand("Bluebird")), {"A320 hq"}},
      {"another angle replaces", ask("A320", {400, 240}, 80.0f), {"A320 hq"}},
      {"a preview replaces", ask("A320", {400, 240}, 30.0f, false), {"A320 preview"}},
      {"a size in the same block replaces", ask("A320", {393, 233}, 80.0f), {"A320 hq"}},
      {"another size waits beside it", ask("A320", {200, 120}), {"A320 hq", "A320 hq"}},
      {"another type waits beside it", ask("B738"), {"A320 hq", "B738 hq"}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.cache.image(ask("A320"));
    rig.cache.image(c.second);
    EXPECT_EQ(queued_codes(rig.cache), c.want) << c.name;
    // The newer ask is the one left at the end of the queue, with its own key and not that of the
    // ask it replaced.
    EXPECT_EQ(rig.cache.queue.back().key, Key::of(c.second)) << c.name;
  }
}

// Replacement applies to waiting asks only. If each new angle also threw away the job in hand, a
// steadily turning aircraft would never get a finished picture.
TEST(CacheImage, TheJobBeingRenderedIsNotDisturbedByANewerAsk) {
  Rig rig;
  rig.cache.budget_ms = 0.0;
  rig.world().full_steps = 3;
  rig.cache.image(ask("A320"));
  rig.pump();
  rig.cache.image(ask("A320", {400, 240}, 90.0f));  // same type and size, other angle
  ASSERT_TRUE(rig.cache.current.has_value());
  EXPECT_EQ(rig.cache.current->key.yaw_step, 15);
  EXPECT_EQ(rig.cache.current->job.done, 1);
  rig.settle();
  // Two jobs for two pictures: the first ran through to its end and was not begun again.
  EXPECT_EQ(rig.world().jobs, 2);
  EXPECT_NE(rig.cache.image(ask("A320")), nullptr);
  EXPECT_NE(rig.cache.image(ask("A320", {400, 240}, 90.0f)), nullptr);
}

// ---------------------------------------------------------------------------
// Pumping.

TEST(CachePump, AFinishedPictureBecomesANamedPremultipliedTexture) {
  Rig rig;
  rig.cache.image(ask("A320", {150, 90}, 30.0f));
  rig.settle();
  ASSERT_EQ(rig.log->names.size(), 1u);
  // The name is made of the type code, the yaw step (30 degrees is step 15) and a serial that
  // counts up from 0 with each texture.
  EXPECT_EQ(rig.log->names[0], "air3d-A320-15-0");
  EXPECT_EQ(rig.log->sizes[0], (Size2{152, 96}));  // the job renders the key's size
  EXPECT_EQ(rig.world().finished, std::vector<std::string>{"A320 hq 152x96"});
  ASSERT_EQ(rig.log->bytes[0].size(), 152u * 96u * 4u);
  // Straight (200, 100, 50, 128) to premultiplied.
  EXPECT_EQ(rig.log->bytes[0][0], 100);
  EXPECT_EQ(rig.log->bytes[0][1], 50);
  EXPECT_EQ(rig.log->bytes[0][2], 25);
  EXPECT_EQ(rig.log->bytes[0][3], 128);
  EXPECT_EQ(rig.cache.texture_serial, 1u);

  const TextureHandle t = rig.cache.image(ask("A320", {150, 90}, 30.0f));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->id, reinterpret_cast<ImTextureID>(intptr_t(100)));
  EXPECT_EQ(t->size, (Size2{152, 96}));
  // Handing out a picture stamps it with the current frame. Trimming goes by this stamp to tell
  // what is on screen.
  EXPECT_EQ(rig.cache.textures.begin()->second.stamp, rig.cache.frame);

  // The next picture's serial follows.
  rig.cache.image(ask("B738", {150, 90}, -1.0f));
  rig.settle();
  // Yaw -1 wraps to 359, half of which is 179.5; that rounds to 180, a full turn, and so to step
  // 0. The final 1 is the serial.
  EXPECT_EQ(rig.log->names.back(), "air3d-B738-0-1");
}

// The renderer may keep sample memory between pictures. The cache gives it back after a stretch of
// idle pumps, so a busy spell does not free and allocate it each time.
TEST(CachePump, KeptSampleMemoryGoesBackOnceIdleForAWhile) {
  Rig rig;
  rig.cache.image(ask("A320", {150, 90}, 30.0f));
  rig.settle();
  ASSERT_FALSE(rig.cache.current);
  const uint64_t idle_before = rig.cache.idle_pumps;
  // Settling may already have counted some idle pumps. The loop starts from that number and stops
  // one short of the limit, so that the single pump after it is the one that releases.
  for (uint64_t i = idle_before; i + 1 < IDLE_PUMPS_BEFORE_RELEASE; ++i) rig.pump();
  EXPECT_EQ(rig.world().spare_releases, 0);
  rig.pump();
  EXPECT_EQ(rig.world().spare_releases, 1);
  for (int i = 0; i < 50; ++i) rig.pump();
  EXPECT_EQ(rig.world().spare_releases, 1) << "once per idle stretch";
  // New work starts the count again.
  rig.cache.image(ask("B738", {150, 90}, 30.0f));
  rig.settle();
  for (uint64_t i = 0; i < IDLE_PUMPS_BEFORE_RELEASE + 5; ++i) rig.pump();
  EXPECT_EQ(rig.world().spare_releases, 2);
}

// Each colour becomes colour * alpha / 255, rounded to the nearest: 200 * 128 / 255 = 100.4 gives
// 100, and at alpha 1 a 128 (0.502) gives 1 while a 3 gives 0. Alpha itself is unchanged, and
// alpha 0 clears the colour.
TEST(CachePump, PremultiplyRoundsToNearest) {
  std::vector<uint8_t> px = {255, 128, 1, 255, 255, 128, 1, 0, 255, 128, 3, 1, 200, 100, 50, 128};
  premultiply(px);
  EXPECT_EQ(px, (std::vector<uint8_t>{255, 128, 1, 255, 0, 0, 0, 0, 1, 1, 0, 1, 100, 50, 25, 128}));
}

TEST(CachePump, PreviewsGoFirstAndAHalfDoneFullQualityJobStartsAgain) {
  Rig rig;
  rig.cache.budget_ms = 0.0;  // one unit of work a pump
  rig.world().full_steps = 4;
  rig.cache.image(ask("A320"));
  rig.pump();
  rig.pump();
  ASSERT_TRUE(rig.cache.current.has_value());
  EXPECT_EQ(rig.cache.current->job.done, 2);

  rig.cache.image(ask("B738", {200, 120}, 0.0f, false));
  rig.pump();
  // The preview was started and finished in this pump; the full-quality ask
  // waits at the end of the queue with its progress gone.
  EXPECT_EQ(rig.world().finished, std::vector<std::string>{"B738 preview 200x120"});
  EXPECT_FALSE(rig.cache.current.has_value());
  EXPECT_EQ(queued_codes(rig.cache), std::vector<std::string>{"A320 hq"});
  // The ask was made in frame 0 and the interrupting pump ran in frame 2, before the counter moved
  // on to 3. The requeued ask carries stamp 2: its waiting time starts afresh, so it is not
  // forgotten because of the interruption.
  EXPECT_EQ(rig.cache.queue[0].stamp, rig.cache.frame - 1);

  rig.pump();
  ASSERT_TRUE(rig.cache.current.has_value());
  EXPECT_EQ(rig.cache.current->job.done, 1);  // from scratch
  rig.settle();
  // One job for the preview and two for the A320, whose first one was thrown away.
  EXPECT_EQ(rig.world().jobs, 3);
  EXPECT_EQ(rig.world().finished.back(), "A320 hq 400x240");
}

// Within each quality the asks keep their order. All four types differ, so none replaces another
// in the queue and only the choice of the next job is tested.
TEST(CachePump, TheFirstWaitingPreviewStartsBeforeOlderFullQualityAsks) {
  Rig rig;
  rig.cache.budget_ms = 0.0;
  rig.cache.image(ask("A320"));
  rig.cache.image(ask("B738"));
  rig.cache.image(ask("E190", {400, 240}, 30.0f, false));
  rig.cache.image(ask("AT76", {400, 240}, 30.0f, false));
  rig.settle();
  EXPECT_EQ(rig.world().finished, (std::vector<std::string>{"E190 preview 400x240", "AT76 preview 400x240",
                                                            "A320 hq 400x240", "B738 hq 400x240"}));
}

TEST(CachePump, TheLastPictureStandsInWhileANewOneRenders) {
  Rig rig;
  rig.cache.budget_ms = 0.0;
  // Two units for either quality at one unit a pump: after a single pump every picture below is
  // still unfinished, which the check in the middle of the loop needs.
  rig.world().full_steps = 2;
  rig.world().preview_steps = 2;
  const TextureHandle none = rig.cache.image_or_last(ask("A320", {400, 240}, 0.0f));
  EXPECT_EQ(none, nullptr);  // nothing of the type at this size yet
  rig.settle();
  const TextureHandle first = rig.cache.image_or_last(ask("A320", {400, 240}, 0.0f));
  ASSERT_NE(first, nullptr);

  struct Case {
    const char* name;
    Req req;
  };
  const Case cases[] = {
      {"another angle", ask("A320", {400, 240}, 60.0f)},
      {"another brand", ask("A320", {400, 240}, 0.0f, true, brand("Bluebird", {20, 90, 200}))},
      {"a preview", ask("A320", {398, 238}, 0.0f, false)},
  };
  TextureHandle shown = first;
  for (const Case& c : cases) {
    const TextureHandle stand_in = rig.cache.image_or_last(c.req);
    EXPECT_EQ(stand_in, shown) << c.name;
    rig.pump();
    EXPECT_EQ(rig.cache.image_or_last(c.req), shown) << c.name << ": still rendering";
    rig.settle();
    const TextureHandle fresh = rig.cache.image_or_last(c.req);
    ASSERT_NE(fresh, nullptr) << c.name;
    EXPECT_NE(fresh, shown) << c.name;
    shown = fresh;
  }
  // Another size has no stand-in; the image alone never falls back.
  EXPECT_EQ(rig.cache.image_or_last(ask("A320", {200, 120}, 0.0f)), nullptr);
  EXPECT_EQ(rig.cache.image(ask("A320", {400, 240}, 120.0f)), nullptr);
}

// An ask stamped F survives the pump of frame F + 120 and goes in the next one. Without this
// limit, pictures for a screen the player has left would still be rendered.
TEST(CachePump, AnAskNotRepeatedWithin120FramesIsForgotten) {
  Rig rig;
  rig.cache.budget_ms = 0.0;
  rig.world().full_steps = 1'000'000;  // keeps the pump busy: the ask waits
  rig.cache.image(ask("B77W"));
  rig.pump();
  for (int i = 0; i < 5; ++i) rig.pump();
  // The pump moves the frame counter on, so this is the frame in which the next ask is made and
  // stamped.
  const uint64_t f = rig.cache.frame;
  rig.cache.image(ask("A320"));  // asked in frame F
  while (rig.cache.frame < f + 120) rig.pump();
  rig.pump();  // the pump of frame F + 120
  EXPECT_EQ(queued_codes(rig.cache), std::vector<std::string>{"A320 hq"});
  rig.pump();  // the pump of frame F + 121
  EXPECT_TRUE(rig.cache.queue.empty());

  // An ask repeated in time is kept.
  rig.cache.image(ask("A320"));
  for (int i = 0; i < 300; ++i) {
    if (i % 100 == 0) rig.cache.image(ask("A320"));
    rig.pump();
  }
  // The A320 is still waiting, so the B77W is still being rendered although nobody has asked for
  // it in over 300 frames. The limit applies to waiting asks, not to the job in hand.
  EXPECT_EQ(queued_codes(rig.cache), std::vector<std::string>{"A320 hq"});
}

TEST(CachePump, TheBudgetIsOverrunByOneStepAtMost) {
  struct Case {
    const char* name;
    double budget_ms;
    int full_steps;
    int want_first_pump;  // pictures finished by the first pump
  };
  // With 3 ms steps and an 8 ms budget, the clock reads 3, 6 and 9 after three steps, and work
  // stops at 9. That makes three one-step pictures, but only one two-step picture, with the second
  // half done. Negative and NaN budgets count as zero, which still allows one step, so work can
  // never stand still.
  const Case cases[] = {
      {"one-step pictures: three fit, the third passes the budget", 8.0, 1, 3},
      {"no budget: one step", 0.0, 1, 1},
      {"negative budget: one step", -5.0, 1, 1},
      {"nan budget: one step", std::nan(""), 1, 1},
      {"two-step pictures", 8.0, 2, 1},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.cache.budget_ms = c.budget_ms;
    rig.world().step_cost = 3ms;
    rig.world().full_steps = c.full_steps;
    // Six different types: asks of one type and size would replace each other and leave a single
    // picture.
    for (const char* code : {"A320", "B738", "E190", "B77W", "AT76", "DH8D"}) rig.cache.image(ask(code));
    const Clock::time_point before = rig.world().now;
    rig.pump();
    EXPECT_EQ(int(rig.world().finished.size()), c.want_first_pump) << c.name;
    const Clock::duration spent = rig.world().now - before;
    const double budget = std::isfinite(c.budget_ms) ? std::max(c.budget_ms, 0.0) : 0.0;
    const auto allowed = std::chrono::duration<double, std::milli>(budget) + rig.world().step_cost;
    EXPECT_LE(spent, allowed) << c.name;
    // Work goes on over later frames without losing steps.
    rig.settle();
    EXPECT_EQ(rig.world().finished.size(), 6u) << c.name;
    // Exactly the needed number of steps over all pumps, so a job cut off by the budget goes on
    // from where it stopped.
    EXPECT_EQ(rig.world().steps, 6 * c.full_steps) << c.name;
    EXPECT_EQ(rig.world().jobs, 6) << c.name;
  }
}

// The type is checked when it is asked for and looked up again when its turn comes, as it may be
// gone by then. Dropping the ask uses none of the budget: even with a budget of zero, the next ask
// still gets its one step in the same pump.
TEST(CachePump, ATypeThatVanishedIsDroppedWithoutLookingAtTheClock) {
  Rig rig;
  rig.cache.budget_ms = 0.0;
  rig.cache.image(ask("DH8D"));
  rig.cache.image(ask("A320"));
  rig.world().lengths.erase("DH8D");
  rig.pump();
  // DH8D was dropped and A320 started and stepped in the same pump.
  EXPECT_TRUE(rig.cache.queue.empty());
  ASSERT_TRUE(rig.cache.current.has_value());
  EXPECT_EQ(rig.cache.current->key.code, "A320");
  EXPECT_EQ(rig.cache.current->job.done, 1);
  EXPECT_EQ(rig.world().jobs, 1);
}

TEST(CachePump, RepaintsAreRequestedWhileWorkRemains) {
  Rig rig;
  rig.cache.budget_ms = 0.0;
  rig.world().full_steps = 2;
  // An idle cache must not ask for frames, or the program would redraw without pause.
  EXPECT_FALSE(rig.pump()) << "nothing to do";
  rig.cache.image(ask("A320"));
  rig.cache.image(ask("B738"));
  std::vector<bool> asked;
  for (int i = 0; i < 6; ++i) asked.push_back(rig.pump());
  // A320: steps in pumps 1-2; B738: pumps 3-4, whose new picture still
  // needs a frame to be shown; then idle.
  EXPECT_EQ(asked, (std::vector<bool>{true, true, true, true, false, false}));
  EXPECT_EQ(rig.world().finished.size(), 2u);
}

TEST(CachePump, WithoutAStoreNothingIsRendered) {
  Rig rig;
  // A store without a load function, as before the window's textures are ready.
  rig.cache.store = TextureStore{};
  rig.cache.image(ask("A320"));
  EXPECT_FALSE(rig.pump());
  EXPECT_EQ(rig.world().jobs, 0);
  // Frames are counted even when nothing can be rendered, and the ask stays in the queue. It is
  // then served without being asked again once a store is set.
  EXPECT_EQ(rig.cache.frame, 1u);
  EXPECT_EQ(rig.cache.queue.size(), 1u);
  rig.cache.store = recording_store(rig.log);
  rig.settle();
  EXPECT_EQ(rig.log->names.size(), 1u);
}

// The job is created first and then waits for its livery. The pump asks for another frame
// meanwhile, since otherwise nothing might wake the program to try again.
TEST(CachePump, AJobWaitsForItsLiveryWithoutLosingProgress) {
  Rig rig;
  rig.world().livery_ready = false;
  rig.cache.image(ask("A320"));
  EXPECT_TRUE(rig.pump());
  ASSERT_TRUE(rig.cache.current.has_value());
  EXPECT_EQ(rig.world().steps, 0);
  EXPECT_EQ(rig.world().liveries, 0);
  rig.world().livery_ready = true;
  rig.settle();
  // One job in total: the waiting one was kept and went on, not made anew for each try.
  EXPECT_EQ(rig.world().jobs, 1);
  EXPECT_EQ(rig.world().liveries, 1);
  EXPECT_EQ(rig.log->names.size(), 1u);
}

// The three angles share one mesh, one livery and one 1024 map, because neither the shape nor the
// light depends on the view. The 96 x 64 pictures need 256 maps, one for each type. A livery
// belongs to a brand, not to a type, so both types use the same one.
TEST(CachePump, MeshesAreBuiltOncePerType) {
  Rig rig;
  for (float yaw : {0.0f, 40.0f, 80.0f}) {
    rig.cache.image(ask("A320", {400, 240}, yaw));
    rig.settle();
  }
  rig.cache.image(ask("A320", {96, 64}));
  rig.cache.image(ask("B738", {96, 64}));
  rig.settle();
  EXPECT_EQ(rig.world().meshes, 2);
  EXPECT_EQ(rig.world().liveries, 1);
  EXPECT_EQ(rig.world().shadow_sizes, (std::vector<std::size_t>{1024, 256, 256}));
}

// ---------------------------------------------------------------------------
// Shadow maps too big for one frame.

TEST(CachePump, AShadowMapIsBuiltInPiecesWithinTheBudget) {
  struct Case {
    const char* name;
    double budget_ms;
    int pieces;
    Clock::duration piece_cost;
    int want_pumps;  // pumps until the picture is finished
  };
  // In the second case four 2 ms pieces fill each 8 ms frame, so 16 pieces take four frames, and
  // the job's three 1 ms steps are done in the fifth. In the last case each 5 ms piece already
  // exceeds the 3 ms budget: one piece a frame for four frames, then three steps that just fit.
  const Case cases[] = {
      {"map and picture fit one frame", 8.0, 2, 2ms, 1},
      {"four frames of map; the job starts in the fourth", 8.0, 16, 2ms, 4 + 1},
      {"no budget: one piece a frame, the job's first step waits", 0.0, 5, 2ms, 5 + 3},
      {"pieces bigger than the budget", 3.0, 4, 5ms, 4 + 1},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.cache.budget_ms = c.budget_ms;
    rig.world().shadow_pieces = c.pieces;
    rig.world().shadow_piece_cost = c.piece_cost;
    rig.world().step_cost = 1ms;
    rig.world().full_steps = 3;
    // A full-quality picture with a longer side of 1200 needs the largest map, 2048.
    rig.cache.image(ask("B77W", {1200, 600}));
    int pumps = 0;
    while ((rig.cache.current || !rig.cache.queue.empty()) && pumps < 100) {
      const Clock::time_point before = rig.world().now;
      const int steps_before = rig.world().steps;
      EXPECT_TRUE(rig.pump()) << c.name;
      pumps++;
      // Past the budget by one piece of map or one step of the job, never more.
      const auto budget = std::chrono::duration<double, std::milli>(std::max(c.budget_ms, 0.0));
      // Measured for each pump and not for the whole run, as a single long frame is what the
      // player would notice.
      const Clock::duration spent = rig.world().now - before;
      EXPECT_LE(spent, budget + std::max<Clock::duration>(c.piece_cost, rig.world().step_cost)) << c.name << " pump "
                                                                                                 << pumps;
      // A job cannot be shaded without its complete map, so no step may run while one is pending.
      if (rig.cache.pending_shadow) {
        EXPECT_EQ(rig.world().steps, steps_before) << c.name << ": the job waits for its map";
      }
    }
    EXPECT_EQ(pumps, c.want_pumps) << c.name;
    EXPECT_EQ(rig.world().shadow_starts, 1) << c.name << ": progress is kept between frames";
    EXPECT_EQ(rig.world().shadow_pieces_run, c.pieces) << c.name;
    EXPECT_EQ(rig.world().shadow_sizes, std::vector<std::size_t>{2048}) << c.name;
    EXPECT_EQ(rig.world().steps, 3) << c.name;
    EXPECT_EQ(rig.world().jobs, 1) << c.name;
    EXPECT_FALSE(rig.cache.pending_shadow.has_value()) << c.name;
    EXPECT_TRUE(rig.cache.shadows.contains(ShadowKey{"B77W", 2048})) << c.name;
    EXPECT_NE(rig.cache.image(ask("B77W", {1200, 600})), nullptr) << c.name;
  }
}

// There is room for one half-built map. If the preview needs the same type and size, the build
// goes on and the full-quality job reuses the result: one start. Otherwise the build is dropped,
// the preview's map is made, and the first is begun again: three starts for two finished maps.
TEST(CachePump, APreviewThatCutsInKeepsAHalfBuiltMapOnlyWhenItNeedsTheSameOne) {
  struct Case {
    const char* name;
    Req preview;
    int want_starts;  // maps begun over the whole run
    std::vector<std::size_t> want_sizes;  // maps finished, in order
  };
  const Case cases[] = {
      // Full quality at 400 x 240 needs 1024; a preview at 800 x 480 needs 1024 as well.
      {"same type, same map", ask("A320", {800, 480}, 30.0f, false), 1, {1024}},
      {"same type, smaller map", ask("A320", {200, 120}, 30.0f, false), 3, {256, 1024}},
      {"another type", ask("B738", {800, 480}, 30.0f, false), 3, {1024, 1024}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.cache.budget_ms = 0.0;  // one piece a frame
    rig.world().shadow_pieces = 4;
    rig.cache.image(ask("A320", {400, 240}));
    rig.pump();
    rig.pump();
    // After two one-piece pumps the four-piece map is half built, which is the state the preview
    // has to cut into.
    ASSERT_TRUE(rig.cache.pending_shadow.has_value()) << c.name;
    EXPECT_EQ(rig.world().shadow_pieces_run, 2) << c.name;
    rig.cache.image(c.preview);
    rig.settle();
    EXPECT_EQ(rig.world().shadow_starts, c.want_starts) << c.name;
    EXPECT_EQ(rig.world().shadow_sizes, c.want_sizes) << c.name;
    EXPECT_EQ(rig.world().finished.size(), 2u) << c.name;
    EXPECT_EQ(rig.world().finished.back(), "A320 hq 400x240") << c.name;
  }
}

TEST(CachePump, ANewMapStartedWithSixteenHeldEmptiesTheShadowCacheFirst) {
  Rig rig;
  // Sixteen filler entries under made-up codes fill the cache to its limit without rendering
  // anything.
  for (int i = 0; i < 16; ++i) rig.cache.shadows.emplace(ShadowKey{"X" + std::to_string(i), 256}, Fake::Shadow{});
  rig.cache.budget_ms = 0.0;
  // Three pieces at one a pump: the map is still unfinished after the first pump, so the check
  // below sees the cache between the start of a map and its end.
  rig.world().shadow_pieces = 3;
  rig.cache.image(ask("A320", {96, 64}, 0.0f, false));
  rig.pump();
  ASSERT_TRUE(rig.cache.pending_shadow.has_value());
  EXPECT_TRUE(rig.cache.shadows.empty()) << "the old maps go before the new one takes memory";
  rig.settle();
  EXPECT_EQ(rig.cache.shadows.size(), 1u);
  EXPECT_TRUE(rig.cache.shadows.contains(ShadowKey{"A320", 256}));
}

// ---------------------------------------------------------------------------
// Trimming.

Req sized(uint32_t i) { return ask("A320", {8 * (i + 1), 8}); }

// sized(i) is 8 * (i + 1) wide, so the 60 asks differ in size and none replaces another in the
// queue.
TEST(CacheTrim, PicturesShownThisFrameStayAndTheOldestGoFirst) {
  Rig rig;
  // Each picture takes three 1 ms steps, so all 60 need 180 ms and fit into one pump.
  rig.cache.budget_ms = 1000.0;
  for (uint32_t i = 0; i < 60; ++i) rig.cache.image(sized(i));
  rig.pump();  // all 60 finish in one pump: none may go
  ASSERT_EQ(rig.world().finished.size(), 60u);
  EXPECT_EQ(rig.cache.textures.size(), 60u);

  // Being asked for is what marks a picture as shown. All 60 carry this frame's stamp, and the
  // limit gives way: freeing a texture that is on screen would be worse than holding too many.
  for (uint32_t i = 0; i < 60; ++i) ASSERT_NE(rig.cache.image(sized(i)), nullptr);
  rig.pump();  // all 60 shown in this frame: none may go
  EXPECT_EQ(rig.cache.textures.size(), 60u);
  EXPECT_TRUE(rig.log->released.empty());

  // A later frame shows picture 0 and 30..59: twelve of 1..29 go.
  rig.cache.image(sized(0));
  for (uint32_t i = 30; i < 60; ++i) rig.cache.image(sized(i));
  rig.pump();
  // 31 pictures were shown, which leaves 29 that may go. 60 - 48 = 12 of them do. They all have
  // the same age, so which twelve is left open.
  EXPECT_EQ(rig.cache.textures.size(), MAX_TEXTURES);
  EXPECT_EQ(rig.log->released.size(), 12u);
  EXPECT_TRUE(rig.cache.textures.contains(Key::of(sized(0))));
  for (uint32_t i = 30; i < 60; ++i) EXPECT_TRUE(rig.cache.textures.contains(Key::of(sized(i)))) << i;
  // What went went from `last` too, or its texture would never be freed.
  EXPECT_EQ(rig.cache.last.size(), MAX_TEXTURES);
  for (const auto& [k, t] : rig.cache.last) {
    bool kept = false;
    for (const auto& [key, pic] : rig.cache.textures) kept |= pic.texture == t;
    EXPECT_TRUE(kept) << k.size[0];
  }

  rig.pump();  // down to 48: nothing more goes
  EXPECT_EQ(rig.log->released.size(), 12u);
}

TEST(CacheTrim, AStandInShownThisFrameIsNeitherFreedNorLost) {
  // Picture 0 is finished long before 48 others; then the widget showing it
  // turns to a new angle, and only the stand-in is shown while that renders.
  struct Case {
    const char* name;
    bool shown_as_stand_in;
    bool want_kept;
  };
  for (const Case c : {Case{"shown as the stand-in", true, true}, Case{"not shown", false, false}}) {
    Rig rig;
    rig.cache.budget_ms = 1000.0;
    rig.cache.image(sized(0));
    rig.pump();
    // Moving the frame counter on by hand makes the pictures age without pumping.
    rig.cache.frame += 5;
    for (uint32_t i = 0; i < 49; ++i) rig.cache.image(sized(i));
    rig.pump();
    // One more than the limit, but all of them were finished or shown in this frame, so none may
    // go yet.
    ASSERT_EQ(rig.cache.textures.size(), 49u);
    const TextureHandle old = rig.cache.image_or_last(sized(0));
    ASSERT_NE(old, nullptr);
    // The handle is held to the end of the case, so the texture's id cannot be released and the
    // check below can tell losing a cache entry from freeing its texture.
    const ImTextureID id = old->id;

    rig.cache.frame += 5;
    rig.world().full_steps = 1'000'000;  // the new angle stays in the making
    for (uint32_t i = 1; i < 49; ++i) rig.cache.image(sized(i));
    Req turned = sized(0);
    turned.view.yaw = 120.0f;
    if (c.shown_as_stand_in) {
      EXPECT_EQ(rig.cache.image_or_last(turned), old);
    } else {
      rig.cache.image(turned);
    }
    rig.pump();
    const bool released = std::ranges::find(rig.log->released, id) != rig.log->released.end();
    EXPECT_FALSE(released) << c.name << ": still held here";
    EXPECT_EQ(rig.cache.textures.contains(Key::of(sized(0))), c.want_kept) << c.name;
    // The next frame finds the stand-in again, or has lost it.
    EXPECT_EQ(rig.cache.image_or_last(turned) == old, c.want_kept) << c.name;
  }
}

// Textures are shared handles. Trimming only drops the cache's own references, so a caller that
// still draws with one keeps a valid texture; the store's release runs when the last handle goes.
TEST(CacheTrim, ATextureIsReleasedOnlyWhenItsLastHolderLetsGo) {
  Rig rig;
  rig.cache.budget_ms = 1000.0;
  for (uint32_t i = 0; i < 49; ++i) rig.cache.image(sized(i));
  rig.pump();
  TextureHandle held = rig.cache.image(sized(0));
  ASSERT_NE(held, nullptr);
  const ImTextureID id = held->id;
  // The handle was fetched in an earlier frame, so picture 0 is no longer protected as shown and
  // becomes the oldest.
  rig.cache.frame += 2;
  for (uint32_t i = 1; i < 49; ++i) rig.cache.image(sized(i));
  rig.pump();  // picture 0 is the oldest and goes
  EXPECT_FALSE(rig.cache.textures.contains(Key::of(sized(0))));
  EXPECT_TRUE(rig.log->released.empty()) << "still held by the caller";
  held.reset();
  EXPECT_EQ(rig.log->released, std::vector<ImTextureID>{id});
}

// At most eight liveries are kept, and using one for a new picture renews it.
TEST(CacheTrim, ANinthBrandEvictsTheLeastRecentlyUsedLivery) {
  Rig rig;
  std::vector<Brand> brands;
  for (uint8_t i = 0; i < 9; ++i) brands.push_back(brand("Airline " + std::to_string(i), {i, 0, 0}));
  for (std::size_t i = 0; i < 8; ++i) {
    rig.cache.image(ask("A320", {400, 240}, 0.0f, false, brands[i]));
    rig.settle();
  }
  EXPECT_EQ(rig.cache.liveries.size(), 8u);
  // Brand 0 is used again, so brand 1 is now the least recent.
  rig.cache.image(ask("B738", {400, 240}, 0.0f, false, brands[0]));
  // Another type was asked for on purpose: the first ask repeated would be answered with the
  // finished picture and would never touch the livery.
  rig.settle();
  rig.cache.image(ask("A320", {400, 240}, 0.0f, false, brands[8]));
  rig.settle();
  EXPECT_EQ(rig.cache.liveries.size(), 8u);
  EXPECT_FALSE(rig.cache.liveries.contains(brands[1]));
  EXPECT_TRUE(rig.cache.liveries.contains(brands[0]));
  EXPECT_TRUE(rig.cache.liveries.contains(brands[8]));
  // Nine made for nine brands: brand 0 was still there for its second use.
  EXPECT_EQ(rig.world().liveries, 9);
}

// Maps are not evicted one by one. When a new one is needed and sixteen are held, all of them go,
// and those needed later are built again.
TEST(CacheTrim, ASeventeenthShadowMapEmptiesTheShadowCache) {
  Rig rig;
  struct Ask {
    Size2 size;
    bool hq;
  };
  // 256, 512, 1024 and 2048 for each of four types: sixteen maps.
  const Ask sizes[] = {{{200, 120}, false}, {{400, 240}, false}, {{400, 240}, true}, {{1200, 600}, true}};
  for (const char* code : {"A320", "B738", "E190", "B77W"})
    for (const Ask& a : sizes) {
      rig.cache.image(ask(code, a.size, 0.0f, a.hq));
      rig.settle();
    }
  EXPECT_EQ(rig.cache.shadows.size(), 16u);
  EXPECT_EQ(rig.world().shadows, 16);
  rig.cache.image(ask("B738", {200, 120}, 90.0f, false));  // a map it has
  rig.settle();
  // The angle is new but the light is not, so the picture uses the map it has, and a full cache is
  // not emptied for it.
  EXPECT_EQ(rig.world().shadows, 16);
  rig.cache.image(ask("AT76", {200, 120}, 0.0f, false));
  rig.settle();
  EXPECT_EQ(rig.cache.shadows.size(), 1u);
  EXPECT_TRUE(rig.cache.shadows.contains(ShadowKey{"AT76", 256}));
  EXPECT_EQ(rig.world().shadows, 17);
}

// ---------------------------------------------------------------------------
// Rendering off the frame.

// The stand-in stepping on whichever thread calls it: a unit of work a call,
// a millisecond's sleep each, every calling thread noted.
struct ThreadedFake : Fake {
  // Calling threads are noted under a mutex, since steps run on another thread while the test's
  // own thread goes on pumping.
  struct Seen {
    std::mutex m;
    std::set<std::thread::id> threads;
  };
  std::shared_ptr<Seen> seen = std::make_shared<Seen>();

  // Hides Fake's step; the cache is a template on the renderer type, so this one is called. It
  // ignores the deadline and returns after one unit, which gives the caller a chance to stop the
  // job between units. The sleep is outside the lock, so the list of threads is never held for
  // long.
  bool step(Job& j, const Spec&, const Mesh&, const Shadow&, const Livery&, Clock::time_point) const {
    {
      std::lock_guard lock(seen->m);
      seen->threads.insert(std::this_thread::get_id());
    }
    std::this_thread::sleep_for(1ms);
    j.done++;
    return --j.left <= 0;
  }
  // The real clock, as this step() does not move the virtual one.
  Clock::time_point now() const { return Clock::now(); }
};

// Like Rig, but pictures are rendered off the frame's thread. The World has no lock of its own, so
// the tests set its values before the first pump and read its counters after settle().
struct BackgroundRig {
  BasicCache<ThreadedFake> cache;
  std::shared_ptr<StoreLog> log = std::make_shared<StoreLog>();
  World& world() { return *cache.renderer.w; }

  BackgroundRig() {
    cache.store = recording_store(log);
    cache.background = true;
  }
  void pump() { cache.pump(context()); }
  // The picture in flight has to be counted too: while it renders, the queue is already empty.
  bool busy() const { return !cache.queue.empty() || cache.current || cache.flight; }
  // Pumps (a millisecond apart) until nothing waits or renders; false when it never came to rest.
  bool settle() {
    // The sleep leaves the rendering thread time to work. With 20,000 rounds a slow machine has at
    // least 20 seconds before the test gives up.
    for (int i = 0; i < 20'000 && busy(); ++i) {
      pump();
      std::this_thread::sleep_for(1ms);
    }
    // Unlike Rig's settle(), this reports whether it came to rest, so a test can stop before
    // reading results that may still be changing.
    return !busy();
  }
};

TEST(CacheBackground, TheFrameHandsThePictureOverAndTakesItWhenDone) {
  BackgroundRig rig;
  // Twenty units of at least 1 ms each, so the picture is still in flight when the checks after
  // the first pump run.
  rig.world().full_steps = 20;
  EXPECT_EQ(rig.cache.image(ask("A320")), nullptr);
  rig.pump();
  // The pump that started it did none of its work and did not wait for it.
  ASSERT_TRUE(rig.cache.flight.has_value());
  EXPECT_TRUE(rig.log->names.empty());
  // Asked again while it renders, it is neither queued again nor started twice.
  EXPECT_EQ(rig.cache.image(ask("A320")), nullptr);
  EXPECT_TRUE(rig.cache.queue.empty());
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.world().jobs, 1);
  EXPECT_EQ(rig.world().finished, std::vector<std::string>{"A320 hq 400x240"});
  ASSERT_EQ(rig.log->bytes.size(), 1u);
  // Premultiplied on the way, as the frame does it.
  EXPECT_EQ(rig.log->bytes[0][0], 100);
  EXPECT_NE(rig.cache.image(ask("A320")), nullptr);
  std::lock_guard lock(rig.cache.renderer.seen->m);
  EXPECT_FALSE(rig.cache.renderer.seen->threads.contains(std::this_thread::get_id()))
      << "a step ran on the frame's thread";
}

// The same rule as on the frame: a waiting preview stops the full-quality job, which goes back to
// the queue and loses its progress.
TEST(CacheBackground, APreviewCutsInAheadOfAFullQualityPictureInFlight) {
  BackgroundRig rig;
  rig.world().full_steps = 200;
  rig.cache.image(ask("A320"));
  rig.pump();
  ASSERT_TRUE(rig.cache.flight.has_value());
  rig.cache.image(ask("B738", {200, 120}, 0.0f, false));
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.world().finished, (std::vector<std::string>{"B738 preview 200x120", "A320 hq 400x240"}));
  EXPECT_EQ(rig.world().jobs, 3) << "the stopped picture starts again";
}

TEST(CacheBackground, ACacheLetGoWhileAPictureRendersStopsItFirst) {
  // Held by pointer so that the test decides when the cache is destroyed and can time it.
  auto rig = std::make_unique<BackgroundRig>();
  rig->world().full_steps = 1'000'000;  // about a quarter of an hour, unless stopped
  rig->cache.image(ask("A320"));
  rig->pump();
  ASSERT_TRUE(rig->cache.flight.has_value());
  const auto t0 = std::chrono::steady_clock::now();
  // Destroying the cache must stop the job before the renderer and the picture's data go away, as
  // the other thread is still using them. Waiting for the job's end would block here for a million
  // 1 ms sleeps.
  rig.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::minutes(1)) << "it ran to the end";
}

TEST(CacheBackground, ThePictureIsTheFramesByteForByte) {
  // A full-quality picture big enough for the shading workers, made both ways.
  const Req req = ask("A320", {256, 104}, 30.0f, true);
  std::vector<std::vector<uint8_t>> made;
  for (const bool background : {false, true}) {
    // A new context for each way, so the second picture is rendered and not found in the first
    // one's cache.
    auto ctx = tk::headless::themed_context();
    auto log = std::make_shared<StoreLog>();
    set_texture_store(*ctx, recording_store(log));
    const std::shared_ptr<SharedCache> s = shared(*ctx);
    s->cache.background = background;
    for (int i = 0; i < 20'000 && log->bytes.empty(); ++i) {
      // Asked again in every round, as a widget does each frame; this also keeps the waiting ask
      // from being forgotten.
      with_cache(*s, [&](Cache& c) { c.image(req); });
      pump_air3d(*ctx);
      if (background) std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(log->bytes.size(), 1u) << "background " << background;
    made.push_back(log->bytes[0]);
  }
  EXPECT_EQ(made[0].size(), std::size_t(256) * 104 * 4);
  EXPECT_TRUE(made[0] == made[1]) << "the pictures differ";
}

// ---------------------------------------------------------------------------
// The context's shared cache with the real renderer.

TEST(CacheShared, OneCachePerContext) {
  auto a = tk::headless::themed_context();
  auto b = tk::create_context();
  const std::shared_ptr<SharedCache> first = shared(*a);
  EXPECT_EQ(shared(*a), first);
  EXPECT_NE(shared(*b), first);
  EXPECT_EQ(first->cache.frame, 0u);
  EXPECT_EQ(first->cache.budget_ms, 8.0);
  EXPECT_TRUE(first->cache.queue.empty());
}

// A store is recognised by its owner. A caller may therefore set its store every frame without the
// pictures being dropped each time.
TEST(CacheShared, SettingTheSameStoreAgainKeepsIt) {
  auto ctx = tk::create_context();
  auto log = std::make_shared<StoreLog>();
  set_texture_store(*ctx, recording_store(log));
  TextureStore other = recording_store(log);
  other.load = nullptr;  // would break rendering if it replaced the first
  set_texture_store(*ctx, other);
  EXPECT_TRUE(bool(shared(*ctx)->cache.store.load));
  auto log2 = std::make_shared<StoreLog>();
  set_texture_store(*ctx, recording_store(log2));
  EXPECT_EQ(shared(*ctx)->cache.store.owner, log2.get());
}

TEST(CacheShared, AStoreOfAnotherOwnerLetsGoOfThePictures) {
  struct Case {
    const char* name;
    bool same_owner;
    bool want_kept;
  };
  for (const Case c : {Case{"the same owner again", true, true}, Case{"another owner", false, false}}) {
    auto ctx = tk::create_context();
    auto first = std::make_shared<StoreLog>();
    set_texture_store(*ctx, recording_store(first));
    const std::shared_ptr<SharedCache> s = shared(*ctx);
    const auto id = reinterpret_cast<ImTextureID>(intptr_t(7));
    const Key k = Key::of(ask("A320"));
    // A picture is placed by hand in both maps, as a finished job would leave it. The local handle
    // ends with the lambda, so the cache holds the only references and clearing it must release
    // the texture.
    with_cache(*s, [&](Cache& cache) {
      auto t = std::make_shared<const LoadedTexture>(id, k.size, "air3d-A320-15-0", cache.store.release);
      cache.textures.emplace(k, Cache::Picture{t, 0});
      cache.last.emplace(SizeKey{k.code, k.size}, t);
    });
    auto second = std::make_shared<StoreLog>();
    set_texture_store(*ctx, recording_store(c.same_owner ? first : second));
    EXPECT_EQ(s->cache.textures.size(), c.want_kept ? 1u : 0u) << c.name;
    EXPECT_EQ(s->cache.last.size(), c.want_kept ? 1u : 0u) << c.name;
    // Let go into the store that made it; the new one never saw it.
    EXPECT_EQ(first->released, c.want_kept ? std::vector<ImTextureID>{} : std::vector<ImTextureID>{id}) << c.name;
    EXPECT_TRUE(second->released.empty()) << c.name;
  }
}

TEST(CacheShared, TheRealRendererFinishesASmallPicture) {
  // Declared first and so destroyed last: handles still in the cache release their textures into
  // this map when the context goes.
  app_icon::TextureMap map;  // outlives the context and its cache
  auto ctx = tk::headless::themed_context();
  set_texture_store(*ctx, texture_map_store(map));
  const std::shared_ptr<SharedCache> s = shared(*ctx);
  Req req = ask("A320", {60, 30}, 30.0f, false);
  TextureHandle t;
  // The real renderer works within a time budget, so the number of frames needed depends on the
  // machine; the bound only keeps a failure from looping for ever.
  for (int frame = 0; frame < 500 && !t; ++frame) {
    with_cache(*s, [&](Cache& c) { t = c.image(req); });
    if (!t) pump_air3d(*ctx);
  }
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->size, (Size2{64, 32}));
  ASSERT_TRUE(map.contains(t->id));
  EXPECT_EQ(map.at(t->id).width, 64u);
  // Some of the picture is aircraft, some is clear background.
  std::size_t opaque = 0, clear = 0;
  for (const app_icon::Px& p : map.at(t->id).pixels) {
    opaque += p[3] > 0.99f;
    clear += p[3] < 0.01f;
  }
  EXPECT_GT(opaque, 50u);
  EXPECT_GT(clear, 50u);
  const ImTextureID id = t->id;
  t.reset();
  s->cache.textures.clear();
  s->cache.last.clear();
  EXPECT_FALSE(map.contains(id)) << "the last handle frees the texture";
}

// A function that throws while it holds the cache may leave it half changed. The exception still
// reaches the caller, but the cache is marked broken and is not used again.
TEST(CacheShared, ABrokenLockStopsThePumpForGood) {
  auto ctx = tk::create_context();
  auto log = std::make_shared<StoreLog>();
  set_texture_store(*ctx, recording_store(log));
  const std::shared_ptr<SharedCache> s = shared(*ctx);
  pump_air3d(*ctx);
  EXPECT_EQ(s->cache.frame, 1u);
  EXPECT_THROW(with_cache(*s, [](Cache&) { throw std::runtime_error("a holder failed"); }), std::runtime_error);
  EXPECT_TRUE(s->broken);
  for (int i = 0; i < 3; ++i) pump_air3d(*ctx);
  // The counter stands still, so the later pumps returned before touching the cache.
  EXPECT_EQ(s->cache.frame, 1u);
  bool ran = false;
  // with_cache() reports false and does not call the function, so callers have to be ready to go
  // without a picture.
  EXPECT_FALSE(with_cache(*s, [&](Cache&) { ran = true; }));
  EXPECT_FALSE(ran);
}

// The pump runs inside the frame, where an exception would end the game. It is caught there,
// written to stderr and turned into the same broken state, after which the game goes on without
// these pictures.
TEST(CacheShared, AFailureInsideThePumpBreaksTheLockInsteadOfEndingTheProgram) {
  auto ctx = tk::headless::themed_context();
  TextureStore failing;
  failing.load = [](const std::string&, uint32_t, uint32_t, std::vector<uint8_t>) -> ImTextureID {
    throw std::runtime_error("out of texture memory");
  };
  set_texture_store(*ctx, failing);
  const std::shared_ptr<SharedCache> s = shared(*ctx);
  with_cache(*s, [](Cache& c) { c.image(ask("A320", {16, 16}, 0.0f, false)); });
  testing::internal::CaptureStderr();
  // The store is called only when the picture is finished, which can take several pumps; none of
  // them may let the exception out.
  for (int i = 0; i < 500 && !s->broken; ++i) EXPECT_NO_THROW(pump_air3d(*ctx));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(s->broken);
  EXPECT_NE(err.find("out of texture memory"), std::string::npos) << err;
}

}  // namespace
}  // namespace ui::air3d::cache
