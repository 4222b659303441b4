// Whether a plain line of a driven frame is set in the body style, the
// toolkit's default label (Barlow at the body size): a note a screen writes
// without a size of its own must not come out a size smaller.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "../driver.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/text.hpp"

namespace ui::test {

// The text drawn on one line exactly as wide and high as the body style lays it out.
inline ::testing::AssertionResult in_body_text(Driver& d, std::string_view text) {
  const tk::probe::Text* shown = nullptr;
  for (const tk::probe::Text& t : d.probe().texts)
    if (t.text == text) shown = &t;
  if (shown == nullptr) return ::testing::AssertionFailure() << "not drawn: " << text;
  const ImVec2 body = tk::layout(d.ctx(), tk::LayoutJob::simple(std::string(text),
                                                                {theme::TYPE_BODY, tk::FontFamily::proportional()},
                                                                theme::TEXT_MUTED, tk::INF))
                          ->size();
  const ImVec2 got = shown->rect.size();
  if (std::abs(got.x - body.x) > 0.5f || std::abs(got.y - body.y) > 0.5f)
    return ::testing::AssertionFailure() << text << ": drawn " << got.x << " x " << got.y << ", the body style makes "
                                         << body.x << " x " << body.y;
  return ::testing::AssertionSuccess();
}

}  // namespace ui::test
