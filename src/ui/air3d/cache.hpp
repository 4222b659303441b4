// The picture cache: screens ask for aircraft pictures every frame and never
// wait. An ask either finds a finished texture or is queued; once per frame,
// after every screen has drawn, the shell pumps the cache, which renders
// queued pictures for at most its time budget, turns finished ones into
// textures and trims what it keeps.
//
// The cache is a template over its renderer so the queueing rules can be
// exercised with a stand-in; `Cache` is the real one. Textures go through a
// `TextureStore` (the window's GL renderer, or an offscreen texture map).
//
// In the window the rendering itself runs on a thread of its own (see
// `background`): the pump hands a job over and takes the finished picture in
// a later frame, so a frame never waits for the renderer.
//
// Per frame, the shell does:
//   ui::air3d::cache::use_gl_renderer(ctx, *viewport.renderer);  // cheap after the first time
//   ... screens draw, widgets ask ...
//   ui::pump_air3d(ctx);
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/num.hpp"
#include "ui/air3d/livery.hpp"
#include "ui/air3d/mesh.hpp"
#include "ui/air3d/render.hpp"
#include "ui/air3d/shadow.hpp"
#include "ui/air3d/spec.hpp"
#include "ui/tk/image.hpp"
#include "ui/tk/context.hpp"

namespace ui::tk {
struct GlRenderer;
}

namespace ui::air3d::cache {

using Size2 = std::array<uint32_t, 2>;

// Pictures kept, liveries kept, shadow maps held before they are all dropped.
inline constexpr std::size_t MAX_TEXTURES = 48;
inline constexpr std::size_t MAX_LIVERIES = 8;
inline constexpr std::size_t MAX_SHADOWS = 16;
// A waiting ask not repeated within this many frames is forgotten.
inline constexpr uint64_t STALE_FRAMES = 120;
// Wall-clock rendering time of one pump, milliseconds.
inline constexpr double BUDGET_MS = 8.0;
// A picture rendered off the frame is stepped in pieces of this many
// milliseconds, so a preview asked for meanwhile can cut in.
inline constexpr double FLIGHT_PIECE_MS = 4.0;
// Pumps in a row without work after which the renderer's kept sample memory is freed.
inline constexpr uint64_t IDLE_PUMPS_BEFORE_RELEASE = 600;
// Shadow map sides: the picture's longer side (twice that at full quality)
// to the next power of two, held to this range.
inline constexpr std::size_t MIN_SHADOW = 256;
inline constexpr std::size_t MAX_SHADOW = 2048;

// One ask for a picture, made afresh by a widget each time it asks.
struct Req {
  Brand brand;
  std::string code;  // type codes are short: they stay in the string's own buffer
  Size2 size{};      // physical pixels
  PictureView view;
  bool hq = true;  // full quality; false asks for the quicker preview
};

// A picture's identity: nearby sizes and angles share one.
struct Key {
  Brand brand;
  std::string code;
  Size2 size{};  // each side rounded up to a multiple of 8, at least 8
  int32_t yaw_step = 0;    // 2-degree steps, 0..179
  int32_t pitch_step = 0;  // 2-degree steps, not wrapped
  bool perspective = true;
  bool hq = true;

  static Key of(const Req& req);
  friend bool operator==(const Key&, const Key&) = default;
};

// Rounds a side up to a multiple of 8 (at least 8); held below 2^32.
uint32_t key_side(uint32_t n);
// Yaw in degrees to its step: wrapped into 0..360, halved, rounded half away
// from zero, modulo 180. NaN and infinities give 0.
int32_t yaw_step(float yaw);
// Pitch in degrees to its step: halved and rounded, saturating; NaN gives 0.
int32_t pitch_step(float pitch);

struct KeyHash {
  std::size_t operator()(const Key& k) const noexcept;
};

// A type at a key size, whatever the brand and view.
struct SizeKey {
  std::string code;
  Size2 size{};
  friend bool operator==(const SizeKey&, const SizeKey&) = default;
};
struct SizeKeyHash {
  std::size_t operator()(const SizeKey& k) const noexcept;
};

struct ShadowKey {
  std::string code;
  std::size_t size = 0;
  friend bool operator==(const ShadowKey&, const ShadowKey&) = default;
};
struct ShadowKeyHash {
  std::size_t operator()(const ShadowKey& k) const noexcept;
};

// Where finished pictures become textures. `load` takes premultiplied RGBA8
// bytes (width x height x 4, rows top first), makes a texture with linear
// filtering, clamped edges and no mipmaps, and returns the id draw commands
// name it by. `release` is called once the last handle to it is gone; the
// store must keep it drawable for any frame still in flight.
struct TextureStore {
  std::function<ImTextureID(const std::string& name, uint32_t width, uint32_t height, std::vector<uint8_t> rgba)>
      load;
  std::function<void(ImTextureID)> release;
  // Identifies what the store writes into, so handing the same one over
  // every frame changes nothing.
  const void* owner = nullptr;
};

// An uploaded picture. Shared by the cache's maps and by whoever paints it
// this frame; the texture is released when the last holder lets go.
struct LoadedTexture {
  ImTextureID id = nullptr;
  Size2 size{};
  std::string name;
  std::function<void(ImTextureID)> release;

  LoadedTexture(ImTextureID i, Size2 s, std::string n, std::function<void(ImTextureID)> r)
      : id(i), size(s), name(std::move(n)), release(std::move(r)) {}
  LoadedTexture(const LoadedTexture&) = delete;
  LoadedTexture& operator=(const LoadedTexture&) = delete;
  ~LoadedTexture();
};
using TextureHandle = std::shared_ptr<const LoadedTexture>;

// The shadow map side of a key.
std::size_t shadow_size(const Key& key);
// Straight-alpha RGBA8 to premultiplied, in place (rounded to nearest).
void premultiply(std::vector<uint8_t>& rgba);
// "air3d-{code}-{yaw step}-{serial}".
std::string texture_name(std::string_view code, int32_t yaw_step, uint64_t serial);

// The renderer a cache drives. Besides these types, R gives:
//   const Spec* spec(std::string_view code);         nullptr: unknown type
//   Mesh mesh(const Spec&);
//   ShadowBuild shadow_start(const Mesh&, V3 light, std::size_t size);
//   bool shadow_step(ShadowBuild&, const Mesh&, Clock::time_point deadline);
//                                                    at least one piece; true: complete
//   Shadow shadow_finish(ShadowBuild&&);
//   std::optional<Livery> livery(const Brand&, tk::Context&);  none: try next frame
//   Job job(const Mesh&, const Spec&, const PictureView&, std::size_t w, std::size_t h, bool hq);
//   bool step(Job&, const Spec&, const Mesh&, const Shadow&, const Livery&, Clock::time_point deadline);
//   std::vector<uint8_t> finish(Job&&);              straight RGBA8 of w x h
//   Clock::time_point now();
template <typename R>
struct BasicCache {
  using Spec = typename R::Spec;
  using Mesh = typename R::Mesh;
  using Shadow = typename R::Shadow;
  using ShadowBuild = typename R::ShadowBuild;
  using Livery = typename R::Livery;
  using Job = typename R::Job;

  struct Queued {
    Key key;
    Req req;
    uint64_t stamp = 0;  // frame in which it was last asked for
  };
  struct Current {
    Key key;
    Req req;
    Job job;
  };
  struct Picture {
    TextureHandle texture;
    uint64_t stamp = 0;  // last frame in which it was used or finished
  };
  struct Prepared {
    Livery livery;
    uint64_t stamp = 0;  // last frame in which it was used
  };
  // A shadow map too big for one frame's budget, built over several pumps.
  struct PendingShadow {
    ShadowKey key;
    ShadowBuild build;
  };
  // A picture rendering on its own thread: its finished bytes (premultiplied)
  // or none when it stopped to let a preview cut in. Told to stop and waited
  // for when it goes, so what it reads outlives it.
  struct Flight {
    Key key;
    Req req;
    std::shared_ptr<std::atomic<bool>> stop;
    std::future<std::optional<std::vector<uint8_t>>> result;
    Flight(Key k, Req r, std::shared_ptr<std::atomic<bool>> s, std::future<std::optional<std::vector<uint8_t>>> f)
        : key(std::move(k)), req(std::move(r)), stop(std::move(s)), result(std::move(f)) {}
    Flight(Flight&&) = default;
    Flight& operator=(Flight&& o) noexcept {
      halt();
      key = std::move(o.key);
      req = std::move(o.req);
      stop = std::move(o.stop);
      result = std::move(o.result);  // waits for the old one
      return *this;
    }
    ~Flight() { halt(); }
    void halt() {
      if (stop) stop->store(true, std::memory_order_relaxed);
    }
  };

  std::vector<Queued> queue;  // oldest first
  std::optional<Current> current;
  std::unordered_map<Key, Picture, KeyHash> textures;
  std::unordered_map<std::string, Mesh> meshes;  // never evicted
  std::unordered_map<ShadowKey, Shadow, ShadowKeyHash> shadows;
  std::optional<PendingShadow> pending_shadow;  // at most one map in the making
  std::unordered_map<Brand, Prepared> liveries;
  std::unordered_map<SizeKey, TextureHandle, SizeKeyHash> last;
  uint64_t frame = 0;  // completed pumps
  uint64_t idle_pumps = 0;  // pumps in a row with nothing to render
  uint64_t texture_serial = 0;
  double budget_ms = BUDGET_MS;
  R renderer{};
  TextureStore store;  // without a loader the pump renders nothing
  // Render off the frame (the window's way): the pump starts each picture on
  // a thread of its own and takes it when done. On a loaded machine a step
  // in the frame could hold it for tens of milliseconds while a shading
  // worker waited for a processor. The pictures are the same either way.
  bool background = false;
  // The picture on its thread. Last: it is stopped and joined first, before
  // the mesh, map and livery it reads go.
  std::optional<Flight> flight;

  // The finished picture of the ask's key, or null; then the ask has been
  // queued, or was waiting or rendering already.
  TextureHandle image(Req req);
  // image(), and failing that the last picture of the type at that size.
  TextureHandle image_or_last(Req req);
  // One frame's rendering step; called once per frame after all screens drew.
  void pump(tk::Context& ctx);
  // Forgets waiting asks not repeated within STALE_FRAMES frames.
  void drop_stale();

  const Mesh& mesh_for(const std::string& code, const Spec& spec);
  // The map of the type at that size, building it within the deadline; null
  // while it is unfinished (the build keeps its progress for the next pump).
  const Shadow* shadow_for(const std::string& code, const Mesh& mesh, std::size_t size,
                           Clock::time_point deadline);
  // Null while the livery cannot be made yet.
  const Livery* livery_for(const Brand& brand, tk::Context& ctx);
  void keep_picture(const Key& key, std::vector<uint8_t> rgba);
  // keep_picture for bytes already sized and premultiplied (prepared()).
  void load_picture(const Key& key, std::vector<uint8_t> rgba);
  // A finished picture's bytes sized to the key (missing pixels clear) and premultiplied.
  static std::vector<uint8_t> prepared(const Key& key, std::vector<uint8_t> rgba);
  // Starts the job on its own thread; false when no thread could be started.
  bool launch(Current& cur, const Spec& spec, const Mesh& mesh, const Shadow& shadow, const Livery& livery);
  // Takes the flight's picture once it is done: true when it was (kept, or
  // queued again when it stopped for a preview); false while it renders.
  // A failure on its thread comes out here.
  bool land(bool& finished);
  void trim_textures();
  void trim_liveries();
};

// ---------------------------------------------------------------------------
// The cache's rules, for any renderer.

template <typename R>
TextureHandle BasicCache<R>::image(Req req) {
  if (renderer.spec(req.code) == nullptr) return nullptr;
  Key k = Key::of(req);
  if (const auto it = textures.find(k); it != textures.end()) {
    it->second.stamp = frame;
    last.insert_or_assign(SizeKey{k.code, k.size}, it->second.texture);
    return it->second.texture;
  }
  for (Queued& q : queue) {
    if (q.key == k) {
      q.stamp = frame;
      return nullptr;
    }
  }
  if (current && current->key == k) return nullptr;
  if (flight && flight->key == k) return nullptr;
  // A newer ask for the type at this size replaces an older waiting one.
  std::erase_if(queue, [&](const Queued& q) { return q.key.code == k.code && q.key.size == k.size; });
  queue.push_back(Queued{std::move(k), std::move(req), frame});
  return nullptr;
}

template <typename R>
TextureHandle BasicCache<R>::image_or_last(Req req) {
  const Key k = Key::of(req);
  if (TextureHandle t = image(std::move(req))) return t;
  const auto it = last.find(SizeKey{k.code, k.size});
  if (it == last.end()) return nullptr;
  // The stand-in is shown this frame: its picture counts as used, so the
  // trim neither frees it under the frame nor leaves the next frame without it.
  for (auto& [key, picture] : textures) {
    if (picture.texture == it->second) {
      picture.stamp = frame;
      break;
    }
  }
  return it->second;
}

template <typename R>
void BasicCache<R>::drop_stale() {
  std::erase_if(queue, [&](const Queued& q) { return engine::num::sub_sat(frame, q.stamp) > STALE_FRAMES; });
}

template <typename R>
const typename R::Mesh& BasicCache<R>::mesh_for(const std::string& code, const Spec& spec) {
  auto it = meshes.find(code);
  if (it == meshes.end()) it = meshes.emplace(code, renderer.mesh(spec)).first;
  return it->second;
}

template <typename R>
const typename R::Shadow* BasicCache<R>::shadow_for(const std::string& code, const Mesh& mesh, std::size_t size,
                                                    Clock::time_point deadline) {
  ShadowKey key{code, size};
  if (const auto it = shadows.find(key); it != shadows.end()) return &it->second;
  if (!pending_shadow || !(pending_shadow->key == key)) {
    // A map half made for a job that gave way is dropped: one build at a time.
    pending_shadow.reset();
    if (shadows.size() >= MAX_SHADOWS) shadows.clear();
    pending_shadow.emplace(PendingShadow{key, renderer.shadow_start(mesh, raster::LIGHT_DIR, size)});
  }
  if (!renderer.shadow_step(pending_shadow->build, mesh, deadline)) return nullptr;
  Shadow made = renderer.shadow_finish(std::move(pending_shadow->build));
  pending_shadow.reset();
  return &shadows.emplace(std::move(key), std::move(made)).first->second;
}

template <typename R>
const typename R::Livery* BasicCache<R>::livery_for(const Brand& brand, tk::Context& ctx) {
  auto it = liveries.find(brand);
  if (it == liveries.end()) {
    std::optional<Livery> made = renderer.livery(brand, ctx);
    if (!made) return nullptr;
    it = liveries.emplace(brand, Prepared{std::move(*made), frame}).first;
  }
  it->second.stamp = frame;
  return &it->second.livery;
}

template <typename R>
std::vector<uint8_t> BasicCache<R>::prepared(const Key& key, std::vector<uint8_t> rgba) {
  rgba.resize(std::size_t(key.size[0]) * std::size_t(key.size[1]) * 4, 0);
  premultiply(rgba);
  return rgba;
}

template <typename R>
void BasicCache<R>::keep_picture(const Key& key, std::vector<uint8_t> rgba) {
  load_picture(key, prepared(key, std::move(rgba)));
}

template <typename R>
void BasicCache<R>::load_picture(const Key& key, std::vector<uint8_t> rgba) {
  const uint32_t w = key.size[0], h = key.size[1];
  std::string name = texture_name(key.code, key.yaw_step, texture_serial);
  const ImTextureID id = store.load(name, w, h, std::move(rgba));
  texture_serial++;
  auto handle = std::make_shared<const LoadedTexture>(id, key.size, std::move(name), store.release);
  last.insert_or_assign(SizeKey{key.code, key.size}, handle);
  textures.insert_or_assign(key, Picture{std::move(handle), frame});
}

template <typename R>
void BasicCache<R>::trim_textures() {
  while (textures.size() > MAX_TEXTURES) {
    auto victim = textures.end();
    for (auto it = textures.begin(); it != textures.end(); ++it) {
      if (it->second.stamp >= frame) continue;  // used or finished this frame
      if (victim == textures.end() || it->second.stamp < victim->second.stamp) victim = it;
    }
    if (victim == textures.end()) return;
    const LoadedTexture* gone = victim->second.texture.get();
    // `last` must let go too, or the texture would never be freed.
    std::erase_if(last, [&](const auto& entry) { return entry.second.get() == gone; });
    textures.erase(victim);
  }
}

template <typename R>
void BasicCache<R>::trim_liveries() {
  while (liveries.size() > MAX_LIVERIES) {
    auto victim = liveries.begin();
    for (auto it = liveries.begin(); it != liveries.end(); ++it)
      if (it->second.stamp < victim->second.stamp) victim = it;
    liveries.erase(victim);
  }
}

template <typename R>
bool BasicCache<R>::launch(Current& cur, const Spec& spec, const Mesh& mesh, const Shadow& shadow,
                           const Livery& livery) {
  auto stop = std::make_shared<std::atomic<bool>>(false);
  const R* r = &renderer;
  // The job moves to the thread only once it has started; until then it stays here.
  auto job = std::make_shared<Job>(std::move(cur.job));
  auto work = [r, stop, job, key = cur.key, &spec, &mesh, &shadow, &livery]() -> std::optional<std::vector<uint8_t>> {
    const auto piece =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(FLIGHT_PIECE_MS));
    // The pixels never depend on where a job is cut.
    while (!r->step(*job, spec, mesh, shadow, livery, r->now() + piece))
      if (stop->load(std::memory_order_relaxed)) return std::nullopt;
    return prepared(key, r->finish(std::move(*job)));
  };
  try {
    std::future<std::optional<std::vector<uint8_t>>> result = std::async(std::launch::async, std::move(work));
    flight.emplace(std::move(cur.key), std::move(cur.req), std::move(stop), std::move(result));
    return true;
  } catch (const std::system_error&) {
    cur.job = std::move(*job);
    return false;
  }
}

template <typename R>
bool BasicCache<R>::land(bool& finished) {
  // A preview cuts in ahead of a full-quality picture, as in the frame.
  if (flight->req.hq && std::any_of(queue.begin(), queue.end(), [](const Queued& q) { return !q.req.hq; }))
    flight->stop->store(true, std::memory_order_relaxed);
  if (flight->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  Flight done = std::move(*flight);
  flight.reset();
  std::optional<std::vector<uint8_t>> rgba = done.result.get();
  if (rgba) {
    load_picture(done.key, std::move(*rgba));
    finished = true;
  } else {
    queue.push_back(Queued{std::move(done.key), std::move(done.req), frame});  // its progress is lost
  }
  return true;
}

template <typename R>
void BasicCache<R>::pump(tk::Context& ctx) {
  drop_stale();
  const bool had_work = !queue.empty() || current || flight;
  // Nowhere to put pictures (no window yet): keep the asks, render nothing.
  if (!store.load) {
    frame++;
    return;
  }
  const double budget = engine::num::clamp(engine::num::finite_or(budget_ms, 0.0), 0.0, 60'000.0);
  const Clock::time_point deadline =
      renderer.now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(budget));

  bool finished = false;
  // While a picture renders on its thread nothing else starts.
  const bool flying = flight && !land(finished);
  while (!flying) {
    // Previews first: a full-quality job gives way, losing its progress.
    if (current && current->req.hq &&
        std::any_of(queue.begin(), queue.end(), [](const Queued& q) { return !q.req.hq; })) {
      queue.push_back(Queued{std::move(current->key), std::move(current->req), frame});
      current.reset();
    }

    if (current) {
      Current cur = std::move(*current);
      current.reset();
      if (const Spec* spec = renderer.spec(cur.req.code)) {
        const Mesh& mesh = mesh_for(cur.key.code, *spec);
        // A new map is built in budgeted pieces; until it is whole the job
        // waits, keeping its progress, and the map keeps its own. When its
        // last piece took the frame past the deadline, that piece was this
        // frame's one step beyond it: the job's step waits for the next.
        const bool had_shadow = shadows.contains(ShadowKey{cur.key.code, shadow_size(cur.key)});
        const Shadow* shadow = shadow_for(cur.key.code, mesh, shadow_size(cur.key), deadline);
        if (shadow == nullptr || (!had_shadow && renderer.now() > deadline)) {
          current = std::move(cur);
          break;
        }
        const Livery* livery = livery_for(cur.req.brand, ctx);
        if (livery == nullptr) {
          current = std::move(cur);  // its text is laid out next frame
          break;
        }
        if (background) {
          if (launch(cur, *spec, mesh, *shadow, *livery)) break;
          background = false;  // no thread to be had: rendered here from now on
        }
        if (!renderer.step(cur.job, *spec, mesh, *shadow, *livery, deadline)) {
          current = std::move(cur);
          break;
        }
        keep_picture(cur.key, renderer.finish(std::move(cur.job)));
        finished = true;
      }
      if (renderer.now() < deadline) continue;
      break;
    }

    if (queue.empty()) break;
    auto pick = std::find_if(queue.begin(), queue.end(), [](const Queued& q) { return !q.req.hq; });
    if (pick == queue.end()) pick = queue.begin();
    Queued next = std::move(*pick);
    queue.erase(pick);
    const Spec* spec = renderer.spec(next.req.code);
    if (spec == nullptr) continue;
    const Mesh& mesh = mesh_for(next.key.code, *spec);
    Job job = renderer.job(mesh, *spec, next.req.view, next.key.size[0], next.key.size[1], next.req.hq);
    current.emplace(Current{std::move(next.key), std::move(next.req), std::move(job)});
  }

  trim_textures();
  trim_liveries();
  // Work left needs more pumps; a picture just finished needs one more frame
  // to be painted at all when nothing else moves on screen.
  if (!queue.empty() || current || finished) {
    tk::request_repaint(ctx);
  } else if (flight) {
    // Nothing to do here until it lands: a look every piece or so.
    tk::request_repaint_after(ctx, FLIGHT_PIECE_MS / 1000.0);
  }
  // Jobs keep their sample memory for the next one (fresh pages are slow to
  // touch); once no picture has been asked for a while it goes back.
  if (had_work || !queue.empty() || current || flight) {
    idle_pumps = 0;
  } else if (++idle_pumps == IDLE_PUMPS_BEFORE_RELEASE) {
    if constexpr (requires { renderer.release_spare(); }) renderer.release_spare();
  }
  frame++;
}

// ---------------------------------------------------------------------------
// The real renderer and the process's cache.

struct Renderer {
  using Spec = spec::Spec;
  using Mesh = mesh::Mesh;
  using Shadow = raster::ShadowMap;
  using Livery = OwnedLivery;
  using Job = air3d::Job;
  using ShadowBuild = raster::ShadowBuild;

  const Spec* spec(std::string_view code) const;
  Mesh mesh(const Spec& s) const;
  // The whole map at once (the review sheet's way).
  Shadow shadow(const Mesh& m, V3 light, std::size_t size) const;
  ShadowBuild shadow_start(const Mesh& m, V3 light, std::size_t size) const;
  bool shadow_step(ShadowBuild& build, const Mesh& m, Clock::time_point deadline) const;
  Shadow shadow_finish(ShadowBuild&& build) const;
  // None while the livery's font size is not baked yet in a frame; the
  // toolkit bakes it before the next one.
  std::optional<Livery> livery(const Brand& brand, tk::Context& ctx) const;
  Job job(const Mesh& m, const Spec& s, const PictureView& view, std::size_t w, std::size_t h, bool hq) const;
  bool step(Job& job, const Spec& s, const Mesh& m, const Shadow& shadow, const Livery& livery,
            Clock::time_point deadline) const;
  std::vector<uint8_t> finish(Job&& job) const;
  Clock::time_point now() const { return Clock::now(); }
  void release_spare() const { sample_memory::release_spare(); }
};

using Cache = BasicCache<Renderer>;
extern template struct BasicCache<Renderer>;

// The cache of one GUI context behind its lock. A holder that fails while
// holding it marks it broken; from then on nobody uses the cache.
struct SharedCache {
  std::mutex mutex;
  bool broken = false;
  Cache cache;
};

// The context's cache, made on first use; later calls give the same one.
std::shared_ptr<SharedCache> shared(tk::Context& ctx);

// Runs f on the locked cache. False (f not called) when the lock is broken.
// An exception from f breaks the lock and goes on to the caller.
template <typename F>
bool with_cache(SharedCache& s, F&& f) {
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.broken) return false;
  try {
    f(s.cache);
  } catch (...) {
    s.broken = true;
    throw;
  }
  return true;
}

// A fresh texture id, never handed out before in this process.
ImTextureID next_texture_id();
// A finished picture (straight RGBA rows) as a whole new texture: a fresh id
// and the update that fills it, for a store's loader to apply.
std::pair<ImTextureID, TextureUpdate> picture_texture(uint32_t width, uint32_t height, std::span<const uint8_t> rgba);
// Textures in the window's GL renderer (freed through its deferred free).
TextureStore gl_texture_store(tk::GlRenderer& renderer);
// Hands the context's cache its texture store. A store of the same owner as
// the current one changes nothing; a broken cache is left alone. Another
// owner cannot draw the old one's textures: the finished pictures are let go
// (into the store that made them) and asked for again.
void set_texture_store(tk::Context& ctx, TextureStore store);
// set_texture_store with the window's renderer; cheap when already set.
// With `background` the pictures render off the frame (see BasicCache).
void use_gl_renderer(tk::Context& ctx, tk::GlRenderer& renderer, bool background = true);

}  // namespace ui::air3d::cache

namespace ui {

// The shell's once-per-frame pump of the context's picture cache. Skipped
// for good once the cache lock is broken; a failure inside the pump breaks
// it (and is reported on standard error) rather than ending the program.
void pump_air3d(tk::Context& ctx);

}  // namespace ui
