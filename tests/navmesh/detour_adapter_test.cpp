/*
 * Converts navmesh tiles between their stored form and Detour's, and checks that nothing is lost
 * and that damaged input is refused. One fixture tile with a link, a cylinder and a door feeds
 * both tests. The first converts it to Detour's form and back and compares the bytes; the second
 * damages a fresh copy for each case and looks for the matching words in the error text.
 */
#include "navmesh/detour_adapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/navmesh/support/test_tiles.h"

namespace {

navmesh_test::TestTileSpec TileWithExtras() {
  navmesh_test::TestTileSpec layout;
  // The last two values, 1.75 and 3, are read back after conversion as the connection's cost
  // factor and link type index.
  layout.links.push_back({Vector3(2, 0, 2), Vector3(6, 0, 2), 0.5f, 1.75f, 3});
  layout.extras.cylinders.push_back({Vector3(8, 0, 8), 1.0f});
  layout.extras.doors.push_back({0x1234, 7, 0, -1});
  layout.extras.doorPolygons.push_back({0, -1});
  return layout;
}

TEST(DetourAdapterTest, StoredTileReachesDetourWithItsExtras) {
  const std::vector<unsigned char> stored = navmesh_test::BuildStoredTile(TileWithExtras());
  ASSERT_FALSE(stored.empty());
  zrn::DetourTileData tile;
  std::string error;
  // This has to be an assertion that stops the test, because the header is copied out of the
  // tile's data right after it.
  ASSERT_TRUE(zrn::StoredTileToDetour(stored.data(), stored.size(), tile, error)) << error;
  dtMeshHeader header;
  std::memcpy(&header, tile.data.get(), sizeof(header));
  // The converted header carries Detour's version, which the stored form does not: a stored tile
  // marked with version 7 is refused in the test below.
  EXPECT_EQ(header.version, DT_NAVMESH_VERSION);
  ASSERT_EQ(header.offMeshConCount, 1);
  ASSERT_EQ(tile.extras.offMesh.size(), 1u);
  EXPECT_FLOAT_EQ(tile.extras.offMesh[0].costFactor, 1.75f);
  EXPECT_EQ(tile.extras.offMesh[0].linkTypeIndex, 3u);
  ASSERT_EQ(tile.extras.cylinders.size(), 1u);
  EXPECT_FLOAT_EQ(tile.extras.cylinders[0].radius, 1.0f);
  ASSERT_EQ(tile.extras.doors.size(), 1u);
  EXPECT_EQ(tile.extras.doors[0].owner, 0x1234u);

  // Back to the stored form: byte for byte what was stored.
  EXPECT_EQ(zrn::DetourTileToStored(tile.data.get(), static_cast<size_t>(tile.size), tile.extras), stored);
}

// Offsets inside the stored tile of the fixture.
size_t PolysOffset(const dtMeshHeader& header) {
  // The polygons follow the header and the vertices, each rounded up to four bytes. A vertex takes
  // 12 bytes, three floats, so 5 vertices fill 60 bytes and need no padding.
  return ((sizeof(dtMeshHeader) + 3) & ~size_t{3}) + ((12 * static_cast<size_t>(header.vertCount) + 3) & ~size_t{3});
}

TEST(DetourAdapterTest, UnsoundStoredTilesAreRefusedWithTheReason) {
  const std::vector<unsigned char> sound = navmesh_test::BuildStoredTile(TileWithExtras());
  ASSERT_FALSE(sound.empty());
  // The cases compute their offsets from the counts in this sound header. The lambdas hold it by
  // reference, so it must stay alive and unchanged until the loop has run.
  dtMeshHeader header;
  std::memcpy(&header, sound.data(), sizeof(header));
  // Copying bytes avoids writing through a misaligned or wrongly typed pointer. The offset is not
  // checked, so it must leave room for four bytes inside the data.
  const auto setInt = [](std::vector<unsigned char>& data, size_t offset, int32_t value) {
    std::memcpy(data.data() + offset, &value, sizeof(value));
  };
  struct Case {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> damage;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"cut inside the header", [](auto& d) { d.resize(40); }, "shorter than its header"},
      {"cut inside the arrays", [](auto& d) { d.resize(d.size() / 2); }, "run past"},
      {"wrong magic", [&](auto& d) { setInt(d, 0, 0x12345678); }, "magic"},
      {"Detour's own version", [&](auto& d) { setInt(d, 4, 7); }, "version 7"},
      {"negative polygon count",
       [&](auto& d) { setInt(d, offsetof(dtMeshHeader, polyCount), -1); }, "counts"},
      {"no links", [&](auto& d) { setInt(d, offsetof(dtMeshHeader, maxLinkCount), 0); }, "counts"},
      {"vertex outside the tile",
       [&](auto& d) {
         // 0xFFF0 is index 65520, far past the fixture's vertices; it replaces the first corner of
         // the first polygon.
         const uint16_t far = 0xFFF0;
         std::memcpy(d.data() + PolysOffset(header) + offsetof(dtPoly, verts), &far, sizeof(far));
       },
       "outside the tile"},
      {"detail mesh without triangles",
       [&](auto& d) {
         // The first detail mesh's triangle count: after the polygons and links.
         const size_t detailMeshes = PolysOffset(header) + sizeof(dtPoly) * static_cast<size_t>(header.polyCount) +
                                     sizeof(dtLink) * static_cast<size_t>(header.maxLinkCount);
         // The triangle count is a single byte, so one assignment clears it without touching its
         // neighbours.
         d[detailMeshes + offsetof(dtPolyDetail, triCount)] = 0;
       },
       "detail mesh 0"},
      {"vertex not a number",
       [&](auto& d) {
         const float nan = std::nanf("");
         // Adding 4 skips the x of the first vertex, so its y becomes the bad coordinate.
         std::memcpy(d.data() + ((sizeof(dtMeshHeader) + 3) & ~size_t{3}) + 4, &nan, sizeof(nan));
       },
       "not numbers"},
      {"bounds inverted",
       [&](auto& d) {
         const float below = -1.0f;
         // Only the first component of the upper bound, its x, is overwritten.
         std::memcpy(d.data() + offsetof(dtMeshHeader, bmax), &below, sizeof(below));
       },
       "inverted"},
      {"vertex moved out of the tile",
       [&](auto& d) {
         const float far = 100.0f;
         // Here the first vertex's x moves to 100 while the header's bounds stay as they were, so
         // the two disagree.
         std::memcpy(d.data() + ((sizeof(dtMeshHeader) + 3) & ~size_t{3}), &far, sizeof(far));
       },
       "outside its bounds"},
      {"door list past its entries",
       [&](auto& d) {
         // The door link's closed head is the second field after the owner
         // and id, before the door polygon entry, the cylinder count and the cylinder.
         setInt(d, d.size() - 16 - 4 - 8 - 24 + 12, 5);
       },
       "door"},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> damaged = sound;
    c.damage(damaged);
    zrn::DetourTileData tile;
    std::string error;
    EXPECT_FALSE(zrn::StoredTileToDetour(damaged.data(), damaged.size(), tile, error)) << c.name;
    // Matching the reason as well as the failure shows that the intended check refused the tile,
    // and not another one that happened to come first.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
