// One frame of a busy screen built from the kit: a header with tabs, two
// panels, three cards, a dozen buttons, two selectors and twelve table rows,
// with the pointer resting on one of the rows. The goal is well under a
// millisecond of CPU per frame in the steady state.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/context.hpp"

namespace {

namespace tk = ui::tk;
namespace hud = ui::hud;
namespace theme = ui::theme;
using ui::Icon;

enum class Tab : uint8_t { Overview, Aircraft, Market };

const std::vector<hud::SegItem<Tab>> TABS = {
    {Tab::Overview, Icon::Headquarters, "Overview"}, {Tab::Aircraft, Icon::Fleet, "Aircraft"}, {Tab::Market, Icon::Market, "Market"}};
// The numbers are the values that Screen::filter takes, so its initial 0 selects "All".
const std::vector<std::pair<int, std::string_view>> FILTER = {{0, "All"}, {1, "Active"}, {2, "Grounded"}, {3, "Leased"}};

// What the screen remembers between frames. draw() rebuilds every widget from it and hands tab and
// filter to the selectors by reference, while a clicked card writes selected_card.
struct Screen {
  Tab tab = Tab::Aircraft;
  int filter = 0;
  int selected_card = 1;
  std::vector<std::string> rows;
};

// Lays out the whole screen anew on each call: the header with its tabs, then two columns side by
// side, actions and cards on the left and the departures board on the right.
void draw(tk::Context& c, Screen& s) {
  tk::Ui ui = tk::root_ui(c, tk::Id::make("screen"), tk::Rect::from_xyxy(0, 0, 1600, 960),
                          tk::layer_painter(c, tk::Layer::Background));
  hud::screen_header(ui, Icon::Fleet, "Fleet", "Aircraft, maintenance and leases", [&](tk::Ui& slot) {
    hud::segmented_ex(slot, "tabs", s.tab, std::span(TABS), 0, 36, theme::ACCENT_ORANGE);
  });
  ui.horizontal_top([&](tk::Ui& row) {
    row.with_layout_sized({500, 0}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& left) {
      hud::HudPanel{.title = "Actions", .accent = theme::ACCENT_ORANGE, .padding = 14, .icon = Icon::Wrench}
          .with_badge("3 due", theme::GOLD)
          .show(left, [&](tk::Ui& in) {
            for (int i = 0; i < 3; ++i) {
              in.horizontal([&](tk::Ui& line) {
                hud::game_button(line, "Buy", Icon::Plus, hud::STYLE_PRIMARY);
                hud::game_button(line, "Lease", {}, hud::STYLE_BLUE);
                // The locked variant is built by hand because game_button is called here without a
                // way to pass the lock text.
                hud::GameButton{.label = "Sell", .style = hud::STYLE_DANGER}.with_locked("Reach level 2").show(line);
                hud::game_button(line, "", Icon::Info, hud::STYLE_SECONDARY);
              });
            }
            for (int i = 0; i < 3; ++i) {
              // The three cards share the same label, so the loop index goes into the id to tell
              // them apart.
              hud::HudCard card = hud::HudCard::make(std::pair<std::string_view, int>("card", i));
              card.selected = i == s.selected_card;
              // The highlight is decided before the card is shown, so a click takes full effect on
              // the next frame. With card 1 selected, a click on card 0 sets selected_card to 0
              // after card 0 was drawn plain; card 1 is then drawn plain too, and card 0 lights up
              // one frame later.
              if (card.show(in, [&](tk::Ui& body) { body.label("A320neo  ·  180 seats"); }).clicked) s.selected_card = i;
            }
          });
    });
    row.with_layout_sized({0, 0}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& right) {
      hud::HudPanel{.title = "Departures", .accent = theme::ACCENT_BLUE, .padding = 10, .icon = Icon::Clock}.show(
          right, [&](tk::Ui& in) {
            hud::segmented(in, "filter", s.filter, std::span(FILTER));
            for (std::size_t i = 0; i < s.rows.size(); ++i) {
              // The row index is part of the id for the same reason as with the cards, and the
              // third row (i == 2) is the one passed as true.
              hud::board_row(in, std::pair<std::string_view, std::size_t>("dep", i), i == 2, [&](tk::Ui& cells) {
                cells.horizontal([&](tk::Ui& line) {
                  line.label(s.rows[i]);
                  hud::chip(line, "On time", theme::POSITIVE_GREEN, false);
                });
              });
            }
          });
    });
  });
}

void BM_WidgetScreenFrame(benchmark::State& state) {
  auto ctx = tk::create_context();
  theme::install(*ctx);
  Screen s;
  // Numbers run from 100 in steps of 17 up to 287, so each row has its own text to lay out.
  for (int i = 0; i < 12; ++i) s.rows.push_back("HV " + std::to_string(100 + 17 * i) + "  Lisbon");
  tk::FrameInput in;
  in.screen_rect = tk::Rect::from_xyxy(0, 0, 1600, 960);
  // x = 900 lies to the right of the 500-wide left column, which puts the pointer over the
  // departures side.
  in.pointer = ImVec2(900, 400);
  // Warm up: fonts baked, animations settled.
  for (int i = 0; i < 30; ++i) tk::run_frame(*ctx, in, [&](tk::Context& c) { draw(c, s); });
  std::size_t vertices = 0;
  for (auto _ : state) {
    const tk::FrameOutput out = tk::run_frame(*ctx, in, [&](tk::Context& c) { draw(c, s); });
    vertices = std::size_t(out.draw_data->TotalVtxCount);
    benchmark::DoNotOptimize(out.draw_data);
  }
  // The count from the last timed frame; a change here means the screen draws something different,
  // so timings no longer compare directly.
  state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_WidgetScreenFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
