/*
 * Runs ImGui's single-line input over a toolkit rectangle and reports its state as a response.
 * line_edit makes the toolkit's ImGui context current, enters a host window, pushes font and
 * style, and submits the input. While that call runs, ImGui calls on_edit, which filters typed
 * characters and cuts the text through trim_to_limit. paint_caret then draws from the editor
 * state, while the same font is still pushed. What was pushed is popped before the host ends and
 * the previous context returns.
 */
#include "ui/tk/line_edit.hpp"

#include <algorithm>
#include <cmath>

#include <imgui_stdlib.h>

#include "engine/text.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/item_host.hpp"

namespace ui::tk {
namespace {

// Lives on line_edit's stack; on_edit reaches it through UserData during the input call.
struct EditLimit {
  uint32_t limit = 0;
  CharFilter filter = nullptr;
};

int on_edit(ImGuiInputTextCallbackData* data) {
  const auto* lim = static_cast<const EditLimit*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter) {
    if (lim->filter == nullptr) return 0;
    const char32_t kept = lim->filter(char32_t(data->EventChar));
    // Returning 1 makes ImGui discard the character. A filter result of 0x1F600 is dropped here,
    // since the cast below would cut it to 0xF600.
    if (kept == 0 || kept > 0xFFFF) return 1;  // ImGui holds 16-bit characters
    data->EventChar = ImWchar(kept);
    return 0;
  }
  if (data->EventFlag != ImGuiInputTextFlags_CallbackEdit) return 0;
  std::string text(data->Buf, std::size_t(std::max(data->BufTextLen, 0)));
  std::size_t cursor = std::size_t(std::clamp(data->CursorPos, 0, data->BufTextLen));
  if (trim_to_limit(text, cursor, lim->limit) == 0) return 0;
  // The buffer is changed through ImGui's own calls so that its length and dirty flag stay right.
  // InsertChars leaves the cursor after the inserted text, hence the cursor is set again
  // afterwards.
  data->DeleteChars(0, data->BufTextLen);
  data->InsertChars(0, text.c_str(), text.c_str() + text.size());
  data->CursorPos = int(cursor);
  data->SelectionStart = data->SelectionEnd = data->CursorPos;
  return 0;
}

// The caller's caret: ImGui draws a 1-pixel caret in the text colour; the
// look's caret is laid over it at the same place, blinking with it. Works out
// the caret the way ImGui's single-line editor does (advances of the
// characters before it, less the editor's horizontal scroll).
void paint_caret(ImGuiContext& g, ImGuiID item, const Rect& frame, ImVec2 frame_padding, const LineEditLook& look) {
  const ImGuiInputTextState* st = ImGui::GetInputTextState(item);
  if (st == nullptr || g.ActiveId != item || g.CurrentWindow == nullptr) return;
  // With blinking on, the caret shows for the first 0.80 of each 1.20 seconds: at 1.5 the
  // remainder 0.3 shows it, at 2.1 the remainder 0.9 hides it.
  const bool visible = !g.IO.ConfigInputTextCursorBlink || st->CursorAnim <= 0.0f || std::fmod(st->CursorAnim, 1.20f) <= 0.80f;
  if (!visible || g.Font == nullptr) return;
  const int cursor = std::clamp(st->Stb.cursor, 0, st->CurLenW);
  // Glyph advances are stored at the font's own size, so they are scaled to the size in use.
  const float scale = g.FontSize / g.Font->FontSize;
  float width = 0.0f;
  for (int i = 0; i < cursor && i < st->TextW.Size; ++i) width += g.Font->GetCharAdvance(st->TextW[i]) * scale;
  const float x = std::floor(frame.min.x + frame_padding.x + width - st->ScrollX);
  // The bottom of the text line: top 10, padding 5 and font size 14 give 29, and a caret from 15.5
  // to 27.5.
  const float y = std::floor(frame.min.y + frame_padding.y + g.FontSize);
  ImDrawList* list = g.CurrentWindow->DrawList;
  if (list == nullptr) return;
  list->AddLine(ImVec2(x, y - g.FontSize + 0.5f), ImVec2(x, y - 1.5f), look.caret.to_im(), look.caret_width);
}

}  // namespace

LineEditResult line_edit(Ui& ui, const Rect& rect, Id id, std::string& text, std::string_view hint,
                         const LineEditLook& look, const LineEditOptions& options) {
  LineEditResult out;
  out.response.rect = rect;
  out.response.id = id;
  out.response.sense = Sense::clicks();
  out.response.enabled = ui.enabled;
  Context& ctx = *ui.ctx;
  if (ctx.imgui == nullptr || !ctx.in_frame) return out;

  ImGuiContext& g = *ctx.imgui;
  ImGuiContext* const prev = make_current(ctx);
  const ResolvedFont rf = resolve_font(ctx, look.font);

  // The editor stays on the painter's layer: behind real windows on the
  // background layer, in front of them on the foreground one.
  const ItemHost host = begin_item_host(ui, id, rect, "tk_editor_", true);
  ImGuiWindow* const cur = host.window;

  const Rect clip = ui.painter.clip.intersect(rect);
  ImGui::PushClipRect(clip.min, clip.max, true);
  const float saved_scale = cur->FontWindowScale;
  // Set before PushFont, which works out the current font size from the window's scale.
  cur->FontWindowScale = rf.scale;
  ImGui::PushFont(rf.font);
  const float font_px = ImGui::GetFontSize();
  // Centres the text: a height of 24 with a 14-pixel font gives 5 above. A font taller than the
  // rectangle gets 0.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, std::max((rect.height() - font_px) * 0.5f, 0.0f)));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_Text, look.text.to_vec4());
  ImGui::PushStyleColor(ImGuiCol_TextDisabled, look.hint.to_vec4());
  if (!ui.enabled) ImGui::BeginDisabled();

  ImGui::SetCursorScreenPos(rect.min);
  ImGui::SetNextItemWidth(rect.width());
  // Seeds the input's id from the toolkit's id alone, independent of the host window's id stack.
  ImGui::PushOverrideID(id.imgui_id());
  EditLimit lim{options.limit, options.filter};
  // A string_view need not end in a null, which ImGui's hint needs.
  const std::string hint_text(hint);
  // Applies to the next item submitted, so it must precede the input.
  if (options.take_focus) ImGui::SetKeyboardFocusHere();
  ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackEdit;
  if (options.filter != nullptr) flags |= ImGuiInputTextFlags_CallbackCharFilter;
  if (options.select_all) flags |= ImGuiInputTextFlags_AutoSelectAll;
  const bool edited = ImGui::InputTextWithHint("##text", hint_text.c_str(), &text, flags, on_edit, &lim);
  const ImGuiID item = ImGui::GetItemID();
  paint_caret(g, item, rect, ImGui::GetStyle().FramePadding, look);
  ImGui::PopID();
  // These queries read the last submitted item, so no other item may come between the input and
  // them.
  out.focused = ImGui::IsItemActive();
  out.deactivated = ImGui::IsItemDeactivated();
  out.response.lost_focus = out.deactivated;
  out.response.hovered = ImGui::IsItemHovered();
  out.response.contains_pointer = out.response.hovered;
  out.response.clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
  out.response.is_pointer_button_down_on = out.focused && ImGui::IsMouseDown(ImGuiMouseButton_Left);
  out.response.changed = edited;
  out.pointer_over_host = cur != nullptr && g.HoveredWindow == cur;

  if (!ui.enabled) ImGui::EndDisabled();
  // The counts must match the five colours and two variables pushed above.
  ImGui::PopStyleColor(5);
  ImGui::PopStyleVar(2);
  // Restored before PopFont, which recomputes the font size from it.
  cur->FontWindowScale = saved_scale;
  ImGui::PopFont();
  ImGui::PopClipRect();
  end_item_host(host);
  ImGui::SetCurrentContext(prev);
  return out;
}

std::size_t trim_to_limit(std::string& text, std::size_t& cursor, uint32_t limit) {
  const std::size_t count = engine::text::char_count(text);
  // A limit of 0 is no exemption: it empties the text.
  if (count <= limit) return 0;
  std::size_t excess = count - limit;
  cursor = std::min(cursor, text.size());
  auto is_cont = [&](std::size_t i) { return (uint8_t(text[i]) & 0xC0) == 0x80; };
  // The newest input ends at the cursor: take the excess from there first.
  std::size_t start = cursor;
  // Steps back by whole UTF-8 code points. "abXYcd" with cursor 4 and limit 4 loses "XY", leaving
  // "abcd" with cursor 2.
  while (excess > 0 && start > 0) {
    --start;
    while (start > 0 && is_cont(start)) --start;
    --excess;
  }
  std::size_t removed = cursor - start;
  text.erase(start, removed);
  cursor = start;
  // Too little before the cursor: the rest goes from the end.
  if (excess > 0) {
    // "abcdef" with cursor 1 and limit 3 has lost "a" by now; keeping "bcd" drops "ef", 3 bytes in
    // all.
    const std::string_view keep = engine::text::take_chars(text, limit);
    removed += text.size() - keep.size();
    text.resize(keep.size());
    cursor = std::min(cursor, text.size());
  }
  return removed;
}

}  // namespace ui::tk
