// Writes every type's mesh as Wavefront OBJ (one group per part tag) when
// TW_AIR3D_DUMP_DIR names a folder; tools/air3d/views.py turns the files into
// PNG views for looking at the geometry.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ui/air3d/mesh.hpp"

namespace mesh = ui::air3d::mesh;
namespace spec = ui::air3d::spec;

namespace {

// Indexed by the numeric value of mesh::Part, so the order must follow that enum. A name left out
// at the end would be a null pointer here, not a compile error.
constexpr const char* PART_NAMES[mesh::PART_COUNT] = {
    "Fuselage", "Wing",       "TipBlade", "Stab",        "Fin",   "Cowl", "InletLip", "InletDuct", "Fan",       "Spinner",
    "NozzleDark", "CoreCowl", "ExhaustPlug", "Pylon", "GearStrut", "Tyre", "Hub",     "Exhaust",   "PropBlade", "GearFairing"};

void write_obj(const mesh::Mesh& m, const std::filesystem::path& path) {
  std::ofstream out(path);
  // Room for the longest line: a float prints to at most 46 characters with %.5f, so three of them
  // with "vn ", spaces, newline and terminator take 145.
  char line[160];
  for (const auto& p : m.positions) {
    std::snprintf(line, sizeof line, "v %.5f %.5f %.5f\n", static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    out << line;
  }
  for (const auto& n : m.normals) {
    std::snprintf(line, sizeof line, "vn %.5f %.5f %.5f\n", static_cast<double>(n.x), static_cast<double>(n.y),
                  static_cast<double>(n.z));
    out << line;
  }
  // Matches no part, so the first triangle opens a group. A part that comes back later repeats its
  // "g" line under the same name.
  int current = -1;
  for (std::size_t t = 0; t < m.triangles.size(); ++t) {
    const int part = static_cast<int>(m.parts[t]);
    if (part != current) {
      out << "g " << PART_NAMES[part] << '\n';
      current = part;
    }
    const auto& tri = m.triangles[t];
    // OBJ counts from 1, and normals run parallel to positions, so one index serves both: triangle
    // {0, 1, 2} becomes "f 1//1 2//2 3//3".
    out << "f " << tri[0] + 1 << "//" << tri[0] + 1 << ' ' << tri[1] + 1 << "//" << tri[1] + 1 << ' ' << tri[2] + 1
        << "//" << tri[2] + 1 << '\n';
  }
}

}  // namespace

TEST(Air3dMeshDump, WritesObjFilesWhenAsked) {
  const char* dir = std::getenv("TW_AIR3D_DUMP_DIR");
  if (dir == nullptr || *dir == '\0') GTEST_SKIP() << "set TW_AIR3D_DUMP_DIR to write OBJ files";
  // An ofstream does not create missing folders.
  std::filesystem::create_directories(dir);
  for (const spec::Entry& e : spec::entries()) {
    const auto path = std::filesystem::path(dir) / (std::string(e.code) + ".obj");
    write_obj(mesh::build(e.spec), path);
    EXPECT_TRUE(std::filesystem::exists(path));
  }
}
