#include "ui/tk/damage.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TW_DAMAGE_SSE 1
#else
#define TW_DAMAGE_SSE 0
#endif

namespace ui::tk {

bool DrawnTarget::operator==(const DrawnTarget& o) const {
  return pos.x == o.pos.x && pos.y == o.pos.y && scale.x == o.scale.x && scale.y == o.scale.y &&
         fb_width == o.fb_width && fb_height == o.fb_height;
}

namespace {

// A 64-bit hash of words: xxHash64's round and avalanche. A wrong match would
// leave old pixels on the screen, so the hash mixes every bit of every word.
constexpr uint64_t P1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t P2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t P3 = 0x165667B19E3779F9ull;
constexpr uint64_t P4 = 0x85EBCA77C2B2AE63ull;

// xxHash64's four accumulators, a word each from every 32 bytes: a long run
// of vertices costs a round a word, not a round and a merge.
struct Stripes {
  uint64_t v[4] = {P1 + P2, P2, 0, 0 - P1};
  uint64_t count = 0;
  static uint64_t round(uint64_t acc, uint64_t w) { return std::rotl(acc + w * P2, 31) * P1; }
  void add(const unsigned char* p) {
    uint64_t w[4];
    std::memcpy(w, p, sizeof w);
    add(w[0], w[1], w[2], w[3]);
  }
  void add(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
    v[0] = round(v[0], a);
    v[1] = round(v[1], b);
    v[2] = round(v[2], c);
    v[3] = round(v[3], d);
    ++count;
  }
};

struct Hasher {
  uint64_t h = P3;
  void word(uint64_t w) {
    w *= P2;
    w = std::rotl(w, 31) * P1;
    h ^= w;
    h = std::rotl(h, 27) * P1 + P4;
  }
  // Each accumulator merged as a word of its own, after how many stripes they took.
  void stripes(const Stripes& s) {
    word(s.count);
    for (const uint64_t v : s.v) word(v);
  }
  void bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    if (n >= 32) {
      Stripes s;
      for (; n >= 32; n -= 32, p += 32) s.add(p);
      stripes(s);
    }
    for (; n >= 8; n -= 8, p += 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      word(w);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p, n);
    word(tail ^ (uint64_t(n) << 56));
  }
  template <typename T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
  uint64_t done() const {
    uint64_t x = h;
    x ^= x >> 33;
    x *= P2;
    x ^= x >> 29;
    x *= P3;
    x ^= x >> 32;
    return x;
  }
};

// A clip rectangle (points) as pixels of the target, rows from the top.
PixelBox clip_pixels(const ImVec4& clip, const DrawnTarget& t) {
  const double x0 = std::floor(std::fmax(0.0, (double(clip.x) - t.pos.x) * t.scale.x));
  const double y0 = std::floor(std::fmax(0.0, (double(clip.y) - t.pos.y) * t.scale.y));
  const double x1 = std::ceil(std::fmin(double(t.fb_width), (double(clip.z) - t.pos.x) * t.scale.x));
  const double y1 = std::ceil(std::fmin(double(t.fb_height), (double(clip.w) - t.pos.y) * t.scale.y));
  if (!(x1 > x0) || !(y1 > y0)) return {};
  return {int(x0), int(y0), int(x1), int(y1)};
}

// The pixels of a box of points (x0, y0)-(x1, y1), within `clip`. A pixel is
// drawn when its centre lies in a triangle; one more around covers the
// driver's snapping of vertices to its grid.
PixelBox pixels_around(float x0, float y0, float x1, float y1, const PixelBox& clip, const DrawnTarget& t) {
  const double px0 = std::floor((double(x0) - t.pos.x) * t.scale.x) - 1.0;
  const double py0 = std::floor((double(y0) - t.pos.y) * t.scale.y) - 1.0;
  const double px1 = std::ceil((double(x1) - t.pos.x) * t.scale.x) + 1.0;
  const double py1 = std::ceil((double(y1) - t.pos.y) * t.scale.y) + 1.0;
  PixelBox b;
  b.x0 = int(std::clamp(px0, double(clip.x0), double(clip.x1)));
  b.y0 = int(std::clamp(py0, double(clip.y0), double(clip.y1)));
  b.x1 = int(std::clamp(px1, double(clip.x0), double(clip.x1)));
  b.y1 = int(std::clamp(py1, double(clip.y0), double(clip.y1)));
  return b.empty() ? PixelBox{} : b;
}

}  // namespace

void index_extremes(const ImDrawIdx* idx, unsigned n, unsigned& lo, unsigned& hi) {
  unsigned i = 0;
  lo = std::numeric_limits<unsigned>::max();
  hi = 0;
#if TW_DAMAGE_SSE
  if constexpr (sizeof(ImDrawIdx) == 2) {
    if (n >= 8) {
      // Eight indices a step: unsigned halves compared as signed ones, their
      // top bits flipped, the lanes folded into the first at the end.
      const __m128i flip = _mm_set1_epi16(int16_t(0x8000));
      const auto at = [&](unsigned k) {
        return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(idx + k)), flip);
      };
      __m128i vlo = at(0), vhi = vlo;
      for (i = 8; i + 8 <= n; i += 8) {
        const __m128i v = at(i);
        vlo = _mm_min_epi16(vlo, v);
        vhi = _mm_max_epi16(vhi, v);
      }
      vlo = _mm_min_epi16(vlo, _mm_srli_si128(vlo, 8));
      vhi = _mm_max_epi16(vhi, _mm_srli_si128(vhi, 8));
      vlo = _mm_min_epi16(vlo, _mm_srli_si128(vlo, 4));
      vhi = _mm_max_epi16(vhi, _mm_srli_si128(vhi, 4));
      vlo = _mm_min_epi16(vlo, _mm_srli_si128(vlo, 2));
      vhi = _mm_max_epi16(vhi, _mm_srli_si128(vhi, 2));
      lo = unsigned(_mm_cvtsi128_si32(vlo) & 0xFFFF) ^ 0x8000u;
      hi = unsigned(_mm_cvtsi128_si32(vhi) & 0xFFFF) ^ 0x8000u;
    }
  } else
#endif
  {
#if defined(__GNUC__) && !defined(__clang__)
    // Sixteen bytes of indices a step (GCC's vectors; other compilers take them one by one).
    using Lanes = ImDrawIdx __attribute__((vector_size(16)));
    constexpr unsigned PER = 16 / sizeof(ImDrawIdx);
    if (n >= PER) {
      Lanes vlo, vhi;
      std::memcpy(&vlo, idx, sizeof vlo);
      vhi = vlo;
      for (i = PER; i + PER <= n; i += PER) {
        Lanes v;
        std::memcpy(&v, idx + i, sizeof v);
        vlo = v < vlo ? v : vlo;
        vhi = v > vhi ? v : vhi;
      }
      for (unsigned k = 0; k < PER; ++k) {
        lo = std::min<unsigned>(lo, vlo[k]);
        hi = std::max<unsigned>(hi, vhi[k]);
      }
    }
#endif
  }
  for (; i < n; ++i) {
    lo = std::min<unsigned>(lo, idx[i]);
    hi = std::max<unsigned>(hi, idx[i]);
  }
}

bool blend_switch(ImDrawCallback callback) { return callback == DRAW_BLEND_OFF || callback == DRAW_BLEND_ON; }

uint64_t command_hash(const ImDrawList& list, const ImDrawCmd& cmd, uint64_t texture_generation, bool blend) {
  Hasher h;
  h.value(cmd.ClipRect);
  h.value(cmd.TextureId);
  h.word(texture_generation);
  h.value(cmd.UserCallback);
  h.value(cmd.UserCallbackData);
  h.word(uint64_t(cmd.ElemCount) << 1 | uint64_t(blend));
  if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) return h.done();
  const unsigned first = cmd.IdxOffset, end = first + cmd.ElemCount;
  if (end > unsigned(list.IdxBuffer.Size)) return h.done() ^ P4;  // drawn as nothing; never matched with a whole one
  const ImDrawIdx* idx = list.IdxBuffer.Data;
  // A big command has tens of thousands of indices, hashed every frame: their
  // extremes a vector of them at a time, and whole words of them at once.
  unsigned lo = 0, hi = 0;
  index_extremes(idx + first, cmd.ElemCount, lo, hi);
  // The indices from the command's lowest vertex: the same triangles wherever
  // the list holds them. No index lies below `lo`, so subtracting it from
  // every lane of a word at once borrows from none.
  constexpr unsigned BITS = unsigned(sizeof(ImDrawIdx)) * 8, PER_WORD = 64 / BITS;
  constexpr uint64_t ONES = BITS == 16 ? 0x0001000100010001ull : 0x0000000100000001ull;
  const uint64_t lanes = uint64_t(lo) * ONES;
  Stripes s;
  unsigned i = first;
  for (; i + 4 * PER_WORD <= end; i += 4 * PER_WORD) {
    uint64_t w[4];
    std::memcpy(w, idx + i, sizeof w);
    s.add(w[0] - lanes, w[1] - lanes, w[2] - lanes, w[3] - lanes);
  }
  if (s.count != 0) h.stripes(s);
  for (; i + PER_WORD <= end; i += PER_WORD) {
    uint64_t w;
    std::memcpy(&w, idx + i, sizeof w);
    h.word(w - lanes);
  }
  uint64_t tail = 0;
  unsigned in_tail = 0;
  for (; i < end; ++i, ++in_tail) tail |= uint64_t(unsigned(idx[i]) - lo) << (BITS * in_tail % 64);
  h.word(tail ^ uint64_t(in_tail) << 62);
  const std::size_t v0 = std::size_t(cmd.VtxOffset) + lo, v1 = std::size_t(cmd.VtxOffset) + hi + 1;
  if (v1 > std::size_t(list.VtxBuffer.Size)) return h.done() ^ P2;
  if (hi - lo < cmd.ElemCount) {
    // Its vertices lie together (as a shape's do): all of them at once.
    h.bytes(list.VtxBuffer.Data + v0, (v1 - v0) * sizeof(ImDrawVert));
  } else {
    // Spread among other commands' (a background drawn after its content):
    // only its own, lest a change of theirs count as its own.
    for (unsigned i = first; i < end; ++i) h.value(list.VtxBuffer.Data[v0 - lo + idx[i]]);
  }
  return h.done();
}

PixelBox command_box(const ImDrawList& list, const ImDrawCmd& cmd, bool blend, const DrawnTarget& t) {
  if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) return {};
  const PixelBox clip = clip_pixels(cmd.ClipRect, t);
  if (clip.empty()) return {};
  const unsigned first = cmd.IdxOffset, end = first + cmd.ElemCount;
  if (end > unsigned(list.IdxBuffer.Size)) return {};
  float x0 = INF, y0 = INF, x1 = -INF, y1 = -INF;
  // A NaN coordinate fails every comparison and so is passed over: it has no pixels of its own.
  const auto take = [&](const ImDrawVert& p) {
    x0 = p.pos.x < x0 ? p.pos.x : x0;
    y0 = p.pos.y < y0 ? p.pos.y : y0;
    x1 = p.pos.x > x1 ? p.pos.x : x1;
    y1 = p.pos.y > y1 ? p.pos.y : y1;
  };
  const ImDrawIdx* idx = list.IdxBuffer.Data;
  const auto vtx_count = std::size_t(list.VtxBuffer.Size);
  const std::size_t avail = vtx_count > cmd.VtxOffset ? vtx_count - cmd.VtxOffset : 0;
  const ImDrawVert* vtx = list.VtxBuffer.Data + std::min<std::size_t>(cmd.VtxOffset, vtx_count);
  unsigned lo = 0, hi = 0;
  index_extremes(idx + first, cmd.ElemCount, lo, hi);
  // A command reaching past its list is drawn by nobody's rules: all of its clip.
  if (hi >= avail) return clip;
  if (hi - lo < cmd.ElemCount) {
    // Its vertices lie together (as a shape's do): their box, a pass over
    // them rather than three loads a triangle. It holds the few wholly
    // transparent triangles too; a box a little too big only draws more.
    uint32_t colours = 0;
    for (unsigned v = lo; v <= hi; ++v) {
      take(vtx[v]);
      colours |= vtx[v].col;
    }
    if (blend && colours == 0) return {};
  } else {
    for (unsigned i = first; i + 2 < end; i += 3) {
      const ImDrawVert& p = vtx[idx[i]];
      const ImDrawVert& q = vtx[idx[i + 1]];
      const ImDrawVert& r = vtx[idx[i + 2]];
      if (blend && (p.col | q.col | r.col) == 0) continue;
      take(p);
      take(q);
      take(r);
    }
  }
  if (!(x1 >= x0) || !(y1 >= y0)) return {};
  return pixels_around(x0, y0, x1, y1, clip, t);
}

namespace {

// Whether the driver takes the last run of a draw of `n` indices two
// triangles at a time (a full run's 1,023 indices never are).
bool last_run_paired(std::size_t n) {
  const std::size_t tail = n % DRIVER_RUN;
  return tail != 0 && tail % 6 == 0;
}

// Where the triangles the driver draws one at a time end among a command's
// `count` indices: before its last run where that run is taken in pairs.
unsigned driven_loose(unsigned count) { return last_run_paired(count) ? count - count % DRIVER_RUN : count; }

// A box of pixels in points, a pixel wider all round for the driver's snapping.
Rect snapped_points(const PixelBox& b, const DrawnTarget& t) {
  return Rect::from_xyxy(t.pos.x + float(b.x0 - 1) / t.scale.x, t.pos.y + float(b.y0 - 1) / t.scale.y,
                         t.pos.x + float(b.x1 + 1) / t.scale.x, t.pos.y + float(b.y1 + 1) / t.scale.y);
}

// A run of this many indices (32 triangles) is first measured as a whole.
constexpr unsigned SPAN_INDICES = 96;

// The box of the vertices from the lowest to the highest the `n` indices
// name, where that is cheaply had: false when one lies past the list, a
// coordinate is not a number, or the vertices between them are many. Every
// triangle of the indices lies within it. n > 0.
bool span_box(const ImDrawIdx* idx, unsigned n, const ImDrawVert* vtx, std::size_t vtx_count, Rect& box) {
  unsigned lo = 0, hi = 0;
  index_extremes(idx, n, lo, hi);
  if (hi >= vtx_count || hi - lo >= 2 * n) return false;
#if TW_DAMAGE_SSE
  // Two vertices a step, one in each half.
  const auto load = [&](unsigned u, unsigned v) {
    const __m128 low = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&vtx[u].pos));
    return _mm_loadh_pi(low, reinterpret_cast<const __m64*>(&vtx[v].pos));
  };
  __m128 mn = load(lo, hi), mx = mn, bad = _mm_cmpunord_ps(mn, mn);
  for (unsigned v = lo + 1; v < hi; v += 2) {
    const __m128 p = load(v, std::min(v + 1, hi));
    mn = _mm_min_ps(mn, p);
    mx = _mm_max_ps(mx, p);
    bad = _mm_or_ps(bad, _mm_cmpunord_ps(p, p));
  }
  if (_mm_movemask_ps(bad) != 0) return false;
  mn = _mm_min_ps(mn, _mm_movehl_ps(mn, mn));
  mx = _mm_max_ps(mx, _mm_movehl_ps(mx, mx));
  alignas(16) float a[4], b[4];
  _mm_store_ps(a, mn);
  _mm_store_ps(b, mx);
  box = Rect::from_xyxy(a[0], a[1], b[0], b[1]);
#else
  float x0 = vtx[lo].pos.x, y0 = vtx[lo].pos.y, x1 = x0, y1 = y0;
  for (unsigned v = lo; v <= hi; ++v) {
    const ImVec2 p = vtx[v].pos;
    if (std::isnan(p.x) || std::isnan(p.y)) return false;
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  box = Rect::from_xyxy(x0, y0, x1, y1);
#endif
  return true;
}

// Whether a box of points lies wholly to one side of another (as the
// triangles' own measure has it).
bool apart(const Rect& a, const Rect& b) {
  return a.max.x < b.min.x || a.min.x > b.max.x || a.max.y < b.min.y || a.min.y > b.max.y;
}

bool strictly_within(const Rect& a, const Rect& b) {
  return a.min.x > b.min.x && a.max.x < b.max.x && a.min.y > b.min.y && a.max.y < b.max.y;
}

// The vertices a command's indices name: from its vertex offset to the end of the list.
struct CmdVertices {
  const ImDrawVert* vtx = nullptr;
  std::size_t count = 0;
};

CmdVertices vertices_of(const ImDrawList& list, const ImDrawCmd& cmd) {
  const auto all = std::size_t(list.VtxBuffer.Size);
  const std::size_t offset = std::min<std::size_t>(cmd.VtxOffset, all);
  return {list.VtxBuffer.Data + offset, all - offset};
}

// Each triangle is measured once against up to this many boxes: a bit a box.
constexpr std::size_t AT_ONCE = 32;

// Boxes a command's triangles are measured against together: each snapped
// wider (snapped_points), the bits of those not empty, and `away`, where the
// caller knows no box lies.
struct BoxBatch {
  std::span<const Rect> wider;
  uint32_t wanted = 0;
  Rect away;
};

// A triangle that reaches a box: its first index and the bits of the boxes.
struct Hit {
  unsigned at;
  uint32_t boxes;
};

// Whether none of the SPAN_INDICES indices from `idx` makes a triangle that
// reaches a box: the vertices they name all lie within `away`, or apart from
// every box. Told from the box of those vertices, without measuring each.
bool run_reaches_nothing(const ImDrawIdx* idx, const CmdVertices& v, const BoxBatch& batch) {
  Rect span;
  if (!span_box(idx, SPAN_INDICES, v.vtx, v.count, span)) return false;
  if (strictly_within(span, batch.away)) return true;
  for (std::size_t k = 0; k < batch.wider.size(); ++k)
    if ((batch.wanted & (uint32_t(1) << k)) != 0 && !apart(span, batch.wider[k])) return false;
  return true;
}

// The boxes of the batch (their bits) that the triangle of vertices a, b and
// c may reach: all of them when a vertex lies past the list or a coordinate
// is not a number.
inline uint32_t boxes_reached(const CmdVertices& v, std::size_t a, std::size_t b, std::size_t c,
                              const BoxBatch& batch) {
  if (a >= v.count || b >= v.count || c >= v.count) return batch.wanted;
  const std::size_t m = batch.wider.size();
  uint32_t bits = 0;
#if TW_DAMAGE_SSE
  // x and y side by side: a triangle's box is two minima and two maxima.
  const auto xy = [](ImVec2 p) { return _mm_setr_ps(p.x, p.y, 0.0f, 0.0f); };
  const auto load = [](const ImDrawVert& d) {
    return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&d.pos));
  };
  const __m128 p = load(v.vtx[a]), q = load(v.vtx[b]), r = load(v.vtx[c]);
  // A NaN coordinate is beyond no edge (its box would say otherwise).
  if ((_mm_movemask_ps(_mm_or_ps(_mm_cmpunord_ps(p, q), _mm_cmpunord_ps(r, r))) & 3) != 0) return batch.wanted;
  const __m128 lo = _mm_min_ps(_mm_min_ps(p, q), r), hi = _mm_max_ps(_mm_max_ps(p, q), r);
  const __m128 within_away = _mm_and_ps(_mm_cmpgt_ps(lo, xy(batch.away.min)), _mm_cmplt_ps(hi, xy(batch.away.max)));
  if ((_mm_movemask_ps(within_away) & 3) == 3) return 0;
  for (std::size_t k = 0; k < m; ++k) {
    const Rect& w = batch.wider[k];
    const __m128 apart = _mm_or_ps(_mm_cmplt_ps(hi, xy(w.min)), _mm_cmpgt_ps(lo, xy(w.max)));
    if ((_mm_movemask_ps(apart) & 3) == 0) bits |= uint32_t(1) << k;
  }
#else
  const ImVec2 p = v.vtx[a].pos, q = v.vtx[b].pos, r = v.vtx[c].pos;
  // A NaN coordinate is beyond no edge (its box would say otherwise).
  if (std::isnan(p.x + q.x + r.x + p.y + q.y + r.y)) return batch.wanted;
  const float x0 = std::min(std::min(p.x, q.x), r.x), x1 = std::max(std::max(p.x, q.x), r.x);
  const float y0 = std::min(std::min(p.y, q.y), r.y), y1 = std::max(std::max(p.y, q.y), r.y);
  const Rect& away = batch.away;
  if (x0 > away.min.x && x1 < away.max.x && y0 > away.min.y && y1 < away.max.y) return 0;
  for (std::size_t k = 0; k < m; ++k) {
    const Rect& w = batch.wider[k];
    if (!(x1 < w.min.x || x0 > w.max.x || y1 < w.min.y || y0 > w.max.y)) bits |= uint32_t(1) << k;
  }
#endif
  return bits & batch.wanted;
}

// The triangles of the `count` indices from `idx` that may reach a box of
// the batch, in order.
void triangles_reaching(const ImDrawIdx* idx, unsigned count, const CmdVertices& v, const BoxBatch& batch,
                        std::vector<Hit>& hits) {
  hits.clear();
  for (unsigned i = 0; i < count; i += 3) {
    if (i % SPAN_INDICES == 0 && count - i >= SPAN_INDICES && run_reaches_nothing(idx + i, v, batch)) {
      i += SPAN_INDICES - 3;
      continue;
    }
    const uint32_t bits = boxes_reached(v, idx[i], idx[i + 1], idx[i + 2], batch);
    if (bits != 0) hits.push_back({i, bits});
  }
}

// Appends the indices of the box of bit `bit` to `out`, as indices_within
// does for one box: the loose triangles that reach it (padded where the
// driver would take their last run in pairs), then the command's indices
// from `loose_end` on whole where any of those reaches it.
BoxIndices write_box_indices(std::span<const Hit> hits, uint32_t bit, const ImDrawIdx* idx, unsigned count,
                             unsigned loose_end, std::vector<ImDrawIdx>& out) {
  std::size_t loose = 0;
  bool whole = false;
  for (const Hit& h : hits) {
    if ((h.boxes & bit) == 0) continue;
    if (h.at < loose_end) loose += 3;
    else whole = true;
  }
  // An empty triangle keeps the loose triangles' own last run from being taken in pairs.
  const bool pad = last_run_paired(loose);
  const std::size_t start = out.size();
  out.resize(start + loose + (pad ? 3 : 0) + (whole ? count - loose_end : 0));
  ImDrawIdx* w = out.data() + start;
  for (const Hit& h : hits) {
    if ((h.boxes & bit) == 0 || h.at >= loose_end) continue;
    w[0] = idx[h.at];
    w[1] = idx[h.at + 1];
    w[2] = idx[h.at + 2];
    w += 3;
  }
  if (pad) {
    w[0] = w[1] = w[2] = out[start];
    w += 3;
  }
  BoxIndices g;
  g.loose = uint32_t(loose + (pad ? 3 : 0));
  if (whole) {
    std::copy(idx + loose_end, idx + count, w);
    g.whole = count - loose_end;
  }
  return g;
}

}  // namespace

void indices_within_each(const ImDrawList& list, const ImDrawCmd& cmd, std::span<const PixelBox> boxes,
                         const DrawnTarget& t, std::vector<ImDrawIdx>& out, std::span<BoxIndices> got,
                         const Rect& away) {
  std::fill(got.begin(), got.end(), BoxIndices{});
  const std::size_t n = std::min(boxes.size(), got.size());
  const unsigned first = cmd.IdxOffset, count = cmd.ElemCount;
  if (cmd.UserCallback != nullptr || count == 0 || first + count > unsigned(list.IdxBuffer.Size)) return;
  const ImDrawIdx* idx = list.IdxBuffer.Data + first;
  if (count % 3 != 0) {
    // Not whole triangles: drawn as the whole command draws them.
    for (std::size_t k = 0; k < n; ++k) {
      if (boxes[k].empty()) continue;
      out.insert(out.end(), idx, idx + count);
      got[k].whole = count;
    }
    return;
  }
  const CmdVertices v = vertices_of(list, cmd);
  const unsigned loose_end = driven_loose(count);
  thread_local std::vector<Hit> hits;  // the triangles that reach a box, in order
  thread_local std::vector<Rect> wider;
  for (std::size_t from = 0; from < n; from += AT_ONCE) {
    const std::size_t m = std::min(AT_ONCE, n - from);
    wider.clear();
    uint32_t wanted = 0;
    for (std::size_t k = 0; k < m; ++k) {
      const PixelBox& b = boxes[from + k];
      if (!b.empty()) wanted |= uint32_t(1) << k;
      wider.push_back(snapped_points(b, t));
    }
    if (wanted == 0) continue;
    triangles_reaching(idx, count, v, {wider, wanted, away}, hits);
    for (std::size_t k = 0; k < m; ++k)
      if ((wanted & (uint32_t(1) << k)) != 0)
        got[from + k] = write_box_indices(hits, uint32_t(1) << k, idx, count, loose_end, out);
  }
}

BoxIndices indices_within(const ImDrawList& list, const ImDrawCmd& cmd, const PixelBox& box, const DrawnTarget& t,
                          std::vector<ImDrawIdx>& out) {
  BoxIndices got;
  const unsigned first = cmd.IdxOffset, count = cmd.ElemCount;
  if (cmd.UserCallback != nullptr || count == 0 || box.empty() || first + count > unsigned(list.IdxBuffer.Size))
    return got;
  const ImDrawIdx* idx = list.IdxBuffer.Data + first;
  if (count % 3 != 0) {
    // Not whole triangles: drawn as the whole command draws them.
    out.insert(out.end(), idx, idx + count);
    got.whole = count;
    return got;
  }
  const Rect wider = snapped_points(box, t);
  const CmdVertices v = vertices_of(list, cmd);
  // Whether the triangle from `i` may reach the box (one with a vertex past
  // the list, or a NaN coordinate, may).
  const auto reaches = [&](unsigned i) {
    const std::size_t a = idx[i], b = idx[i + 1], c = idx[i + 2];
    if (a >= v.count || b >= v.count || c >= v.count) return true;
    return !beyond_an_edge(v.vtx[a].pos, v.vtx[b].pos, v.vtx[c].pos, wider);
  };
  const std::size_t start = out.size();
  const unsigned loose_end = driven_loose(count);
  out.resize(start + count + 3);  // room for all, and an empty triangle
  ImDrawIdx* w = out.data() + start;
  for (unsigned i = 0; i < loose_end; i += 3) {
    w[0] = idx[i];
    w[1] = idx[i + 1];
    w[2] = idx[i + 2];
    if (reaches(i)) w += 3;
  }
  got.loose = uint32_t(w - (out.data() + start));
  if (last_run_paired(got.loose)) {
    // An empty triangle keeps the loose triangles' own last run from being taken in pairs.
    w[0] = w[1] = w[2] = out[start];
    w += 3;
    got.loose += 3;
  }
  bool any = false;
  for (unsigned i = loose_end; i < count && !any; i += 3) any = reaches(i);
  if (any) {
    std::copy(idx + loose_end, idx + count, w);
    w += count - loose_end;
    got.whole = count - loose_end;
  }
  out.resize(std::size_t(w - out.data()));
  return got;
}

namespace {

// A hash no other command has: a count of them, avalanched.
uint64_t fresh_hash() {
  static std::atomic<uint64_t> made{0};
  Hasher h;
  h.word(P3);
  h.word(made.fetch_add(1, std::memory_order_relaxed));
  return h.done();
}

// Whether the list's command `c` surely differs from the one in its place
// in `before`, which had the same clip and texture: other triangles, or
// other vertices under the same ones. False where that is not known cheaply.
bool changed_in_place(const ImDrawList& list, int c, const ListBefore& before) {
  if (before.cmds.size() <= std::size_t(c)) return false;
  const ImDrawCmd& cmd = list.CmdBuffer[c];
  const CmdRecord& was = before.cmds[std::size_t(c)];
  if (cmd.UserCallback != nullptr || was.callback != nullptr || was.texture != cmd.TextureId ||
      std::memcmp(&was.clip, &cmd.ClipRect, sizeof was.clip) != 0)
    return false;
  const unsigned n = cmd.ElemCount;
  if (std::size_t(cmd.IdxOffset) + n > std::size_t(list.IdxBuffer.Size)) return false;
  if (was.elem_count != n) return true;
  if (std::size_t(was.idx_offset) + n > before.idx.size()) return false;
  const ImDrawIdx* a = before.idx.data() + was.idx_offset;
  const ImDrawIdx* b = list.IdxBuffer.Data + cmd.IdxOffset;
  // The same triangles lie the same distance apart in both.
  const int64_t shift = (int64_t(cmd.VtxOffset) + b[0]) - (int64_t(was.vtx_offset) + a[0]);
  if (std::memcmp(a, b, std::size_t(n) * sizeof(ImDrawIdx)) != 0)
    for (unsigned k = 1; k < n; ++k)
      if (int64_t(b[k]) - int64_t(b[0]) != int64_t(a[k]) - int64_t(a[0])) return true;
  unsigned lo = 0, hi = 0;
  index_extremes(b, n, lo, hi);
  // Vertices spread among other commands' are not compared as a run.
  if (hi - lo >= n) return false;
  const int64_t from = int64_t(cmd.VtxOffset) + lo, to = int64_t(cmd.VtxOffset) + hi + 1;
  if (to > int64_t(list.VtxBuffer.Size) || from - shift < 0 || to - shift > int64_t(before.vtx.size())) return false;
  return std::memcmp(list.VtxBuffer.Data + from, before.vtx.data() + (from - shift),
                     std::size_t(to - from) * sizeof(ImDrawVert)) != 0;
}

}  // namespace

DrawnList hash_list(const ImDrawList& list, bool& blend, const TextureGeneration& generation,
                    const ListBefore* before) {
  DrawnList out;
  out.list = &list;
  out.blend_in = blend;
  out.cmds.reserve(std::size_t(list.CmdBuffer.Size));
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    uint64_t gen = 0;
    if (cmd.UserCallback == nullptr && cmd.ElemCount > 0) {
      gen = generation(cmd.TextureId);
      const auto seen = std::find_if(out.sampled.begin(), out.sampled.end(),
                                     [&](const auto& s) { return s.first == cmd.TextureId; });
      if (seen == out.sampled.end()) out.sampled.emplace_back(cmd.TextureId, gen);
    }
    const int c = int(out.cmds.size());
    const bool fresh = before != nullptr && cmd.ElemCount >= FRESH_INDICES && changed_in_place(list, c, *before);
    out.cmds.push_back({fresh ? fresh_hash() : command_hash(list, cmd, gen, blend), {}});
    if (cmd.UserCallback == DRAW_BLEND_OFF) blend = false;
    else if (cmd.UserCallback == DRAW_BLEND_ON) blend = true;
  }
  out.blend_out = blend;
  return out;
}

namespace {

// How far ahead a command is looked for among the last frame's: past it, a
// moved command counts as gone and come.
constexpr std::size_t MATCH_WINDOW = 64;

void measure(DrawnList& now, const ImDrawList& list, const DrawnTarget& t, std::size_t i, bool blend) {
  now.cmds[i].box = command_box(list, list.CmdBuffer[int(i)], blend, t);
}

void add_box(std::vector<PixelBox>& out, const PixelBox& b) {
  if (!b.empty()) out.push_back(b);
}

PixelBox joint(const PixelBox& a, const PixelBox& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

int64_t area(const PixelBox& b) { return b.empty() ? 0 : int64_t(b.width()) * int64_t(b.height()); }

// Whether two boxes overlap or share an edge.
bool touch(const PixelBox& a, const PixelBox& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// The boxes of the triangles `cmd` changed since the last frame drew `was`
// from `before`'s buffers, at most FINE_BOXES of them, appended to `out`.
// False, and nothing appended, where `cmd` is not `was` with some vertices
// changed (another clip, texture, count or order of triangles), or more than
// FINE_TRIANGLES of its triangles within its clip changed (a shape that
// moved as a whole).
bool changed_triangles(const ListBefore& before, const CmdRecord& was, const ImDrawList& list, const ImDrawCmd& cmd,
                       const DrawnTarget& t, std::vector<PixelBox>& out) {
  const unsigned n = cmd.ElemCount;
  if (cmd.UserCallback != nullptr || was.callback != nullptr || n == 0 || n % 3 != 0 || was.elem_count != n ||
      was.texture != cmd.TextureId || std::memcmp(&was.clip, &cmd.ClipRect, sizeof was.clip) != 0)
    return false;
  if (std::size_t(cmd.IdxOffset) + n > std::size_t(list.IdxBuffer.Size) ||
      std::size_t(was.idx_offset) + n > before.idx.size() || was.vtx_offset > before.vtx.size() ||
      cmd.VtxOffset > unsigned(list.VtxBuffer.Size))
    return false;
  const PixelBox clip = clip_pixels(cmd.ClipRect, t);
  if (clip.empty()) return true;  // it draws nothing, then and now
  const ImDrawIdx* a = before.idx.data() + was.idx_offset;
  const ImDrawIdx* b = list.IdxBuffer.Data + cmd.IdxOffset;
  const ImDrawVert* av = before.vtx.data() + was.vtx_offset;
  const ImDrawVert* bv = list.VtxBuffer.Data + cmd.VtxOffset;
  const std::size_t a_avail = before.vtx.size() - was.vtx_offset;
  const std::size_t b_avail = std::size_t(list.VtxBuffer.Size) - cmd.VtxOffset;
  // The clip in points, a pixel wider: a triangle wholly past it changes none of its pixels.
  const float cx0 = cmd.ClipRect.x - 1.0f / t.scale.x, cx1 = cmd.ClipRect.z + 1.0f / t.scale.x;
  const float cy0 = cmd.ClipRect.y - 1.0f / t.scale.y, cy1 = cmd.ClipRect.w + 1.0f / t.scale.y;
  const auto same_vertex = [](const ImDrawVert& p, const ImDrawVert& q) {
    uint64_t p0, p1, q0, q1;
    uint32_t pc, qc;
    std::memcpy(&p0, &p.pos, 8);
    std::memcpy(&q0, &q.pos, 8);
    std::memcpy(&p1, &p.uv, 8);
    std::memcpy(&q1, &q.uv, 8);
    std::memcpy(&pc, &p.col, 4);
    std::memcpy(&qc, &q.col, 4);
    return ((p0 ^ q0) | (p1 ^ q1) | uint64_t(pc ^ qc)) == 0;
  };
  // The same triangles, wherever the buffers hold them: the same indices (as
  // a rule), or each the same distance apart.
  int shift = 0;
  if (std::memcmp(a, b, std::size_t(n) * sizeof(ImDrawIdx)) != 0) {
    shift = int(b[0]) - int(a[0]);
    for (unsigned k = 0; k < n; ++k)
      if (int(b[k]) - int(a[k]) != shift) return false;
  }
  unsigned lo = 0, hi = 0;
  index_extremes(b, n, lo, hi);
  if (std::size_t(hi) >= b_avail || int(lo) - shift < 0 || std::size_t(int(hi) - shift) >= a_avail) return false;
  // Which blocks of vertices changed, a comparison of bytes each: most stood still.
  constexpr unsigned BLOCK = 64;
  thread_local std::vector<uint8_t> moved;
  moved.assign((hi - lo) / BLOCK + 1, 0);
  bool any = false;
  for (unsigned v = lo, i = 0; v <= hi; v += BLOCK, ++i) {
    const unsigned len = std::min(BLOCK, hi + 1 - v);
    moved[i] = std::memcmp(av + (int(v) - shift), bv + v, len * sizeof(ImDrawVert)) != 0;
    any = any || moved[i] != 0;
  }
  if (!any) return true;
  PixelBox boxes[FINE_BOXES];
  std::size_t count = 0, changed = 0;
  for (unsigned k = 0; k < n; k += 3) {
    if ((moved[(b[k] - lo) / BLOCK] | moved[(b[k + 1] - lo) / BLOCK] | moved[(b[k + 2] - lo) / BLOCK]) == 0) continue;
    bool same = true;
    for (unsigned v = k; v < k + 3; ++v) same = same && same_vertex(av[a[v]], bv[b[v]]);
    if (same) continue;
    // Its pixels then and now.
    float x0 = INF, y0 = INF, x1 = -INF, y1 = -INF;
    for (unsigned v = k; v < k + 3; ++v)
      for (const ImVec2 p : {av[a[v]].pos, bv[b[v]].pos}) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
      }
    if (x1 < cx0 || x0 > cx1 || y1 < cy0 || y0 > cy1) continue;
    if (++changed > FINE_TRIANGLES) return false;
    const PixelBox box = pixels_around(x0, y0, x1, y1, clip, t);
    if (box.empty()) continue;
    if (count > 0 && touch(boxes[count - 1], box)) {
      boxes[count - 1] = joint(boxes[count - 1], box);
    } else if (count < FINE_BOXES) {
      boxes[count++] = box;
    } else {
      // Into the box it grows least (a row of dots joins along the row).
      std::size_t best = 0;
      int64_t least = std::numeric_limits<int64_t>::max();
      for (std::size_t i = 0; i < count; ++i) {
        const int64_t grows = area(joint(boxes[i], box)) - area(boxes[i]);
        if (grows < least) {
          least = grows;
          best = i;
        }
      }
      boxes[best] = joint(boxes[best], box);
    }
  }
  out.insert(out.end(), boxes, boxes + count);
  return true;
}

// The generation a list's commands sampled a texture at (0 where it sampled none).
uint64_t sampled_generation(const DrawnList& l, ImTextureID id) {
  for (const auto& [tex, gen] : l.sampled)
    if (tex == id) return gen;
  return 0;
}

// Every command of a list nobody matched: its boxes, measured for a new list.
void all_damaged(std::vector<PixelBox>& out, DrawnList* now, const ImDrawList* list, const DrawnList* last,
                 const DrawnTarget& t) {
  if (last != nullptr)
    for (const DrawnCmd& c : last->cmds) add_box(out, c.box);
  if (now == nullptr) return;
  bool blend = now->blend_in;
  for (std::size_t i = 0; i < now->cmds.size(); ++i) {
    measure(*now, *list, t, i, blend);
    add_box(out, now->cmds[i].box);
    const ImDrawCallback cb = list->CmdBuffer[int(i)].UserCallback;
    if (cb == DRAW_BLEND_OFF) blend = false;
    else if (cb == DRAW_BLEND_ON) blend = true;
  }
}

}  // namespace

std::vector<PixelBox> diff_frames(std::span<const DrawnList> last, std::span<DrawnList> now,
                                  std::span<const ImDrawList* const> lists, const DrawnTarget& t,
                                  const ListsBefore& before, uint64_t* changed_vertices) {
  std::vector<PixelBox> out;
  std::size_t next_last = 0;
  for (std::size_t n = 0; n < now.size(); ++n) {
    DrawnList& cur = now[n];
    const ImDrawList& list = *lists[n];
    std::size_t found = next_last;
    while (found < last.size() && last[found].list != cur.list) ++found;
    if (found == last.size()) {
      all_damaged(out, &cur, &list, nullptr, t);
      continue;
    }
    for (std::size_t k = next_last; k < found; ++k) all_damaged(out, nullptr, nullptr, &last[k], t);
    next_last = found + 1;
    const DrawnList& old = last[found];
    const ListBefore was = before ? before(cur.list) : ListBefore{};
    const bool was_known = !was.cmds.empty() && was.cmds.size() == old.cmds.size();
    // Blending as the last frame's command `old_at` began.
    bool old_blend = old.blend_in;
    std::size_t old_at = 0;
    const auto old_blend_at = [&](std::size_t g) {
      for (; old_at < g; ++old_at) {
        if (was.cmds[old_at].callback == DRAW_BLEND_OFF) old_blend = false;
        else if (was.cmds[old_at].callback == DRAW_BLEND_ON) old_blend = true;
      }
      return old_blend;
    };
    std::size_t j = 0;
    bool blend = cur.blend_in;
    for (std::size_t i = 0; i < cur.cmds.size(); ++i) {
      const std::size_t stop = std::min(old.cmds.size(), j + MATCH_WINDOW);
      std::size_t k = j;
      while (k < stop && old.cmds[k].hash != cur.cmds[i].hash) ++k;
      if (k < stop) {
        for (std::size_t g = j; g < k; ++g) add_box(out, old.cmds[g].box);
        cur.cmds[i].box = old.cmds[k].box;
        j = k + 1;
      } else {
        measure(cur, list, t, i, blend);
        const ImDrawCmd& cmd = list.CmdBuffer[int(i)];
        // The last frame's next command, with only some vertices changed:
        // only those triangles. Two that drew nothing damage nothing.
        bool paired = false;
        if (was_known && j < old.cmds.size() && old_blend_at(j) == blend && cmd.UserCallback == nullptr &&
            was.cmds[j].callback == nullptr) {
          const PixelBox& then = old.cmds[j].box;
          const PixelBox& now_box = cur.cmds[i].box;
          // One over much of the window is left whole: such a frame is mostly drawn whole anyway.
          const bool small = area(joint(then.empty() ? now_box : then, now_box.empty() ? then : now_box)) <=
                             int64_t(FINE_SHARE * double(t.fb_width) * double(t.fb_height));
          paired = (now_box.empty() && then.empty()) ||
                   (small && sampled_generation(old, cmd.TextureId) == sampled_generation(cur, cmd.TextureId) &&
                    changed_triangles(was, was.cmds[j], list, cmd, t, out));
        }
        if (paired) {
          ++j;
          if (changed_vertices != nullptr) ++*changed_vertices;
        } else {
          add_box(out, cur.cmds[i].box);
        }
      }
      const ImDrawCallback cb = list.CmdBuffer[int(i)].UserCallback;
      if (cb == DRAW_BLEND_OFF) blend = false;
      else if (cb == DRAW_BLEND_ON) blend = true;
    }
    for (std::size_t g = j; g < old.cmds.size(); ++g) add_box(out, old.cmds[g].box);
  }
  for (std::size_t k = next_last; k < last.size(); ++k) all_damaged(out, nullptr, nullptr, &last[k], t);
  return out;
}

PixelBox intersect(const PixelBox& a, const PixelBox& b) {
  const PixelBox r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  return r.empty() ? PixelBox{} : r;
}

namespace {

// Joins overlapping boxes until none overlaps another.
void join_overlaps(std::vector<PixelBox>& boxes) {
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t a = 0; a < boxes.size(); ++a) {
      for (std::size_t b = a + 1; b < boxes.size();) {
        if (!intersect(boxes[a], boxes[b]).empty()) {
          boxes[a] = joint(boxes[a], boxes[b]);
          boxes.erase(boxes.begin() + std::ptrdiff_t(b));
          joined = true;
        } else {
          ++b;
        }
      }
    }
  }
}

// Past this many boxes they are one: pairing them up would cost more than
// the pixels it saves.
constexpr std::size_t MANY_BOXES = 256;

}  // namespace

std::vector<PixelBox> join_boxes(std::vector<PixelBox> boxes, std::size_t most, int64_t free_pixels) {
  std::erase_if(boxes, [](const PixelBox& b) { return b.empty(); });
  if (boxes.size() > MANY_BOXES || (most <= 1 && !boxes.empty())) {
    PixelBox all = boxes.front();
    for (const PixelBox& b : boxes) all = joint(all, b);
    return {all};
  }
  join_overlaps(boxes);
  const std::size_t left = std::max<std::size_t>(most, 1);
  while (boxes.size() > left || (free_pixels >= 0 && boxes.size() > 1)) {
    std::size_t best_a = 0, best_b = 1;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (std::size_t a = 0; a < boxes.size(); ++a)
      for (std::size_t b = a + 1; b < boxes.size(); ++b) {
        const int64_t added = area(joint(boxes[a], boxes[b])) - area(boxes[a]) - area(boxes[b]);
        if (added < best) {
          best = added;
          best_a = a;
          best_b = b;
        }
      }
    if (boxes.size() <= left && best > free_pixels) break;
    boxes[best_a] = joint(boxes[best_a], boxes[best_b]);
    boxes.erase(boxes.begin() + std::ptrdiff_t(best_b));
    join_overlaps(boxes);
  }
  return boxes;
}

}  // namespace ui::tk
