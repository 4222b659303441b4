#include "ui/tk/gl_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "engine/num.hpp"

namespace ui::tk {

namespace {

// ---------------------------------------------------------------------------
// Shaders: the vertex colour times the texel, both premultiplied.

constexpr const char* VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec2 in_pos;
layout(location = 1) in vec2 in_uv;
layout(location = 2) in vec4 in_color;
uniform mat4 projection;
uniform float flip_v;  // 1: the texture's rows go from the bottom (painted by a pass)
out vec2 uv;
out vec4 color;
void main() {
  uv = flip_v != 0.0 ? vec2(in_uv.x, 1.0 - in_uv.y) : in_uv;
  color = in_color;
  gl_Position = projection * vec4(in_pos, 0.0, 1.0);
}
)";

constexpr const char* FRAGMENT_SHADER = R"(#version 330 core
in vec2 uv;
in vec4 color;
uniform sampler2D tex;
layout(location = 0) out vec4 out_color;
void main() {
  out_color = color * texture(tex, uv);
}
)";

// Untextured shapes (tk::UNTEXTURED): the vertex colour alone, the white
// texel's product without its sampling.
constexpr const char* FLAT_FRAGMENT_SHADER = R"(#version 330 core
in vec2 uv;
in vec4 color;
layout(location = 0) out vec4 out_color;
void main() {
  out_color = color;
}
)";

// The texel alone, for a layer's white quads (drawn without blending, or in
// the window's byte order) and for pictures in that order shown untinted:
// the product above with white is the texel anyway, and a software driver
// runs this for a pixel in less time. A layer is painted by a pass, so its
// rows are flipped; a picture's are not.
constexpr const char* TEXEL_VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec2 in_pos;
layout(location = 1) in vec2 in_uv;
uniform mat4 projection;
uniform float flip_v;
out vec2 uv;
void main() {
  uv = flip_v != 0.0 ? vec2(in_uv.x, 1.0 - in_uv.y) : in_uv;
  gl_Position = projection * vec4(in_pos, 0.0, 1.0);
}
)";

constexpr const char* TEXEL_FRAGMENT_SHADER = R"(#version 330 core
in vec2 uv;
uniform sampler2D tex;
layout(location = 0) out vec4 out_color;
void main() {
  out_color = texture(tex, uv);
}
)";

std::string shader_log(GLuint obj, bool program) {
  GLint len = 0;
  if (program) glGetProgramiv(obj, GL_INFO_LOG_LENGTH, &len);
  else glGetShaderiv(obj, GL_INFO_LOG_LENGTH, &len);
  if (len <= 1) return "no log";
  std::string log(static_cast<std::size_t>(len), '\0');
  if (program) glGetProgramInfoLog(obj, len, nullptr, log.data());
  else glGetShaderInfoLog(obj, len, nullptr, log.data());
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

std::expected<GLuint, std::string> compile(GLenum kind, const char* source) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = GL_FALSE;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    std::string log = shader_log(s, false);
    glDeleteShader(s);
    return std::unexpected(fmt::format("{} shader did not compile: {}",
                                       kind == GL_VERTEX_SHADER ? "vertex" : "fragment", log));
  }
  return s;
}

std::expected<GLuint, std::string> link(const char* vertex, const char* fragment) {
  auto vs = compile(GL_VERTEX_SHADER, vertex);
  if (!vs) return std::unexpected(vs.error());
  auto fs = compile(GL_FRAGMENT_SHADER, fragment);
  if (!fs) {
    glDeleteShader(*vs);
    return std::unexpected(fs.error());
  }
  const GLuint prog = glCreateProgram();
  glAttachShader(prog, *vs);
  glAttachShader(prog, *fs);
  glLinkProgram(prog);
  glDetachShader(prog, *vs);
  glDetachShader(prog, *fs);
  glDeleteShader(*vs);
  glDeleteShader(*fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    std::string log = shader_log(prog, true);
    glDeleteProgram(prog);
    return std::unexpected(fmt::format("shader program did not link: {}", log));
  }
  return prog;
}

// ---------------------------------------------------------------------------
// Textures.

// One channel of texels read as (c, c, c, c): a quarter of the RGBA bytes to
// convert, copy and keep for the same samples.
constexpr GLint GREY_SWIZZLE[4] = {GL_RED, GL_RED, GL_RED, GL_RED};

// The bytes a texture is made from: RGBA; BGRA, the window's order (an
// unsized format, so that the driver keeps that order); one grey channel.
enum class Texels { Rgba, Bgra, Grey };

GLuint new_texture(uint32_t width, uint32_t height, const uint8_t* texels, Texels order = Texels::Rgba) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // Bilinear with the edge texels clamped, as the rasterizer samples.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (order == Texels::Grey) {
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, GREY_SWIZZLE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GLsizei(width), GLsizei(height), 0, GL_RED, GL_UNSIGNED_BYTE, texels);
  } else if (order == Texels::Bgra) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width), GLsizei(height), 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  }
  return name;
}

// The byte table of the coverage rule: coverage k / 255 to its alpha.
const std::array<uint8_t, 256>& coverage_table() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (std::size_t k = 0; k < t.size(); ++k) t[k] = coverage_alpha(float(k) / 255.0f);
    return t;
  }();
  return table;
}

// Textures in the window's byte order may be made (see GlRenderer::window_bgra).
bool bgra_allowed(const GlRenderer& r) { return r.window_bgra && r.texel_program_on && r.texel_program != 0; }

// RGBA bytes to BGRA, in place.
void swap_red_blue(std::vector<uint8_t>& texels) {
  for (std::size_t i = 0; i + 3 < texels.size(); i += 4) std::swap(texels[i], texels[i + 2]);
}

// Packed premultiplied RGBA bytes of an image update.
std::vector<uint8_t> texels_of(const ColorImage& img) { return img.to_bytes(); }

std::vector<uint8_t> texels_of(const FontImage& img) {
  std::vector<uint8_t> out(img.coverage.size() * 4);
  for (std::size_t i = 0; i < img.coverage.size(); ++i) {
    const uint8_t a = coverage_alpha(img.coverage[i]);
    out[4 * i + 0] = out[4 * i + 1] = out[4 * i + 2] = out[4 * i + 3] = a;
  }
  return out;
}

void retire(GlRenderer& r, uint32_t name) {
  if (name != 0) r.retired.push_back({name, r.frame_nr});
}

// Puts the fresh texture under the id, in place of any there: that one is
// retired, as a frame still in flight may read it.
auto install(GlRenderer& r, ImTextureID id, const GlTexture& t) {
  const auto [it, fresh] = r.textures.try_emplace(id, t);
  if (!fresh) {
    retire(r, it->second.name);
    retire(r, it->second.tinted);
    retire(r, it->second.window_rows);
    it->second = t;
  }
  return it;
}

// Deletes what no frame in flight can read any more.
void sweep(GlRenderer& r) {
  std::vector<GLuint> doomed;
  std::erase_if(r.retired, [&](const RetiredTexture& t) {
    if (t.retired_at + RETIRE_FRAMES > r.frame_nr) return false;
    doomed.push_back(t.name);
    return true;
  });
  std::erase_if(r.textures, [&](const auto& entry) {
    const GlTexture& t = entry.second;
    if (!t.freed || t.freed_at + RETIRE_FRAMES > r.frame_nr) return false;
    doomed.push_back(t.name);
    if (t.tinted != 0) doomed.push_back(t.tinted);
    if (t.window_rows != 0) doomed.push_back(t.window_rows);
    return true;
  });
  if (!doomed.empty()) glDeleteTextures(GLsizei(doomed.size()), doomed.data());
}

// Counts triangles handed to the driver; a software one is flushed every
// FLUSH_TRIANGLES, so that its threads rasterize what came before while the
// rest is set up. Its threads take the flushes in order and the window asks
// it to fill every tile one way (window.cpp), so each pixel comes out as
// without the flushes.
void handed(GlRenderer& r, std::size_t indices) {
  if (!r.software) return;
  r.unflushed += uint32_t(indices / 3);
  if (r.unflushed < FLUSH_TRIANGLES) return;
  glFlush();
  r.unflushed = 0;
}

// Replaces each texture a pass painted in an earlier frame with a copy of
// its texels that no scene of the driver drew into (GlRenderer::software).
// The copy is byte for byte: the same format, texel for texel.
void copy_out_painted(GlRenderer& r) {
  if (!r.software || r.fbo == 0) return;
  bool bound = false;
  for (auto& [id, t] : r.textures) {
    if (!t.painted || t.freed || t.painted_in >= r.frame_nr) continue;
    t.painted = false;
    if (!bound) glBindFramebuffer(GL_READ_FRAMEBUFFER, r.fbo);
    bound = true;
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.name, 0);
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) continue;
    GLint min_filter = GL_NEAREST, mag_filter = GL_NEAREST;
    glBindTexture(GL_TEXTURE_2D, t.name);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag_filter);
    const GLuint copy = new_texture(t.width, t.height, nullptr, t.window_order ? Texels::Bgra : Texels::Rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, GLsizei(t.width), GLsizei(t.height));
    // A frame in flight may still read the painted one.
    retire(r, t.name);
    t.name = copy;
  }
  if (!bound) return;
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

// ---------------------------------------------------------------------------
// Drawing.

// Where a list is drawn: the points of the display rectangle on a
// framebuffer of fb_width x fb_height pixels.
struct Target {
  ImVec2 pos;
  ImVec2 size;
  ImVec2 scale;
  int fb_width = 0;
  int fb_height = 0;
  bool rows_from_top = false;  // a texture's rows rather than the window's
};

void setup_state(const GlRenderer& r, const Target& t) {
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Premultiplied colour: source + destination * (1 - source alpha), for
  // the colour and the alpha alike.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_SCISSOR_TEST);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glViewport(0, 0, t.fb_width, t.fb_height);
  const std::array<float, 16> proj = ortho_projection(t.pos, t.size, t.rows_from_top);
  glUseProgram(r.flat_program);
  glUniformMatrix4fv(r.loc_flat_projection, 1, GL_FALSE, proj.data());
  glUseProgram(r.texel_program);
  glUniformMatrix4fv(r.loc_texel_projection, 1, GL_FALSE, proj.data());
  glUniform1f(r.loc_texel_flip_v, 1.0f);
  glUseProgram(r.program);
  glUniform1i(r.loc_texture, 0);
  glUniformMatrix4fv(r.loc_projection, 1, GL_FALSE, proj.data());
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(r.vao);
  glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.ebo);
}

// Writes `bytes` into the buffer bound to `target`, giving it new storage
// only when what it holds (`held`, bytes) is too small.
void upload(GLenum target, std::size_t& held, std::size_t bytes, const void* data) {
  if (bytes > held) {
    held = std::max(bytes, held + held / 2);
    glBufferData(target, GLsizeiptr(held), nullptr, GL_STREAM_DRAW);
  }
  if (bytes > 0) glBufferSubData(target, 0, GLsizeiptr(bytes), data);
}

GLuint texture_for(const GlRenderer& r, ImTextureID id) {
  const auto it = r.textures.find(id);
  // Unknown ids draw untextured, as in the rasterizer.
  return it == r.textures.end() ? r.white : it->second.name;
}

// The texture a command that tints it samples: for one in the window's
// order its RGBA copy, made from its texels on the first such draw after
// they changed (a software driver multiplies BGRA texels by a colour wrongly).
GLuint tinted_texture_for(GlRenderer& r, ImTextureID id) {
  const auto it = r.textures.find(id);
  if (it == r.textures.end()) return r.white;
  GlTexture& t = it->second;
  if (!t.window_order) return t.name;
  if (t.tinted != 0 && t.tinted_generation == t.generation) return t.tinted;
  std::vector<uint8_t> texels(std::size_t(t.width) * std::size_t(t.height) * 4);
  glBindTexture(GL_TEXTURE_2D, t.name);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  GLint filter = GL_LINEAR;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
  // The old copy may still be read by a frame in flight.
  retire(r, t.tinted);
  t.tinted = new_texture(t.width, t.height, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  t.tinted_generation = t.generation;
  return t.tinted;
}

bool bottom_up(const GlRenderer& r, ImTextureID id) {
  const auto it = r.textures.find(id);
  return it != r.textures.end() && it->second.bottom_up;
}

bool window_order(const GlRenderer& r, ImTextureID id) {
  const auto it = r.textures.find(id);
  return it != r.textures.end() && it->second.window_order;
}

// Whether the texel program may draw a command: a layer's quads (a texture
// painted by a pass) or a texture in the window's order, every vertex white.
bool texels_alone(const GlRenderer& r, const ImDrawList& list, const ImDrawCmd& cmd) {
  if (!r.texel_program_on || r.texel_program == 0) return false;
  if (!bottom_up(r, cmd.GetTexID()) && !window_order(r, cmd.GetTexID())) return false;
  for (unsigned i = 0; i < cmd.ElemCount; ++i) {
    const unsigned v = cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + i)];
    if (v >= unsigned(list.VtxBuffer.Size) || list.VtxBuffer[int(v)].col != IM_COL32_WHITE) return false;
  }
  return true;
}

// The program that draws a command: the untextured one for untextured
// shapes; the texel one for a layer's white quads drawn without blending,
// and always for a texture in the window's order; else the general one.
GLuint program_for(const GlRenderer& r, const ImDrawList& list, const ImDrawCmd& cmd, bool blend) {
  if (cmd.GetTexID() == UNTEXTURED) return r.flat_program;
  if ((!blend || window_order(r, cmd.GetTexID())) && texels_alone(r, list, cmd)) return r.texel_program;
  return r.program;
}

// A pixel box of the target (rows from the top) as a GL scissor box.
ScissorBox gl_box(const PixelBox& b, const Target& t) {
  return {b.x0, t.rows_from_top ? b.y0 : t.fb_height - b.y1, b.width(), b.height()};
}

bool meets_any(const PixelBox& box, std::span<const PixelBox> boxes) {
  return std::any_of(boxes.begin(), boxes.end(), [&](const PixelBox& b) { return !intersect(box, b).empty(); });
}

// A command that is one quad as pictures and layers are drawn: triangles
// (0, 1, 2) and (0, 2, 3) over the top-left, top-right, bottom-right and
// bottom-left corners of a rectangle, each corner's texture coordinate
// following its x and y. Its top-left and bottom-right corners in the
// target's pixels and their texture coordinates, and whether every corner is white.
struct CmdQuad {
  ImVec2 px0, px1, uv0, uv1;
  bool white = true;
};
std::optional<CmdQuad> quad_of(const ImDrawList& list, const ImDrawCmd& cmd, const Target& t) {
  if (cmd.UserCallback != nullptr || cmd.ElemCount != 6 || cmd.IdxOffset + 6 > unsigned(list.IdxBuffer.Size))
    return std::nullopt;
  const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
  if (idx[3] != idx[0] || idx[4] != idx[2]) return std::nullopt;
  const ImDrawIdx corner[4] = {idx[0], idx[1], idx[2], idx[5]};
  ImVec2 px[4], uv[4];
  bool white = true;
  for (int k = 0; k < 4; ++k) {
    const std::size_t v = std::size_t(cmd.VtxOffset) + corner[k];
    if (v >= std::size_t(list.VtxBuffer.Size)) return std::nullopt;
    const ImDrawVert& d = list.VtxBuffer.Data[v];
    white = white && d.col == IM_COL32_WHITE;
    px[k] = {(d.pos.x - t.pos.x) * t.scale.x, (d.pos.y - t.pos.y) * t.scale.y};
    uv[k] = d.uv;
  }
  const bool corners = px[1].x == px[2].x && px[1].y == px[0].y && px[3].x == px[0].x && px[3].y == px[2].y;
  const bool coords = uv[1].x == uv[2].x && uv[1].y == uv[0].y && uv[3].x == uv[0].x && uv[3].y == uv[2].y;
  if (!corners || !coords) return std::nullopt;
  return CmdQuad{px[0], px[2], uv[0], uv[2], white};
}

// The window's pixels (rows from the top) an opaque layer's quad covers,
// texel for pixel: the one quad cached_layer makes of a texture a pass
// painted in the window's byte order, exactly as large, its corners on whole
// pixels of the window. Empty for any other command.
PixelBox layer_quad(const GlRenderer& r, const ImDrawList& list, const ImDrawCmd& cmd, const Target& t) {
  const auto it = r.textures.find(cmd.GetTexID());
  if (it == r.textures.end() || it->second.freed || !it->second.bottom_up || !it->second.window_order) return {};
  const std::optional<CmdQuad> q = quad_of(list, cmd, t);
  if (!q || !q->white) return {};
  const float x0 = q->px0.x, y0 = q->px0.y, x1 = q->px1.x, y1 = q->px1.y;
  const bool whole = x0 == std::floor(x0) && y0 == std::floor(y0) && x1 == std::floor(x1) && y1 == std::floor(y1);
  const bool texels = q->uv0.x == 0.0f && q->uv0.y == 0.0f && q->uv1.x == 1.0f && q->uv1.y == 1.0f;
  // Written so that a coordinate that is not a number fails.
  if (!whole || !texels || !(x0 >= 0.0f && y0 >= 0.0f && x1 > x0 && y1 > y0) ||
      !(x1 <= float(t.fb_width) && y1 <= float(t.fb_height)))
    return {};
  const PixelBox box{int(x0), int(y0), int(x1), int(y1)};
  if (uint32_t(box.width()) != it->second.width || uint32_t(box.height()) != it->second.height) return {};
  return box;
}

// The layer's texels with the rows from the top (GlTexture::window_rows),
// made afresh after a pass painted it: read back, turned over and sent
// again, byte for byte, without drawing anything.
GLuint window_rows_for(GlRenderer& r, GlTexture& t) {
  if (t.window_rows != 0 && t.window_rows_generation == t.generation) return t.window_rows;
  std::vector<uint8_t> texels(std::size_t(t.width) * std::size_t(t.height) * 4);
  glBindTexture(GL_TEXTURE_2D, t.name);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
  flip_rows(texels, int(t.width), int(t.height));
  // A frame in flight may still read the old copy.
  retire(r, t.window_rows);
  t.window_rows = new_texture(t.width, t.height, texels.data(), Texels::Bgra);
  t.window_rows_generation = t.generation;
  return t.window_rows;
}

// Copies a layer's quad (layer_quad) onto the window, row by row as they lie
// in its window_rows copy and in the window. False where it could not.
bool copy_layer(GlRenderer& r, ImTextureID id, const PixelBox& quad, const Target& t) {
  const auto it = r.textures.find(id);
  if (it == r.textures.end() || quad.empty()) return false;
  if (r.fbo == 0) glGenFramebuffers(1, &r.fbo);
  glDisable(GL_SCISSOR_TEST);
  const GLuint rows = window_rows_for(r, it->second);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, r.fbo);
  glFramebufferParameteri(GL_READ_FRAMEBUFFER, GL_FRAMEBUFFER_FLIP_Y_MESA, GL_TRUE);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rows, 0);
  // In GL's coordinates, rows from the bottom, of the layer and the window.
  const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete) {
    glBlitFramebuffer(0, 0, quad.width(), quad.height(), quad.x0, t.fb_height - quad.y1, quad.x1,
                      t.fb_height - quad.y0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    ++r.layers_copied;
  }
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glFramebufferParameteri(GL_READ_FRAMEBUFFER, GL_FRAMEBUFFER_FLIP_Y_MESA, GL_FALSE);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glEnable(GL_SCISSOR_TEST);
  return complete;
}

// The boxes a command that shows an uploaded picture as one quad (quad_of)
// need be drawn over, blended (picture_boxes). False for any other command:
// drawn whole.
bool lit_boxes_of(const GlRenderer& r, const ImDrawList& list, const ImDrawCmd& cmd, const Target& t,
                  std::vector<PixelBox>& out) {
  if (!r.cut_pictures || cmd.ElemCount != 6 || cmd.GetTexID() == UNTEXTURED) return false;
  const auto it = r.textures.find(cmd.GetTexID());
  if (it == r.textures.end()) return false;
  const GlTexture& tex = it->second;
  if (tex.lit.empty() || tex.lit_generation != tex.generation || tex.bottom_up || tex.lit.size() != tex.height)
    return false;
  const std::optional<CmdQuad> q = quad_of(list, cmd, t);
  if (!q) return false;
  return picture_boxes({q->px0.x, q->px0.y, q->px1.x, q->px1.y, q->uv0.x, q->uv0.y, q->uv1.x, q->uv1.y}, tex.lit,
                       tex.width, out);
}

// A command's clip rectangle as pixels of the target, rows from the top.
PixelBox clip_box_of(const ImDrawCmd& cmd, const Target& t) {
  const ScissorBox box = scissor_box(cmd.ClipRect, t.pos, t.scale, t.fb_width, t.fb_height, t.rows_from_top);
  if (box.empty()) return {};
  return {box.x, t.rows_from_top ? box.y : t.fb_height - box.y - box.height, box.x + box.width,
          t.rows_from_top ? box.y + box.height : t.fb_height - box.y};
}

// Within damage each command is drawn once for each box it reaches, with
// only the triangles that reach the box: those indices go to the driver in
// place of the list's.
struct CutPiece {
  int cmd;
  PixelBox cut;
  std::size_t at;  // in the indices handed to the driver
  BoxIndices indices;
};

// The pieces of the list's commands (their boxes as last drawn, `drawn`)
// within `damage`, in the commands' order, their indices appended to `wanted`.
void cut_to_damage(const ImDrawList& list, const Target& t, const DrawnList& drawn, std::span<const PixelBox> damage,
                   std::vector<ImDrawIdx>& wanted, std::vector<CutPiece>& pieces) {
  if (std::none_of(drawn.cmds.begin(), drawn.cmds.end(), [&](const DrawnCmd& c) { return meets_any(c.box, damage); }))
    return;
  thread_local std::vector<PixelBox> cuts;
  thread_local std::vector<BoxIndices> got;
  const DrawnTarget target{t.pos, t.scale, t.fb_width, t.fb_height};
  for (int c = 0; c < list.CmdBuffer.Size; ++c) {
    const ImDrawCmd& cmd = list.CmdBuffer[c];
    if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) continue;
    const PixelBox clip = intersect(clip_box_of(cmd, t), drawn.cmds[std::size_t(c)].box);
    cuts.clear();
    for (const PixelBox& d : damage)
      if (const PixelBox cut = intersect(clip, d); !cut.empty()) cuts.push_back(cut);
    if (cuts.empty()) continue;
    // Every box the command reaches, its triangles measured once.
    got.resize(cuts.size());
    std::size_t at = wanted.size();
    if (cuts.size() == 1) got[0] = indices_within(list, cmd, cuts[0], target, wanted);
    else indices_within_each(list, cmd, cuts, target, wanted, got);
    for (std::size_t k = 0; k < cuts.size(); ++k) {
      if (got[k].loose + got[k].whole > 0) pieces.push_back({c, cuts[k], at, got[k]});
      at += got[k].loose + got[k].whole;
    }
  }
}

// A list with nothing to draw: the blending it leaves still holds for the lists after it.
void follow_blending(const ImDrawList& list) {
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    if (cmd.UserCallback == DRAW_BLEND_OFF) glDisable(GL_BLEND);
    else if (cmd.UserCallback == DRAW_BLEND_ON) glEnable(GL_BLEND);
  }
}

// The GL state a list's commands have set so far.
struct ListState {
  GLuint used = 0;  // the program in use
  bool flipped = false;
  bool texel_flipped = true;  // setup_state's: a layer's rows go from the bottom
  bool blend = true;  // within this list: cached_layer turns it off and on again
  bool own_state = true;  // no callback of another has changed the blending
};

// A command's callback: one of the renderer's own, or another's.
void run_callback(GlRenderer& r, const ImDrawList& list, const ImDrawCmd& cmd, const Target& t, ListState& s) {
  if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
    setup_state(r, t);
    s.used = r.program;
    s.texel_flipped = true;
    s.own_state = true;
  } else if (cmd.UserCallback == DRAW_BLEND_OFF) {
    glDisable(GL_BLEND);
    s.blend = false;
  } else if (cmd.UserCallback == DRAW_BLEND_ON) {
    glEnable(GL_BLEND);
    s.blend = true;
  } else {
    cmd.UserCallback(&list, &cmd);
    s.own_state = false;
  }
}

// Puts to use the program and the texture that draw a command (program_for),
// the texture's rows turned as it holds them.
void bind_for(GlRenderer& r, const ImDrawList& list, const ImDrawCmd& cmd, ListState& s) {
  const GLuint want = program_for(r, list, cmd, s.blend);
  if (want != s.used) glUseProgram(s.used = want);
  const ImTextureID id = cmd.GetTexID();
  glBindTexture(GL_TEXTURE_2D, want == r.program ? tinted_texture_for(r, id) : texture_for(r, id));
  if (const bool flip = want == r.program && bottom_up(r, id); want == r.program && flip != s.flipped) {
    glUniform1f(r.loc_flip_v, flip ? 1.0f : 0.0f);
    s.flipped = flip;
  }
  if (const bool flip = bottom_up(r, cmd.GetTexID()); want == r.texel_program && flip != s.texel_flipped) {
    glUniform1f(r.loc_texel_flip_v, flip ? 1.0f : 0.0f);
    s.texel_flipped = flip;
  }
}

// Draws `count` of the uploaded indices from `at`, with the command's vertices.
void draw_indices(GlRenderer& r, const ImDrawCmd& cmd, std::size_t at, uint32_t count) {
  constexpr GLenum INDEX_TYPE = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(count), INDEX_TYPE, reinterpret_cast<void*>(at * sizeof(ImDrawIdx)),
                           GLint(cmd.VtxOffset));
  handed(r, count);
}

// Draws them within `box` (pixels, rows from the top), or, for a picture
// cut to its lit boxes (`lit`), within each of those there.
void draw_within(GlRenderer& r, const ImDrawCmd& cmd, const Target& t, const PixelBox& box,
                 const std::vector<PixelBox>* lit, std::size_t at, uint32_t count) {
  if (lit == nullptr) {
    const ScissorBox g = gl_box(box, t);
    glScissor(g.x, g.y, g.width, g.height);
    draw_indices(r, cmd, at, count);
    return;
  }
  for (const PixelBox& l : *lit) {
    const PixelBox b = intersect(box, l);
    if (b.empty()) continue;
    const ScissorBox g = gl_box(b, t);
    glScissor(g.x, g.y, g.width, g.height);
    draw_indices(r, cmd, at, count);
  }
}

// Draws the list; with `drawn` (its commands' boxes) only within `damage`:
// each command that reaches a box of it is drawn once for each such box,
// cut to it (indices_within).
void draw_list(GlRenderer& r, const ImDrawList& list, const Target& t, const DrawnList* drawn = nullptr,
               std::span<const PixelBox> damage = {}) {
  const bool within = drawn != nullptr && drawn->cmds.size() == std::size_t(list.CmdBuffer.Size);
  thread_local std::vector<ImDrawIdx> wanted;
  thread_local std::vector<CutPiece> pieces;
  wanted.clear();
  pieces.clear();
  if (within) cut_to_damage(list, t, *drawn, damage, wanted, pieces);
  if (within && pieces.empty()) {
    follow_blending(list);
    return;
  }
  upload(GL_ARRAY_BUFFER, r.vbo_bytes, std::size_t(list.VtxBuffer.Size) * sizeof(ImDrawVert), list.VtxBuffer.Data);
  if (within)
    upload(GL_ELEMENT_ARRAY_BUFFER, r.ebo_bytes, wanted.size() * sizeof(ImDrawIdx), wanted.data());
  else
    upload(GL_ELEMENT_ARRAY_BUFFER, r.ebo_bytes, std::size_t(list.IdxBuffer.Size) * sizeof(ImDrawIdx),
           list.IdxBuffer.Data);
  // The list before may have ended with the other program.
  ListState s{.used = r.program};
  glUseProgram(s.used);
  glUniform1f(r.loc_flip_v, 0.0f);
  thread_local std::vector<PixelBox> lit;
  std::size_t next_piece = 0;
  for (int c = 0; c < list.CmdBuffer.Size; ++c) {
    const ImDrawCmd& cmd = list.CmdBuffer[c];
    if (cmd.UserCallback != nullptr) {
      run_callback(r, list, cmd, t, s);
      continue;
    }
    if (cmd.ElemCount == 0) continue;
    if (within) {
      if (next_piece == pieces.size() || pieces[next_piece].cmd != c) continue;
    } else {
      const ScissorBox box = scissor_box(cmd.ClipRect, t.pos, t.scale, t.fb_width, t.fb_height, t.rows_from_top);
      if (box.empty()) continue;
      glScissor(box.x, box.y, box.width, box.height);
    }
    // Not copied, the quad is drawn: opaque over the whole window, it needs no clear.
    if (&cmd == r.copied_first && copy_layer(r, cmd.GetTexID(), layer_quad(r, list, cmd, t), t)) continue;
    bind_for(r, list, cmd, s);
    // A picture blended over what is below: only where its texels have light.
    const bool cut = s.blend && s.own_state && lit_boxes_of(r, list, cmd, t, lit);
    if (cut) ++r.pictures_cut;
    const std::vector<PixelBox>* lit_boxes = cut ? &lit : nullptr;
    if (!within) {
      if (cut) draw_within(r, cmd, t, clip_box_of(cmd, t), lit_boxes, cmd.IdxOffset, cmd.ElemCount);
      else draw_indices(r, cmd, cmd.IdxOffset, cmd.ElemCount);
      continue;
    }
    for (; next_piece < pieces.size() && pieces[next_piece].cmd == c; ++next_piece) {
      const CutPiece& p = pieces[next_piece];
      if (p.indices.loose > 0) draw_within(r, cmd, t, p.cut, lit_boxes, p.at, p.indices.loose);
      if (p.indices.whole > 0) draw_within(r, cmd, t, p.cut, lit_boxes, p.at + p.indices.loose, p.indices.whole);
    }
  }
  // The lists after this one, and the kept runs, take the texel program's rows flipped.
  if (!s.texel_flipped) {
    glUseProgram(r.texel_program);
    glUniform1f(r.loc_texel_flip_v, 1.0f);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle.

GlRenderer::GlRenderer(GlRenderer&& other) noexcept { *this = std::move(other); }

GlRenderer& GlRenderer::operator=(GlRenderer&& other) noexcept {
  if (this == &other) return *this;
  destroy_gl_renderer(*this);
  program = std::exchange(other.program, 0);
  flat_program = std::exchange(other.flat_program, 0);
  texel_program = std::exchange(other.texel_program, 0);
  loc_texel_projection = other.loc_texel_projection;
  texel_program_on = other.texel_program_on;
  window_bgra = other.window_bgra;
  loc_flat_projection = other.loc_flat_projection;
  vao = std::exchange(other.vao, 0);
  vbo = std::exchange(other.vbo, 0);
  ebo = std::exchange(other.ebo, 0);
  vbo_bytes = std::exchange(other.vbo_bytes, 0);
  ebo_bytes = std::exchange(other.ebo_bytes, 0);
  loc_projection = other.loc_projection;
  loc_texture = other.loc_texture;
  loc_flip_v = other.loc_flip_v;
  loc_texel_flip_v = other.loc_texel_flip_v;
  white = std::exchange(other.white, 0);
  fbo = std::exchange(other.fbo, 0);
  textures = std::exchange(other.textures, {});
  retired = std::exchange(other.retired, {});
  frame_nr = other.frame_nr;
  generations = other.generations;
  keep_still_lists = other.keep_still_lists;
  still = std::move(other.still);
  keep_last_frame = other.keep_last_frame;
  kept = std::exchange(other.kept, {});
  software = other.software;
  unflushed = std::exchange(other.unflushed, 0);
  copy_layers = other.copy_layers;
  flip_y = other.flip_y;
  copied_first = std::exchange(other.copied_first, nullptr);
  layers_copied = other.layers_copied;
  cut_pictures = other.cut_pictures;
  pictures_cut = other.pictures_cut;
  return *this;
}

GlRenderer::~GlRenderer() { destroy_gl_renderer(*this); }

std::expected<void, std::string> create_gl_renderer(GlRenderer& r) {
  destroy_gl_renderer(r);
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version == nullptr) return std::unexpected(std::string("no current OpenGL context"));
  const int v = epoxy_gl_version();
  if (epoxy_is_desktop_gl() == false || v < 33)
    return std::unexpected(fmt::format("OpenGL 3.3 is needed, the context offers {}", version));

  auto prog = link(VERTEX_SHADER, FRAGMENT_SHADER);
  if (!prog) return std::unexpected(prog.error());
  r.program = *prog;
  r.loc_projection = glGetUniformLocation(r.program, "projection");
  r.loc_texture = glGetUniformLocation(r.program, "tex");
  r.loc_flip_v = glGetUniformLocation(r.program, "flip_v");
  auto flat = link(VERTEX_SHADER, FLAT_FRAGMENT_SHADER);
  if (!flat) {
    destroy_gl_renderer(r);
    return std::unexpected(flat.error());
  }
  r.flat_program = *flat;
  r.loc_flat_projection = glGetUniformLocation(r.flat_program, "projection");
  auto texel = link(TEXEL_VERTEX_SHADER, TEXEL_FRAGMENT_SHADER);
  if (!texel) {
    destroy_gl_renderer(r);
    return std::unexpected(texel.error());
  }
  r.texel_program = *texel;
  r.flip_y = epoxy_has_gl_extension("GL_MESA_framebuffer_flip_y");
  r.loc_texel_projection = glGetUniformLocation(r.texel_program, "projection");
  r.loc_texel_flip_v = glGetUniformLocation(r.texel_program, "flip_v");

  glGenVertexArrays(1, &r.vao);
  glGenBuffers(1, &r.vbo);
  glGenBuffers(1, &r.ebo);
  glBindVertexArray(r.vao);
  glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  const auto stride = GLsizei(sizeof(ImDrawVert));
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  // IM_COL32 packs r in the lowest byte, so the bytes in memory are r, g, b, a.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);

  const uint8_t white_px[4] = {255, 255, 255, 255};
  r.white = new_texture(1, 1, white_px);
  if (glGetError() != GL_NO_ERROR) {
    destroy_gl_renderer(r);
    return std::unexpected(std::string("the OpenGL renderer could not create its objects"));
  }
  return {};
}

void destroy_gl_renderer(GlRenderer& r) {
  std::vector<GLuint> names;
  for (const auto& [id, t] : r.textures) {
    names.push_back(t.name);
    if (t.tinted != 0) names.push_back(t.tinted);
    if (t.window_rows != 0) names.push_back(t.window_rows);
  }
  for (const RetiredTexture& t : r.retired) names.push_back(t.name);
  if (r.white != 0) names.push_back(r.white);
  if (!names.empty()) glDeleteTextures(GLsizei(names.size()), names.data());
  if (r.vbo != 0) glDeleteBuffers(1, &r.vbo);
  if (r.ebo != 0) glDeleteBuffers(1, &r.ebo);
  if (r.vao != 0) glDeleteVertexArrays(1, &r.vao);
  if (r.fbo != 0) glDeleteFramebuffers(1, &r.fbo);
  r.kept = {};
  if (r.program != 0) glDeleteProgram(r.program);
  if (r.flat_program != 0) glDeleteProgram(r.flat_program);
  if (r.texel_program != 0) glDeleteProgram(r.texel_program);
  r.textures.clear();
  r.retired.clear();
  r.still.reset();
  r.program = r.flat_program = r.texel_program = r.vao = r.vbo = r.ebo = r.white = r.fbo = 0;
  r.vbo_bytes = r.ebo_bytes = 0;
  r.loc_projection = r.loc_texture = r.loc_flat_projection = r.loc_texel_projection = -1;
  r.loc_flip_v = r.loc_texel_flip_v = -1;
}

// ---------------------------------------------------------------------------
// Textures.

void upload_atlas(GlRenderer& r, const TextureImage& atlas, std::span<const uint8_t> made) {
  if (!atlas.has_texels()) return;
  const auto it = r.textures.find(atlas.id);
  if (it != r.textures.end() && !it->second.freed && it->second.version == atlas.version && atlas.version != 0)
    return;
  // The coverage bytes when the atlas has them, else the RGBA copy.
  const bool grey = atlas.coverage != nullptr;
  const std::size_t count = std::size_t(atlas.width) * std::size_t(atlas.height);
  const bool use_made = grey && made.size() == count;
  std::vector<uint8_t> texels;
  if (!use_made) texels = grey ? atlas_coverage_texels({atlas.coverage, count}) : atlas_texels(atlas.bytes());
  const uint8_t* data = use_made ? made.data() : texels.data();
  // A fresh texture: the previous frame may still be reading the old one.
  GlTexture t;
  t.width = uint32_t(atlas.width);
  t.height = uint32_t(atlas.height);
  t.version = atlas.version;
  t.name = new_texture(t.width, t.height, data, grey ? Texels::Grey : Texels::Rgba);
  t.generation = ++r.generations;
  install(r, atlas.id, t);
}

void apply_updates(GlRenderer& r, std::span<const TextureUpdate> updates) {
  for (const TextureUpdate& u : updates) {
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> texels = std::visit(
        [&](const auto& img) {
          w = img.width;
          h = img.height;
          return texels_of(img);
        },
        u.delta.image);
    // A malformed image (pixel count not width * height) uploads nothing.
    if (texels.size() != std::size_t(w) * std::size_t(h) * 4) continue;
    const auto it = r.textures.find(u.id);
    if (!u.delta.pos) {
      if (w == 0 || h == 0) continue;
      GlTexture t;
      t.width = w;
      t.height = h;
      // A picture in the window's order: shown untinted by the texel program
      // for a fraction of a software driver's work.
      t.window_order = std::holds_alternative<ColorImage>(u.delta.image) && bgra_allowed(r);
      if (t.window_order) swap_red_blue(texels);
      t.name = new_texture(w, h, texels.data(), t.window_order ? Texels::Bgra : Texels::Rgba);
      t.generation = ++r.generations;
      if (std::holds_alternative<ColorImage>(u.delta.image)) {
        t.lit = lit_spans(texels, w, h);
        t.lit_generation = t.generation;
      }
      install(r, u.id, t);
      continue;
    }
    if (it == r.textures.end() || it->second.freed) continue;
    GlTexture& t = it->second;
    if (t.window_order) swap_red_blue(texels);
    t.generation = ++r.generations;
    const uint64_t x = (*u.delta.pos)[0];
    const uint64_t y = (*u.delta.pos)[1];
    if (x >= t.width || y >= t.height) continue;
    const auto cw = uint32_t(std::min<uint64_t>(w, t.width - x));
    const auto ch = uint32_t(std::min<uint64_t>(h, t.height - y));
    glBindTexture(GL_TEXTURE_2D, t.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows of the patch keep their full length; only cw texels of each are used.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(w));
    glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(x), GLint(y), GLsizei(cw), GLsizei(ch),
                    t.window_order ? GL_BGRA : GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
}

void free_texture(GlRenderer& r, ImTextureID id) {
  const auto it = r.textures.find(id);
  if (it == r.textures.end() || it->second.freed) return;
  it->second.freed = true;
  it->second.freed_at = r.frame_nr;
}

// ---------------------------------------------------------------------------
// Drawing.

namespace {

// Paints lists into the texture under `id` (made, or made anew at another
// size), cleared first: texel (0, 0) is the framebuffer's pixel (x, y), rows
// from the top. `untinted`: the texture is only ever shown as it is (an
// opaque layer, a kept run). Leaves the window's framebuffer bound when it was.
bool paint_into(GlRenderer& r, ImTextureID id, const PixelBox& box, ImVec2 scale,
                std::span<const ImDrawList* const> lists, bool untinted = false) {
  if (box.empty()) return false;
  if (r.fbo == 0) glGenFramebuffers(1, &r.fbo);
  const auto w = uint32_t(box.width()), h = uint32_t(box.height());
  // Such texels are shown by the texel program alone, blended or not (the
  // product with white of the general one is the texel anyway).
  const bool window_order = untinted && bgra_allowed(r);
  auto it = r.textures.find(id);
  if (it == r.textures.end() || it->second.freed || it->second.width != w || it->second.height != h ||
      it->second.window_order != window_order) {
    GlTexture t;
    t.width = w;
    t.height = h;
    t.window_order = window_order;
    // The window's order only for textures shown untinted: llvmpipe
    // multiplies such texels by a vertex colour wrongly (hence the texel
    // program for them).
    t.name = new_texture(w, h, nullptr, window_order ? Texels::Bgra : Texels::Rgba);
    // A layer is shown texel for pixel: the nearest texel is the one
    // bilinear filtering would give, for a fraction of a software
    // driver's work.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    it = install(r, id, t);
  }
  it->second.generation = ++r.generations;
  it->second.bottom_up = true;
  glBindFramebuffer(GL_FRAMEBUFFER, r.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, it->second.name, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete) {
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, box.width(), box.height());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const ImVec2 pos(float(box.x0) / scale.x, float(box.y0) / scale.y);
    const ImVec2 size(float(box.width()) / scale.x, float(box.height()) / scale.y);
    // Drawn the window's way up (rows from the bottom), so that every edge
    // falls on the pixels it falls on in the window; sampled flipped.
    const Target t{pos, size, scale, box.width(), box.height(), false};
    setup_state(r, t);
    for (const ImDrawList* list : lists) draw_list(r, *list, t);
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    it->second.painted = true;
    it->second.painted_in = r.frame_nr;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

uint64_t generation_of(const GlRenderer& r, ImTextureID id) {
  const auto it = r.textures.find(id);
  return it == r.textures.end() || it->second.freed ? 0 : it->second.generation;
}

// Whether a kept run still shows what its lists draw now.
bool run_fresh(const GlRenderer& r, const StillRun& run, ImVec2 scale, int fb_width, int fb_height) {
  if (run.scale.x != scale.x || run.scale.y != scale.y || run.fb_width != fb_width || run.fb_height != fb_height)
    return false;
  const StillLists& st = *r.still;
  for (const ImDrawList* l : run.lists) {
    const auto it = st.records.find(l);
    if (it == st.records.end() || it->second.changed_at >= run.painted_at) return false;
  }
  return std::all_of(run.sampled.begin(), run.sampled.end(),
                     [&](const auto& s) { return generation_of(r, s.first) == s.second; });
}

// Weighs a run afresh and, where a texture saves pixels, paints it.
void keep_run(GlRenderer& r, StillRun& run, ImVec2 scale, int fb_width, int fb_height) {
  StillLists& st = *r.still;
  run.scale = scale;
  run.fb_width = fb_width;
  run.fb_height = fb_height;
  run.painted_at = st.frame;
  run.box = drawn_box(run.lists, scale, fb_width, fb_height);
  run.tiles = occupied_tiles(run.lists, run.box, scale);
  double shown = 0.0;
  for (const PixelBox& q : run.tiles) shown += double(q.width()) * double(q.height());
  run.worth = shown > 0.0 && filled_pixels(run.lists, scale) >= STILL_GAIN * shown;
  run.sampled.clear();
  for (ImTextureID id : sampled_textures(run.lists)) run.sampled.emplace_back(id, generation_of(r, id));
  if (run.worth && run.texture == nullptr)
    run.texture = reinterpret_cast<ImTextureID>(intptr_t(0x571110000000ll + int64_t(++st.next_texture)));
  if (run.worth) run.worth = paint_into(r, run.texture, run.box, scale, run.lists, true);
}

constexpr int DRAW_LIST = -1;  // drawn as it is
constexpr int IN_A_RUN = -2;   // shown by its run's quads

// Compares each list of the frame with what it drew the frame before:
// whether it stood still since (non-zero), in the frame's order.
std::vector<uint8_t> note_lists(GlRenderer& r, const ImDrawData& frame) {
  if (!r.still) r.still = std::make_unique<StillLists>();
  StillLists& st = *r.still;
  const uint64_t now = ++st.frame;
  std::vector<uint8_t> same(std::size_t(frame.CmdListsCount), 0);
  for (int i = 0; i < frame.CmdListsCount; ++i)
    same[std::size_t(i)] = note_list(st.records[frame.CmdLists[i]], *frame.CmdLists[i], now);
  return same;
}

// For each list of the frame: DRAW_LIST, IN_A_RUN, or (at the first list of
// a kept run) the run's index. Paints the textures of runs that changed.
std::vector<int> plan_still_lists(GlRenderer& r, const ImDrawData& frame, int fb_width, int fb_height) {
  StillLists& st = *r.still;
  const uint64_t now = st.frame;
  const std::span<ImDrawList* const> lists(frame.CmdLists, std::size_t(frame.CmdListsCount));
  std::vector<uint8_t> ok(lists.size(), 0);
  for (std::size_t i = 0; i < lists.size(); ++i)
    ok[i] = st.records[lists[i]].still >= STILL_FRAMES && paintable(*lists[i]);
  std::vector<int> plan(lists.size(), DRAW_LIST);
  const ImVec2 scale = frame.FramebufferScale;
  for (const ListRun& span : runs_of(ok)) {
    const auto these = lists.subspan(std::size_t(span.first), std::size_t(span.count));
    auto it = std::find_if(st.runs.begin(), st.runs.end(), [&](const StillRun& k) {
      return std::equal(k.lists.begin(), k.lists.end(), these.begin(), these.end());
    });
    if (it == st.runs.end()) {
      st.runs.push_back({});
      it = std::prev(st.runs.end());
      it->lists.assign(these.begin(), these.end());
    }
    it->used_at = now;
    if (!run_fresh(r, *it, scale, fb_width, fb_height)) keep_run(r, *it, scale, fb_width, fb_height);
    if (!it->worth) continue;
    plan[std::size_t(span.first)] = int(it - st.runs.begin());
    for (int k = 1; k < span.count; ++k) plan[std::size_t(span.first + k)] = IN_A_RUN;
  }
  return plan;
}

// Lets go of lists and runs no frame has shown for a while.
void forget_idle_lists(GlRenderer& r) {
  if (!r.still) return;
  StillLists& st = *r.still;
  std::erase_if(st.records, [&](const auto& e) { return e.second.seen_at + STILL_IDLE_FRAMES < st.frame; });
  std::erase_if(st.runs, [&](const StillRun& run) {
    if (run.used_at + STILL_IDLE_FRAMES >= st.frame) return false;
    if (run.texture != nullptr) free_texture(r, run.texture);
    return true;
  });
}

// A kept run: its texture over the tiles it covers, texel for pixel.
void draw_still_run(GlRenderer& r, const StillRun& run, const Target& t) {
  std::vector<ImDrawVert> vtx;
  std::vector<ImDrawIdx> idx;
  const float w = float(run.box.width()), h = float(run.box.height());
  for (const PixelBox& q : run.tiles) {
    const auto base = ImDrawIdx(vtx.size());
    const float x0 = float(q.x0) / t.scale.x, y0 = float(q.y0) / t.scale.y;
    const float x1 = float(q.x1) / t.scale.x, y1 = float(q.y1) / t.scale.y;
    const float u0 = float(q.x0 - run.box.x0) / w, v0 = float(q.y0 - run.box.y0) / h;
    const float u1 = float(q.x1 - run.box.x0) / w, v1 = float(q.y1 - run.box.y0) / h;
    vtx.push_back({{x0, y0}, {u0, v0}, IM_COL32_WHITE});
    vtx.push_back({{x1, y0}, {u1, v0}, IM_COL32_WHITE});
    vtx.push_back({{x1, y1}, {u1, v1}, IM_COL32_WHITE});
    vtx.push_back({{x0, y1}, {u0, v1}, IM_COL32_WHITE});
    for (const int k : {0, 1, 2, 0, 2, 3}) idx.push_back(ImDrawIdx(base + k));
  }
  if (idx.empty()) return;
  constexpr GLenum INDEX_TYPE = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  upload(GL_ARRAY_BUFFER, r.vbo_bytes, vtx.size() * sizeof(ImDrawVert), vtx.data());
  upload(GL_ELEMENT_ARRAY_BUFFER, r.ebo_bytes, idx.size() * sizeof(ImDrawIdx), idx.data());
  // In the window's order the texel program shows it (the general one
  // would multiply such texels wrongly).
  const bool texel = window_order(r, run.texture);
  glUseProgram(texel ? r.texel_program : r.program);
  if (!texel) glUniform1f(r.loc_flip_v, 1.0f);
  glScissor(0, 0, t.fb_width, t.fb_height);
  glBindTexture(GL_TEXTURE_2D, texture_for(r, run.texture));
  glDrawElements(GL_TRIANGLES, GLsizei(idx.size()), INDEX_TYPE, nullptr);
  handed(r, idx.size());
  glUseProgram(r.program);
  glUniform1f(r.loc_flip_v, 0.0f);
}

// The command a frame drawn whole begins with, when it is an opaque layer's
// quad over the whole window (layer_quad) that nothing clips: copied in
// place of the clear, it waits for no drawing, where a copy after any waits
// for all of it. Null for any other frame.
const ImDrawCmd* first_copied(const GlRenderer& r, const ImDrawData& frame, std::span<const int> plan,
                              const Target& t) {
  if (!r.copy_layers) return nullptr;
  const PixelBox window{0, 0, t.fb_width, t.fb_height};
  bool blend = true;  // as setup_state leaves it
  for (int n = 0; n < frame.CmdListsCount; ++n) {
    const int how = plan.empty() ? DRAW_LIST : plan[std::size_t(n)];
    if (how == IN_A_RUN) continue;
    if (how != DRAW_LIST) return nullptr;  // a kept run's quads come first
    const ImDrawList& list = *frame.CmdLists[n];
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback == DRAW_BLEND_OFF || cmd.UserCallback == DRAW_BLEND_ON) {
        blend = cmd.UserCallback == DRAW_BLEND_ON;
        continue;
      }
      if (cmd.UserCallback != nullptr) return nullptr;
      if (cmd.ElemCount == 0) continue;
      const ScissorBox clip = scissor_box(cmd.ClipRect, t.pos, t.scale, t.fb_width, t.fb_height, t.rows_from_top);
      const bool whole = clip.x == 0 && clip.y == 0 && clip.width == t.fb_width && clip.height == t.fb_height;
      const PixelBox q = layer_quad(r, list, cmd, t);
      if (blend || !whole || q.x0 != window.x0 || q.y0 != window.y0 || q.x1 != window.x1 || q.y1 != window.y1 ||
          program_for(r, list, cmd, blend) != r.texel_program)
        return nullptr;
      return &cmd;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// The kept frame.

// Boxes of damage drawn at most: each is one more pass over the commands that reach it.
constexpr std::size_t DAMAGE_BOXES = 8;
// A frame damaged over more than this share of the window (a scene moving
// all over it) is drawn whole, where lists that stand still come from their
// textures.
constexpr double DAMAGE_SHARE = 0.8;

struct DamagePlan {
  bool only_damage = false;  // drawn over the kept frame, within the boxes
  bool busy = true;          // drawn whole, with the lists that stand still from their textures
  bool foreign = false;      // a callback of another's draws: nothing can be kept
  std::vector<PixelBox> boxes;
};

// Measures the frame against the last one and decides how it is drawn.
// `same` says which lists stood still (note_lists).
DamagePlan plan_damage(GlRenderer& r, const ImDrawData& frame, std::span<const uint8_t> same, int fb_width,
                       int fb_height, const std::array<float, 4>* clear_color) {
  KeptFrame& k = r.kept;
  const DrawnTarget target{frame.DisplayPos, frame.FramebufferScale, fb_width, fb_height};
  const bool same_target = k.target == target;
  const auto generation = [&](ImTextureID id) { return generation_of(r, id); };
  const std::span<ImDrawList* const> lists(frame.CmdLists, std::size_t(frame.CmdListsCount));
  // The lists that changed, as the last frame drew them (note_lists kept them).
  const ListsBefore before = [&](const ImDrawList* l) -> ListBefore {
    if (!r.still) return {};
    const auto it = r.still->records.find(l);
    if (it == r.still->records.end() || !it->second.before_valid) return {};
    const ListRecord& rec = it->second;
    return {rec.vtx_before, rec.idx_before, rec.cmds_before};
  };
  DamagePlan plan;
  std::vector<DrawnList> now;
  now.reserve(lists.size());
  bool blend = true;  // as setup_state leaves it
  for (std::size_t n = 0; n < lists.size(); ++n) {
    const ImDrawList& list = *lists[n];
    plan.foreign = plan.foreign || std::any_of(list.CmdBuffer.begin(), list.CmdBuffer.end(), [](const ImDrawCmd& c) {
                     return c.UserCallback != nullptr && !blend_switch(c.UserCallback);
                   });
    // A list that came out as it did, over the same blending and textures, is what it was.
    const auto last = std::find_if(k.lists.begin(), k.lists.end(), [&](const DrawnList& d) { return d.list == &list; });
    if (same[n] != 0 && same_target && last != k.lists.end() && last->blend_in == blend &&
        std::all_of(last->sampled.begin(), last->sampled.end(),
                    [&](const auto& t) { return generation_of(r, t.first) == t.second; })) {
      now.push_back(*last);
      blend = last->blend_out;
      continue;
    }
    const ListBefore was = before(&list);
    now.push_back(hash_list(list, blend, generation, same_target ? &was : nullptr));
  }
  std::vector<PixelBox> damage = diff_frames(
      same_target ? std::span<const DrawnList>(k.lists) : std::span<const DrawnList>(), now, lists, target, before,
      &k.changed_vertices);
  const bool same_clear = clear_color != nullptr && k.cleared && k.clear == *clear_color;
  k.lists = std::move(now);
  k.target = target;
  k.cleared = clear_color != nullptr;
  if (clear_color != nullptr) k.clear = *clear_color;
  // Another's callback may draw anything; without a clear the frame lies
  // over whatever the framebuffer held.
  if (plan.foreign || !same_target || !same_clear) return plan;
  plan.boxes = join_boxes(std::move(damage), DAMAGE_BOXES);
  double damaged = 0.0;
  for (const PixelBox& b : plan.boxes) damaged += double(b.width()) * double(b.height());
  plan.busy = damaged > DAMAGE_SHARE * double(fb_width) * double(fb_height);
  plan.only_damage = !plan.busy && k.valid;
  return plan;
}

// The damage drawn again over the kept frame: cleared, then every command
// that reaches it, cut to it.
void draw_damage(GlRenderer& r, const ImDrawData& frame, std::span<const PixelBox> damage, int fb_width,
                 int fb_height) {
  KeptFrame& k = r.kept;
  ++k.damage_only_frames;
  if (damage.empty()) return;
  const Target t{frame.DisplayPos, frame.DisplaySize, frame.FramebufferScale, fb_width, fb_height, false};
  glEnable(GL_SCISSOR_TEST);
  glClearColor(k.clear[0], k.clear[1], k.clear[2], k.clear[3]);
  for (const PixelBox& b : damage) {
    const ScissorBox g = gl_box(b, t);
    glScissor(g.x, g.y, g.width, g.height);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  setup_state(r, t);
  for (int n = 0; n < frame.CmdListsCount; ++n) draw_list(r, *frame.CmdLists[n], t, &k.lists[std::size_t(n)], damage);
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace

void render(GlRenderer& r, const ImDrawData* frame, int fb_width, int fb_height,
            const std::array<float, 4>* clear_color) {
  if (fb_width <= 0 || fb_height <= 0 || r.program == 0) {
    r.frame_nr++;
    return;
  }
  copy_out_painted(r);
  r.unflushed = 0;  // the last frame's showing flushed it all
  const bool drawn = frame != nullptr && frame->Valid && frame->CmdListsCount > 0;
  std::vector<uint8_t> same;
  if (drawn && (r.keep_still_lists || r.keep_last_frame)) same = note_lists(r, *frame);
  DamagePlan damage;
  KeptFrame& kept = r.kept;
  if (drawn && r.keep_last_frame) {
    damage = plan_damage(r, *frame, same, fb_width, fb_height, clear_color);
  } else {
    kept.valid = false;
    kept.lists.clear();
  }
  if (damage.only_damage) {
    draw_damage(r, *frame, damage.boxes, fb_width, fb_height);
    kept.changed = std::move(damage.boxes);
    kept.whole = false;
    forget_idle_lists(r);
    r.frame_nr++;
    sweep(r);
    return;
  }
  // Runs that changed are painted into their textures first, off the
  // window's framebuffer. Not for a frame to be kept: a run's texture rounds
  // a pixel under two translucent layers by a level now and then, and a kept
  // frame would mix those pixels with the damage's, drawn in place.
  std::vector<int> plan;
  if (drawn && r.keep_still_lists && (damage.busy || !r.keep_last_frame))
    plan = plan_still_lists(r, *frame, fb_width, fb_height);
  const bool from_textures = std::any_of(plan.begin(), plan.end(), [](int how) { return how >= 0; });
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, fb_width, fb_height);
  const Target t{drawn ? frame->DisplayPos : ImVec2(0, 0), drawn ? frame->DisplaySize : ImVec2(0, 0),
                 drawn ? frame->FramebufferScale : ImVec2(1, 1), fb_width, fb_height, false};
  r.copied_first = drawn ? first_copied(r, *frame, plan, t) : nullptr;
  if (clear_color != nullptr && r.copied_first == nullptr) {
    const auto& c = *clear_color;
    glClearColor(c[0], c[1], c[2], c[3]);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (drawn) {
    setup_state(r, t);
    for (int n = 0; n < frame->CmdListsCount; ++n) {
      const int how = plan.empty() ? DRAW_LIST : plan[std::size_t(n)];
      if (how == DRAW_LIST) draw_list(r, *frame->CmdLists[n], t);
      else if (how >= 0) draw_still_run(r, r.still->runs[std::size_t(how)], t);
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
  }
  r.copied_first = nullptr;
  // The back buffer holds the whole of this frame as drawn in place, unless
  // another's callback drew into it or lists came from their textures.
  kept.valid = drawn && r.keep_last_frame && clear_color != nullptr && !damage.foreign && !from_textures;
  kept.changed.clear();
  kept.whole = true;
  forget_idle_lists(r);
  r.frame_nr++;
  sweep(r);
}

void render_passes(GlRenderer& r, std::span<const OffscreenPass> passes) {
  if (passes.empty() || r.program == 0) return;
  // Opaque layers first: after a pass into an RGBA texture in the same
  // frame, llvmpipe rounds the blending of a pass into a BGRA one a level
  // apart, so the still pictures would change with the passes beside them.
  for (const bool opaque : {true, false}) {
    for (const OffscreenPass& p : passes) {
      if (p.opaque != opaque || p.list == nullptr || p.width <= 0 || p.height <= 0) continue;
      const ImDrawList* list = p.list;
      paint_into(r, p.texture, {p.x, p.y, p.x + p.width, p.y + p.height}, p.scale, std::span(&list, 1), p.opaque);
    }
  }
}

ColorImage read_pixels(int width, int height) {
  ColorImage img;
  if (width <= 0 || height <= 0) return img;
  std::vector<uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  flip_rows(rgba, width, height);
  // The window shows every pixel opaque, whatever alpha the framebuffer keeps.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return ColorImage::from_rgba(uint32_t(width), uint32_t(height), rgba);
}

// ---------------------------------------------------------------------------
// Helpers without GL.

std::vector<uint8_t> atlas_texels(std::span<const uint8_t> rgba) {
  const auto& table = coverage_table();
  std::vector<uint8_t> out(rgba.size() - rgba.size() % 4);
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    // The atlas is (c, c, c, c); its alpha is the coverage.
    const uint8_t a = table[rgba[i + 3]];
    out[i] = out[i + 1] = out[i + 2] = out[i + 3] = a;
  }
  return out;
}

std::vector<uint8_t> atlas_coverage_texels(std::span<const uint8_t> coverage) {
  const auto& table = coverage_table();
  std::vector<uint8_t> out(coverage.size());
  std::transform(coverage.begin(), coverage.end(), out.begin(), [&](uint8_t c) { return table[c]; });
  return out;
}

std::vector<LitSpan> lit_spans(std::span<const uint8_t> rgba, uint32_t width, uint32_t height) {
  const std::size_t row = std::size_t(width) * 4;
  if (width == 0 || rgba.size() < row * height) return {};
  std::vector<LitSpan> out(height);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* p = rgba.data() + row * y;
    // Four bytes a texel, read as one word: only whether it is zero matters.
    const auto texel = [&](uint32_t x) {
      uint32_t v;
      std::memcpy(&v, p + std::size_t(x) * 4, 4);
      return v;
    };
    uint32_t first = 0;
    while (first < width && texel(first) == 0) ++first;
    if (first == width) continue;
    uint32_t last = width - 1;
    while (texel(last) == 0) --last;
    out[y] = {int32_t(first), int32_t(last)};
  }
  return out;
}

bool picture_boxes(const PictureQuad& q, std::span<const LitSpan> lit, uint32_t width, std::vector<PixelBox>& out) {
  out.clear();
  const int W = int(width), H = int(lit.size());
  for (const float v : {q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1})
    if (!std::isfinite(v) || std::abs(v) > 1e7f) return false;
  for (const float v : {q.u0, q.v0, q.u1, q.v1})
    if (v < 0.0f || v > 1.0f) return false;
  const double dx = double(q.x1) - q.x0, dy = double(q.y1) - q.y0;
  const double du = double(q.u1) - q.u0, dv = double(q.v1) - q.v0;
  if (W <= 0 || H <= 0 || dx == 0.0 || dy == 0.0) return false;
  const int px0 = int(std::floor(std::min(q.x0, q.x1))), px1 = int(std::ceil(std::max(q.x0, q.x1)));
  const int py0 = int(std::floor(std::min(q.y0, q.y1))), py1 = int(std::ceil(std::max(q.y0, q.y1)));
  // Texel coordinates at a pixel position, and back.
  const auto row_at = [&](double y) { return (q.v0 + (y - q.y0) / dy * dv) * H; };
  const auto x_at = [&](double s) { return q.x0 + (s / W - q.u0) / du * dx; };
  const int band = std::max(PICTURE_BAND_ROWS, (py1 - py0 + PICTURE_BOXES - 1) / PICTURE_BOXES);
  for (int y = py0; y < py1; y += band) {
    const int y1 = std::min(y + band, py1);
    // A pixel centre at texel coordinate t samples the rows around t - 0.5
    // (bilinear: two, nearest: one); half a texel more either way for the
    // driver's own rounding. Rows past an edge wrap round.
    double t0 = row_at(y + 0.5), t1 = row_at(y1 - 0.5);
    if (t0 > t1) std::swap(t0, t1);
    const int64_t r0 = int64_t(std::floor(t0 - 2.0)), r1 = int64_t(std::floor(t1 + 1.0));
    int32_t c0 = std::numeric_limits<int32_t>::max(), c1 = std::numeric_limits<int32_t>::min();
    for (int64_t r = r0; r <= r1 && r < r0 + H; ++r) {
      const LitSpan& span = lit[std::size_t(((r % H) + H) % H)];
      if (span.dark()) continue;
      c0 = std::min(c0, span.first);
      c1 = std::max(c1, span.last);
    }
    if (c0 > c1) continue;
    PixelBox b{px0, y, px1, y1};
    // Columns the same way; texels with light by an edge are reached from
    // the other edge too, so such a band is drawn across.
    if (du != 0.0 && c0 >= 2 && c1 <= W - 3) {
      double xa = x_at(double(c0) - 1.0), xb = x_at(double(c1) + 2.0);
      if (xa > xb) std::swap(xa, xb);
      b.x0 = std::max(px0, int(std::floor(xa - 0.5)) - 1);
      b.x1 = std::min(px1, int(std::ceil(xb + 0.5)) + 1);
      if (b.empty()) continue;
    }
    // A band joins the one above where that wastes little.
    if (!out.empty() && out.back().y1 == b.y0) {
      PixelBox& a = out.back();
      const PixelBox j{std::min(a.x0, b.x0), a.y0, std::max(a.x1, b.x1), b.y1};
      const int64_t waste = int64_t(j.width()) * j.height() - int64_t(a.width()) * a.height() -
                            int64_t(b.width()) * b.height();
      if (waste <= int64_t(b.width()) * b.height() / 4) {
        a = j;
        continue;
      }
    }
    out.push_back(b);
  }
  return true;
}

void flip_rows(std::vector<uint8_t>& rgba, int width, int height) {
  if (width <= 0 || height <= 0) return;
  const std::size_t row = std::size_t(width) * 4;
  if (rgba.size() < row * std::size_t(height)) return;
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(rgba.begin() + std::ptrdiff_t(row * std::size_t(top)),
                     rgba.begin() + std::ptrdiff_t(row * std::size_t(top + 1)),
                     rgba.begin() + std::ptrdiff_t(row * std::size_t(bottom)));
}

std::array<float, 16> ortho_projection(ImVec2 p, ImVec2 s, bool rows_from_top) {
  const float l = p.x, r = p.x + s.x;
  const float t = rows_from_top ? p.y + s.y : p.y, b = rows_from_top ? p.y : p.y + s.y;
  const float w = r - l != 0.0f ? r - l : 1.0f;
  const float h = t - b != 0.0f ? t - b : 1.0f;
  return {
      2.0f / w,      0.0f,          0.0f,  0.0f,  //
      0.0f,          2.0f / h,      0.0f,  0.0f,  //
      0.0f,          0.0f,          -1.0f, 0.0f,  //
      -(r + l) / w,  -(t + b) / h,  0.0f,  1.0f,
  };
}

ScissorBox scissor_box(const ImVec4& clip, ImVec2 pos, ImVec2 scale, int fb_width, int fb_height, bool rows_from_top) {
  // The rasterizer's pixel box: floor of the low sides, ceiling of the high
  // ones, cut to the framebuffer. fmax/fmin skip NaN sides.
  const double fw = fb_width, fh = fb_height;
  const double x0 = std::floor(std::fmax(0.0, (double(clip.x) - pos.x) * scale.x));
  const double y0 = std::floor(std::fmax(0.0, (double(clip.y) - pos.y) * scale.y));
  const double x1 = std::ceil(std::fmin(fw, (double(clip.z) - pos.x) * scale.x));
  const double y1 = std::ceil(std::fmin(fh, (double(clip.w) - pos.y) * scale.y));
  if (!(x1 > x0) || !(y1 > y0)) return {};
  ScissorBox b;
  b.x = engine::num::round_to<int>(x0);
  b.width = engine::num::round_to<int>(x1 - x0);
  b.height = engine::num::round_to<int>(y1 - y0);
  // GL counts rows from the bottom; a texture painted rows from the top has
  // the box's top row first.
  b.y = engine::num::round_to<int>(rows_from_top ? y0 : fh - y1);
  return b;
}

}  // namespace ui::tk
