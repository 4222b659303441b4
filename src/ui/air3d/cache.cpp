#include "ui/air3d/cache.hpp"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>

#include <fmt/format.h>

#include "ui/tk/image.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/fonts.hpp"
#include "ui/tk/gl_renderer.hpp"
#include "ui/tk/memory.hpp"

namespace ui::air3d::cache {

namespace {

std::size_t mix(std::size_t h, std::size_t v) { return h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2)); }

tk::FontId livery_font() { return tk::FontId{LIVERY_TEXT_SIZE, theme::bold()}; }

}  // namespace

// ---------------------------------------------------------------------------
// Keys.

uint32_t key_side(uint32_t n) {
  // The largest multiple of 8 that fits stands in for sides past it.
  constexpr uint32_t TOP = std::numeric_limits<uint32_t>::max() & ~uint32_t(7);
  if (n > TOP) return TOP;
  const uint32_t blocks = (n + 7) / 8;
  return std::max<uint32_t>(blocks, 1) * 8;
}

int32_t yaw_step(float yaw) {
  float y = std::fmod(yaw, 360.0f);
  if (y < 0.0f) y += 360.0f;
  const int32_t step = engine::num::round_i32(double(y * 0.5f));
  // y just under 360 rounds to 180, which is step 0 again.
  return ((step % 180) + 180) % 180;
}

int32_t pitch_step(float pitch) { return engine::num::round_i32(double(pitch * 0.5f)); }

Key Key::of(const Req& req) {
  Key k;
  k.brand = req.brand;
  k.code = req.code;
  k.size = {key_side(req.size[0]), key_side(req.size[1])};
  k.yaw_step = cache::yaw_step(req.view.yaw);
  k.pitch_step = cache::pitch_step(req.view.pitch);
  k.perspective = req.view.perspective;
  k.hq = req.hq;
  return k;
}

std::size_t KeyHash::operator()(const Key& k) const noexcept {
  std::size_t h = std::hash<Brand>{}(k.brand);
  h = mix(h, std::hash<std::string>{}(k.code));
  h = mix(h, (std::size_t(k.size[0]) << 32) | k.size[1]);
  h = mix(h, (std::size_t(uint32_t(k.yaw_step)) << 32) | uint32_t(k.pitch_step));
  return mix(h, std::size_t(k.perspective) << 1 | std::size_t(k.hq));
}

std::size_t SizeKeyHash::operator()(const SizeKey& k) const noexcept {
  return mix(std::hash<std::string>{}(k.code), (std::size_t(k.size[0]) << 32) | k.size[1]);
}

std::size_t ShadowKeyHash::operator()(const ShadowKey& k) const noexcept {
  return mix(std::hash<std::string>{}(k.code), k.size);
}

// ---------------------------------------------------------------------------
// Pictures.

LoadedTexture::~LoadedTexture() {
  if (release) release(id);
}

std::size_t shadow_size(const Key& key) {
  const uint64_t side = uint64_t(std::max(key.size[0], key.size[1])) * (key.hq ? 2u : 1u);
  if (side < 2 || side <= MIN_SHADOW) return MIN_SHADOW;
  if (side >= MAX_SHADOW) return MAX_SHADOW;
  std::size_t p = MIN_SHADOW;
  while (p < side) p <<= 1;
  return p;
}

void premultiply(std::vector<uint8_t>& rgba) {
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const uint32_t a = rgba[i + 3];
    // c * a / 255 never lies exactly halfway, so adding 127 rounds to nearest.
    for (std::size_t k = 0; k < 3; ++k) rgba[i + k] = uint8_t((uint32_t(rgba[i + k]) * a + 127) / 255);
  }
}

std::string texture_name(std::string_view code, int32_t yaw_step, uint64_t serial) {
  return fmt::format("air3d-{}-{}-{}", code, yaw_step, serial);
}

// ---------------------------------------------------------------------------
// The real renderer.

const spec::Spec* Renderer::spec(std::string_view code) const { return spec::spec(code); }

mesh::Mesh Renderer::mesh(const Spec& s) const { return mesh::build(s); }

raster::ShadowMap Renderer::shadow(const Mesh& m, V3 light, std::size_t size) const {
  return raster::ShadowMap(m, light, size);
}

raster::ShadowBuild Renderer::shadow_start(const Mesh& m, V3 light, std::size_t size) const {
  return raster::ShadowBuild(m, light, size);
}

bool Renderer::shadow_step(ShadowBuild& build, const Mesh& m, Clock::time_point deadline) const {
  return build.step(m, deadline);
}

raster::ShadowMap Renderer::shadow_finish(ShadowBuild&& build) const { return std::move(build).finish(); }

std::optional<OwnedLivery> Renderer::livery(const Brand& brand, tk::Context& ctx) const {
  // Inside a frame a size not baked yet would be laid out with a scaled
  // stand-in, and the blurred masks would stay cached with the livery.
  // Asking for the font queues it for the bake before the next frame.
  if (ctx.in_frame && !tk::resolve_font(ctx, livery_font()).exact) return std::nullopt;
  return brand.livery(ctx);
}

Job Renderer::job(const Mesh& m, const Spec& s, const PictureView& view, std::size_t w, std::size_t h,
                  bool hq) const {
  return Job(m.positions, s.length, view, w, h, hq);
}

bool Renderer::step(Job& job, const Spec& s, const Mesh& m, const Shadow& shadow, const Livery& livery,
                    Clock::time_point deadline) const {
  return job.step(s, m, shadow, livery.view(), deadline);
}

std::vector<uint8_t> Renderer::finish(Job&& job) const { return std::move(job).finish(); }

template struct BasicCache<Renderer>;

// ---------------------------------------------------------------------------
// The shared cache and its texture stores.

std::shared_ptr<SharedCache> shared(tk::Context& ctx) {
  const tk::Id id = tk::Id::make("ui::air3d::cache");
  return tk::temp_get_or_insert_with<std::shared_ptr<SharedCache>>(ctx, id, [&] {
    // Liveries are set in this size; baking it now spares the first
    // picture a frame's wait.
    tk::preload_font(ctx, livery_font());
    return std::make_shared<SharedCache>();
  });
}

ImTextureID next_texture_id() {
  // Far from the small ids the atlas and tests use.
  static std::atomic<uint64_t> next{0xA3D000000000ull};
  return reinterpret_cast<ImTextureID>(intptr_t(next.fetch_add(1, std::memory_order_relaxed)));
}

std::pair<ImTextureID, TextureUpdate> picture_texture(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
  const ImTextureID id = next_texture_id();
  return {id, TextureUpdate{id, ImageDelta{ColorImage::from_rgba(width, height, rgba), std::nullopt}}};
}

TextureStore gl_texture_store(tk::GlRenderer& renderer) {
  TextureStore store;
  tk::GlRenderer* r = &renderer;
  store.load = [r](const std::string&, uint32_t w, uint32_t h, std::vector<uint8_t> rgba) {
    const auto [id, update] = picture_texture(w, h, rgba);
    tk::apply_updates(*r, {&update, 1});
    return id;
  };
  // Deferred: the texture stays drawable for the frames still in flight.
  store.release = [r](ImTextureID id) { tk::free_texture(*r, id); };
  store.owner = r;
  return store;
}

void set_texture_store(tk::Context& ctx, TextureStore store) {
  const std::shared_ptr<SharedCache> s = shared(ctx);
  with_cache(*s, [&](Cache& c) {
    if (store.owner != nullptr && c.store.owner == store.owner && c.store.load) return;
    if (store.owner != c.store.owner) {
      c.textures.clear();
      c.last.clear();
    }
    c.store = std::move(store);
  });
}

void use_gl_renderer(tk::Context& ctx, tk::GlRenderer& renderer, bool background) {
  const std::shared_ptr<SharedCache> s = shared(ctx);
  bool same = false;
  with_cache(*s, [&](Cache& c) {
    same = c.store.owner == &renderer && c.store.load;
    c.background = background;
  });
  if (!same) set_texture_store(ctx, gl_texture_store(renderer));
}

}  // namespace ui::air3d::cache

namespace ui {

void pump_air3d(tk::Context& ctx) {
  const std::shared_ptr<air3d::cache::SharedCache> s = air3d::cache::shared(ctx);
  try {
    air3d::cache::with_cache(*s, [&](air3d::cache::Cache& c) { c.pump(ctx); });
  } catch (const std::exception& e) {
    // The lock is broken now: the screens fall back to the flat drawings.
    std::fputs(fmt::format("aircraft pictures stopped: {}\n", e.what()).c_str(), stderr);
  } catch (...) {
    std::fputs("aircraft pictures stopped\n", stderr);
  }
}

}  // namespace ui
