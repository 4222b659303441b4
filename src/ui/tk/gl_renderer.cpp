#include "ui/tk/gl_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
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
out vec2 uv;
out vec4 color;
void main() {
  uv = in_uv;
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

// An opaque layer's quad, drawn with blending off and a white vertex
// colour: the texel alone. A software driver copies such a quad's texels
// straight through rather than running a shader for each pixel.
constexpr const char* COPY_FRAGMENT_SHADER = R"(#version 330 core
in vec2 uv;
in vec4 color;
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

GLuint new_texture(uint32_t width, uint32_t height, const uint8_t* texels, bool grey = false) {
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
  if (grey) {
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, GREY_SWIZZLE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GLsizei(width), GLsizei(height), 0, GL_RED, GL_UNSIGNED_BYTE, texels);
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
    return true;
  });
  if (!doomed.empty()) glDeleteTextures(GLsizei(doomed.size()), doomed.data());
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
  glUseProgram(r.copy_program);
  glUniform1i(r.loc_copy_texture, 0);
  glUniformMatrix4fv(r.loc_copy_projection, 1, GL_FALSE, proj.data());
  glUseProgram(r.program);
  glUniform1i(r.loc_texture, 0);
  glUniformMatrix4fv(r.loc_projection, 1, GL_FALSE, proj.data());
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(r.vao);
  glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.ebo);
}

GLuint texture_for(const GlRenderer& r, ImTextureID id) {
  const auto it = r.textures.find(id);
  // Unknown ids draw untextured, as in the rasterizer.
  return it == r.textures.end() ? r.white : it->second.name;
}

void draw_list(const GlRenderer& r, const ImDrawList& list, const Target& t) {
  constexpr GLenum INDEX_TYPE = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.VtxBuffer.Size) * GLsizeiptr(sizeof(ImDrawVert)), list.VtxBuffer.Data,
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.IdxBuffer.Size) * GLsizeiptr(sizeof(ImDrawIdx)),
               list.IdxBuffer.Data, GL_STREAM_DRAW);
  // The list before may have ended with the other program.
  GLuint used = r.program;
  glUseProgram(used);
  bool copying = false;  // blending off: textured commands draw their texels alone
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    if (cmd.UserCallback != nullptr) {
      if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
        setup_state(r, t);
        used = r.program;
        copying = false;
      } else if (cmd.UserCallback == DRAW_BLEND_OFF) {
        glDisable(GL_BLEND);
        copying = true;
      } else if (cmd.UserCallback == DRAW_BLEND_ON) {
        glEnable(GL_BLEND);
        copying = false;
      } else {
        cmd.UserCallback(&list, &cmd);
      }
      continue;
    }
    if (cmd.ElemCount == 0) continue;
    const ScissorBox box = scissor_box(cmd.ClipRect, t.pos, t.scale, t.fb_width, t.fb_height, t.rows_from_top);
    if (box.empty()) continue;
    glScissor(box.x, box.y, box.width, box.height);
    const GLuint want = cmd.GetTexID() == UNTEXTURED ? r.flat_program : copying ? r.copy_program : r.program;
    if (want != used) glUseProgram(used = want);
    glBindTexture(GL_TEXTURE_2D, texture_for(r, cmd.GetTexID()));
    glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(cmd.ElemCount), INDEX_TYPE,
                             reinterpret_cast<void*>(std::size_t(cmd.IdxOffset) * sizeof(ImDrawIdx)),
                             GLint(cmd.VtxOffset));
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
  loc_flat_projection = other.loc_flat_projection;
  copy_program = std::exchange(other.copy_program, 0);
  loc_copy_projection = other.loc_copy_projection;
  loc_copy_texture = other.loc_copy_texture;
  vao = std::exchange(other.vao, 0);
  vbo = std::exchange(other.vbo, 0);
  ebo = std::exchange(other.ebo, 0);
  loc_projection = other.loc_projection;
  loc_texture = other.loc_texture;
  white = std::exchange(other.white, 0);
  fbo = std::exchange(other.fbo, 0);
  textures = std::exchange(other.textures, {});
  retired = std::exchange(other.retired, {});
  frame_nr = other.frame_nr;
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
  auto flat = link(VERTEX_SHADER, FLAT_FRAGMENT_SHADER);
  if (!flat) {
    destroy_gl_renderer(r);
    return std::unexpected(flat.error());
  }
  r.flat_program = *flat;
  r.loc_flat_projection = glGetUniformLocation(r.flat_program, "projection");
  auto copy = link(VERTEX_SHADER, COPY_FRAGMENT_SHADER);
  if (!copy) {
    destroy_gl_renderer(r);
    return std::unexpected(copy.error());
  }
  r.copy_program = *copy;
  r.loc_copy_projection = glGetUniformLocation(r.copy_program, "projection");
  r.loc_copy_texture = glGetUniformLocation(r.copy_program, "tex");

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
  for (const auto& [id, t] : r.textures) names.push_back(t.name);
  for (const RetiredTexture& t : r.retired) names.push_back(t.name);
  if (r.white != 0) names.push_back(r.white);
  if (!names.empty()) glDeleteTextures(GLsizei(names.size()), names.data());
  if (r.vbo != 0) glDeleteBuffers(1, &r.vbo);
  if (r.ebo != 0) glDeleteBuffers(1, &r.ebo);
  if (r.vao != 0) glDeleteVertexArrays(1, &r.vao);
  if (r.fbo != 0) glDeleteFramebuffers(1, &r.fbo);
  if (r.program != 0) glDeleteProgram(r.program);
  if (r.flat_program != 0) glDeleteProgram(r.flat_program);
  if (r.copy_program != 0) glDeleteProgram(r.copy_program);
  r.textures.clear();
  r.retired.clear();
  r.program = r.flat_program = r.copy_program = r.vao = r.vbo = r.ebo = r.white = r.fbo = 0;
  r.loc_projection = r.loc_texture = r.loc_flat_projection = r.loc_copy_projection = r.loc_copy_texture = -1;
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
  t.name = new_texture(t.width, t.height, data, grey);
  if (it != r.textures.end()) {
    retire(r, it->second.name);
    it->second = t;
  } else {
    r.textures.emplace(atlas.id, t);
  }
}

void apply_updates(GlRenderer& r, std::span<const TextureUpdate> updates) {
  for (const TextureUpdate& u : updates) {
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> texels = std::visit(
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
      t.name = new_texture(w, h, texels.data());
      if (it != r.textures.end()) {
        retire(r, it->second.name);
        it->second = t;
      } else {
        r.textures.emplace(u.id, t);
      }
      continue;
    }
    if (it == r.textures.end() || it->second.freed) continue;
    const GlTexture& t = it->second;
    const uint64_t x = (*u.delta.pos)[0];
    const uint64_t y = (*u.delta.pos)[1];
    if (x >= t.width || y >= t.height) continue;
    const auto cw = uint32_t(std::min<uint64_t>(w, t.width - x));
    const auto ch = uint32_t(std::min<uint64_t>(h, t.height - y));
    glBindTexture(GL_TEXTURE_2D, t.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows of the patch keep their full length; only cw texels of each are used.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(w));
    glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(x), GLint(y), GLsizei(cw), GLsizei(ch), GL_RGBA, GL_UNSIGNED_BYTE,
                    texels.data());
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

void render(GlRenderer& r, const ImDrawData* frame, int fb_width, int fb_height,
            const std::array<float, 4>* clear_color) {
  if (fb_width <= 0 || fb_height <= 0 || r.program == 0) {
    r.frame_nr++;
    return;
  }
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, fb_width, fb_height);
  if (clear_color != nullptr) {
    const auto& c = *clear_color;
    glClearColor(c[0], c[1], c[2], c[3]);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (frame != nullptr && frame->Valid && frame->CmdListsCount > 0) {
    const Target t{frame->DisplayPos, frame->DisplaySize, frame->FramebufferScale, fb_width, fb_height, false};
    setup_state(r, t);
    for (int n = 0; n < frame->CmdListsCount; ++n) draw_list(r, *frame->CmdLists[n], t);
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
  }
  r.frame_nr++;
  sweep(r);
}

void render_passes(GlRenderer& r, std::span<const OffscreenPass> passes) {
  if (passes.empty() || r.program == 0) return;
  if (r.fbo == 0) glGenFramebuffers(1, &r.fbo);
  for (const OffscreenPass& p : passes) {
    if (p.list == nullptr || p.width <= 0 || p.height <= 0) continue;
    const auto w = uint32_t(p.width), h = uint32_t(p.height);
    auto it = r.textures.find(p.texture);
    if (it == r.textures.end() || it->second.freed || it->second.width != w || it->second.height != h) {
      GlTexture t;
      t.width = w;
      t.height = h;
      t.name = new_texture(w, h, nullptr);
      // A layer is shown texel for pixel: the nearest texel is the one
      // bilinear filtering would give, for a fraction of a software
      // driver's work.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      if (it != r.textures.end()) {
        retire(r, it->second.name);
        it->second = t;
      } else {
        it = r.textures.emplace(p.texture, t).first;
      }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, r.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, it->second.name, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) continue;
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, p.width, p.height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const ImVec2 pos(float(p.x) / p.scale.x, float(p.y) / p.scale.y);
    const ImVec2 size(float(p.width) / p.scale.x, float(p.height) / p.scale.y);
    const Target t{pos, size, p.scale, p.width, p.height, true};
    setup_state(r, t);
    draw_list(r, *p.list, t);
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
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
