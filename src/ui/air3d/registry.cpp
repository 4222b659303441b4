// The 44 aircraft geometries, built once on first use.
#include <algorithm>

#include "ui/air3d/models.hpp"
#include "ui/air3d/spec.hpp"

namespace ui::air3d::spec {

namespace {

// Every code of the registry, in registry order, as one run of text.
constexpr std::string_view CODE_RUN =
    "A320B738A319A321A21XB737B739B38MB39MB38FB752B75FB763A332A333A339A33FB788B789B78X"
    "A359A35KB772B77WB779B77FB744B748B48FA388B1900DAT46AT76AT7FDH8DCRJ9E170E175E190E195"
    "E290E295BCS1BCS3";

// Cuts the run into codes: four letters each, except the one six-letter code.
std::array<std::string_view, TYPE_COUNT> cut_codes() {
  // The views point into CODE_RUN, which has static storage, so they stay valid after this
  // returns.
  std::array<std::string_view, TYPE_COUNT> codes{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < TYPE_COUNT; ++i) {
    // The six-letter test comes first because a plain four-letter cut would put every later code
    // out of step: B1900D starts at 120, so the next code is cut at 126. Near the end substr just
    // returns fewer letters.
    const std::size_t len = CODE_RUN.substr(at, 6) == "B1900D" ? 6 : 4;
    codes[i] = CODE_RUN.substr(at, len);
    at += len;
  }
  return codes;
}

// Puts the painted name between the two decks of a double-decker.
void two_deck_title(Spec& s) {
  // Any other number of window rows leaves the title as it was.
  if (s.windows.size() != 2) return;
  const Windows& r0 = s.windows[0];
  const Windows& r1 = s.windows[1];
  s.title_z = (r0.z + r1.z) / 2.0f;
  // Half of what the row spacing leaves after r0.h, but at least 0.45: rows at 3 and 6 with h 0.5
  // give 1.25, while a spacing of 1 would give 0.25 and so takes 0.45.
  s.title_height = std::max((r1.z - r0.z - r0.h) / 2.0f, 0.45f);
}

}  // namespace

std::vector<Entry> registry() {
  namespace m = models;
  const auto codes = cut_codes();
  std::vector<Entry> out;
  out.reserve(TYPE_COUNT);
  std::size_t i = 0;
  // Codes are paired with specs purely by call order, so the calls below must follow CODE_RUN
  // exactly; one inserted or moved call mislabels others, and one too many reads past the array.
  const auto add = [&](Spec s) { out.push_back(Entry{codes[i++], std::move(s)}); };

  const Spec base_a320 = a320();
  const Spec base_b738 = b738();
  add(a320());
  add(b738());
  add(m::a319(base_a320));
  add(m::a321(base_a320));
  add(m::a21x(base_a320));
  add(m::b737(base_b738));
  add(m::b739(base_b738));
  add(m::b38m(base_b738));
  add(m::b39m(base_b738));
  add(m::freighter(base_b738));
  add(m::build(m::b752()));
  add(m::freighter(m::build(m::b752())));
  add(m::build(m::b763()));
  add(m::build(m::a332()));
  add(m::build(m::a333()));
  add(m::build(m::a339()));
  add(m::build(m::a33f()));
  add(m::build(m::b788()));
  add(m::build(m::b789()));
  add(m::build(m::b78x()));
  add(m::build(m::a359()));
  add(m::build(m::a35k()));
  add(m::build(m::b772()));
  add(m::build(m::b77w()));
  add(m::build(m::b779()));
  add(m::build(m::b77f()));
  add(m::build(m::b744()));
  add(m::build(m::b748()));
  add(m::build(m::b48f()));
  Spec a388 = m::build(m::a388());
  // Has to run before the move on the next line empties the local spec.
  two_deck_title(a388);
  add(std::move(a388));
  add(m::build(m::b1900d()));
  add(m::build(m::at46()));
  add(m::build(m::at76()));
  add(m::build(m::at7f()));
  add(m::build(m::dh8d()));
  add(m::build(m::crj9()));
  add(m::build(m::e170()));
  add(m::build(m::e175()));
  add(m::build(m::e190()));
  add(m::build(m::e195()));
  add(m::build(m::e290()));
  add(m::build(m::e295()));
  add(m::build(m::bcs1()));
  add(m::build(m::bcs3()));
  return out;
}

const std::vector<Entry>& entries() {
  // Built on the first call, with concurrent first callers waiting for it; the list never changes
  // afterwards, so pointers into it stay good.
  static const std::vector<Entry> list = registry();
  return list;
}

const Spec* spec(std::string_view code) {
  // Exact, case-sensitive match by linear search; an unknown code gives null, which callers must
  // check.
  for (const Entry& e : entries())
    if (e.code == code) return &e.spec;
  return nullptr;
}

}  // namespace ui::air3d::spec
