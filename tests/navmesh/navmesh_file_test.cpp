/*
 * Saves small meshes to bytes, loads them into other meshes and checks what survives, what is
 * refused and what is logged. Tests patch the saved bytes at fixed offsets to make damaged files.
 * These rest on one layout: a 48-byte header, a table of 4 bytes for each tile slot, then tile
 * records with 16 bytes ahead of their data. The fixture swaps the engine's log sink for one that
 * fills a shared list of lines, so a refusal can be matched to its message.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/zrn/input_stream.h"
#include "navmesh/navmesh_path_query.h"
#include "navmesh/path_graph_navmesh.h"
#include "src/system/byte_buffer.h"
#include "src/system/engine_log.h"
#include "src/system/streams.h"
#include "tests/navmesh/support/test_mesh.h"

namespace {

// The sink is a plain function and can't carry a fixture's state, so the lines live in a static
// that both can reach.
std::vector<std::string>& NavMeshFileLines() {
  static std::vector<std::string> lines;
  return lines;
}

// Each line is copied into a string, so it doesn't depend on the logger's buffer lasting.
void CaptureNavMeshFileLine(uint32_t, uint32_t, const char* text) { NavMeshFileLines().push_back(text); }

// The list is emptied before the sink goes in, so a test sees just its own lines. The earlier sink
// is put back afterwards, or other tests in the same program would go on logging here.
class NavMeshFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NavMeshFileLines().clear();
    previousSink_ = zrn::SetEngineLogSink(&CaptureNavMeshFileLine);
  }
  void TearDown() override { zrn::SetEngineLogSink(previousSink_); }

  static std::vector<unsigned char> Save(const zrn::PathGraphNavMesh& mesh) {
    // Declared before the stream that writes into it, so it is destroyed after it. The bytes are
    // copied out for the caller to keep and patch.
    zrn::ByteBuffer buffer;
    zrn::CMemoryOutputStream out(&buffer);
    EXPECT_TRUE(mesh.WriteNavMeshFile(out));
    return std::vector<unsigned char>(buffer.Data(), buffer.Data() + buffer.Length());
  }
  static bool Load(zrn::PathGraphNavMesh& mesh, const std::vector<unsigned char>& file) {
    zrn::CBufferInputStream in(file.data(), file.size());
    return mesh.ReadNavMeshFile(in);
  }
  static bool Logged(const std::string& part) {
    for (const std::string& line : NavMeshFileLines()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  static void SetInt(std::vector<unsigned char>& file, size_t offset, int32_t value) {
    // Copied bytewise because an offset into the file needn't be aligned for an int. The caller
    // must keep offset + 4 within the file.
    std::memcpy(file.data() + offset, &value, sizeof(value));
  }
  static int32_t IntAt(const std::vector<unsigned char>& file, size_t offset) {
    int32_t value;
    std::memcpy(&value, file.data() + offset, sizeof(value));
    return value;
  }

 private:
  zrn::EngineLogSink previousSink_ = nullptr;
};

// A 3 by 1 mesh with tiles in slots 0 and 2.
std::unique_ptr<zrn::PathGraphNavMesh> TwoTileMesh(uint64_t& first, uint64_t& third) {
  auto mesh = navmesh_test::MakeTestMesh(3, 1);
  navmesh_test::TestTileSpec layout;
  first = navmesh_test::AddTestTile(*mesh, layout);
  // The same layout is reused. The middle tile is added so that the last one lands in slot 2, and
  // is then removed to leave a gap in the table.
  layout.tileX = 1;
  navmesh_test::AddTestTile(*mesh, layout);
  layout.tileX = 2;
  // Tile 2 spans x 32 to 48, so the cylinder stands in its middle. It is added last so that no
  // other tile gets it.
  layout.extras.cylinders.push_back({Vector3(40, 0, 8), 0.5f});
  third = navmesh_test::AddTestTile(*mesh, layout);
  // Slot 1 empties again.
  mesh->ReplaceTile(1, 0, {}, false);
  return mesh;
}

TEST_F(NavMeshFileTest, SavedTilesComeBackWithTheirReferencesAndTheTableGivesRecordOffsets) {
  uint64_t first = 0, third = 0;
  const auto mesh = TwoTileMesh(first, third);
  // Salt 1, slot 0: the first tile's reference.
  EXPECT_EQ(first, 0x1000000000000u);
  ASSERT_NE(third, 0u);
  const std::vector<unsigned char> file = Save(*mesh);

  // The header holds the magic at 0, the version at 4, the number of tiles at 8 and the number of
  // slots at 40.
  EXPECT_EQ(std::memcmp(file.data(), "TESM", 4), 0);
  EXPECT_EQ(IntAt(file, 4), 6);
  EXPECT_EQ(IntAt(file, 8), 2);
  EXPECT_EQ(IntAt(file, 40), 3);
  // Past the header and three table entries, a record begins with its 8-byte reference, then the
  // size of its data.
  const int32_t firstSize = IntAt(file, 48 + 3 * 4 + 8);
  // Table entries count from the first record, with -1 for an empty slot. If the first tile has
  // 1000 bytes of data, slot 2 holds 1016.
  EXPECT_EQ(IntAt(file, 48), 0);
  EXPECT_EQ(IntAt(file, 52), -1);
  EXPECT_EQ(IntAt(file, 56), firstSize + 16);

  // Starts as a 1 by 1 mesh, so slot 2 can exist only if the load takes the grid from the file.
  auto loaded = navmesh_test::MakeTestMesh(1, 1);
  ASSERT_TRUE(Load(*loaded, file));
  const dtNavMesh& detour = *loaded->DetourMesh();
  EXPECT_EQ(detour.getTileRefAt(0, 0, 0), first);
  EXPECT_EQ(detour.getTileRefAt(2, 0, 0), third);
  EXPECT_EQ(detour.getTileRefAt(1, 0, 0), 0u);
  ASSERT_NE(loaded->ExtrasAt(2, 0), nullptr);
  EXPECT_EQ(loaded->ExtrasAt(2, 0)->cylinders.size(), 1u);
  // Stored verbatim: saving again gives the same bytes.
  EXPECT_EQ(Save(*loaded), file);
}

TEST_F(NavMeshFileTest, HeadersAreCheckedBeforeAnythingIsRead) {
  uint64_t first = 0, third = 0;
  const std::vector<unsigned char> sound = Save(*TwoTileMesh(first, third));
  const char* const headerMessage = "Navmesh could not be loaded: Invalid header format.";
  struct Case {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> damage;
    std::string message;
  };
  // The sound file has 2 tiles and 3 slots on a 3 by 1 grid, so a count of 4 is too many in either
  // field. The last two cases leave the header sound and damage the first record, and so expect a
  // message naming that record.
  const std::vector<Case> cases = {
      {"version 5", [](auto& f) { SetInt(f, 4, 5); },
       "Navmesh could not be loaded: Invalid version. (Navmesh version: 5, Desired version: 6)"},
      {"version 7", [](auto& f) { SetInt(f, 4, 7); }, "(Navmesh version: 7, Desired version: 6)"},
      {"magic", [](auto& f) { f[0] = 'X'; }, headerMessage},
      {"short header", [](auto& f) { f.resize(20); }, headerMessage},
      {"more tiles than slots", [](auto& f) { SetInt(f, 8, 4); }, headerMessage},
      {"more slots than the grid", [](auto& f) { SetInt(f, 40, 4); }, headerMessage},
      {"a million and one slots",
       [](auto& f) {
         // The grid grows to 4,000,000 places so that it can hold the slots; the refusal then
         // comes from the limit of 1,048,576 slots, passed by one.
         SetInt(f, 12, 2000), SetInt(f, 16, 2000);
         SetInt(f, 40, (1 << 20) + 1);
       },
       headerMessage},
      {"no tile width", [](auto& f) { SetInt(f, 32, 0); }, headerMessage},
      {"record larger than the file", [](auto& f) { SetInt(f, 48 + 12 + 8, 1 << 30); }, "tile record 0"},
      {"tile reference 0", [](auto& f) { std::memset(f.data() + 48 + 12, 0, 8); }, "tile record 0"},
  };
  for (const Case& c : cases) {
    // Without this, a message left by an earlier case could satisfy the check below.
    NavMeshFileLines().clear();
    std::vector<unsigned char> file = sound;
    c.damage(file);
    auto mesh = navmesh_test::MakeTestMesh(1, 1);
    EXPECT_FALSE(Load(*mesh, file)) << c.name;
    EXPECT_TRUE(Logged(c.message)) << c.name;
    // Nothing partial stays in use.
    EXPECT_TRUE(!mesh->Ready() || mesh->DetourMesh()->getTileRefAt(0, 0, 0) == 0) << c.name;
  }
}

TEST_F(NavMeshFileTest, ADamagedTileIsSkippedWithItsSlotAndTheRestLoads) {
  uint64_t first = 0, third = 0;
  std::vector<unsigned char> file = Save(*TwoTileMesh(first, third));
  // The first tile's data begins after the header, table and record.
  SetInt(file, 48 + 12 + 16 + offsetof(dtMeshHeader, polyCount), -5);
  auto mesh = navmesh_test::MakeTestMesh(1, 1);
  // A bad tile doesn't fail the load, unlike a bad header or record: its slot stays empty and the
  // tile in slot 2 keeps its slot and reference.
  ASSERT_TRUE(Load(*mesh, file));
  EXPECT_TRUE(Logged("tile in slot 0 is refused"));
  EXPECT_EQ(mesh->DetourMesh()->getTileRefAt(0, 0, 0), 0u);
  EXPECT_EQ(mesh->DetourMesh()->getTileRefAt(2, 0, 0), third);
}

TEST_F(NavMeshFileTest, NoTilesLoadsAnEmptyMeshWithTheStoredParameters) {
  const auto empty = navmesh_test::MakeTestMesh(4, 2);
  const std::vector<unsigned char> file = Save(*empty);
  // 4 by 2 tiles give 8 slots: 48 + 32 = 80 bytes, with no records after the table.
  EXPECT_EQ(file.size(), 48u + 8u * 4u);
  auto mesh = navmesh_test::MakeTestMesh(1, 1);
  ASSERT_TRUE(Load(*mesh, file));
  EXPECT_EQ(mesh->TilesX(), 4);
  EXPECT_EQ(mesh->TilesZ(), 2);
  EXPECT_EQ(mesh->DetourMesh()->getMaxTiles(), 8);
  EXPECT_FLOAT_EQ(mesh->DetourMesh()->getParams()->tileWidth, 16.0f);
}

TEST_F(NavMeshFileTest, WithoutLandscapeOrFileLoadGivesAWorkingEmptyMesh) {
  zrn::PathGraphNavMesh mesh(nullptr, nullptr);
  // An empty name and a file that isn't there both count as success, and leave a mesh with no
  // tiles.
  EXPECT_TRUE(mesh.Load(""));
  EXPECT_TRUE(mesh.Load("no/such/world.nm"));
  EXPECT_EQ(mesh.TilesX(), 0);
  EXPECT_NE(mesh.ResidentVisualizer(), nullptr);
  // A query on the empty mesh answers with polygon 0, the value for nothing found.
  EXPECT_EQ(mesh.Query().NearestPathPoint(Vector3(1, 0, 1), zrn::PathGraphFilter::AgentDefault()).polygon, 0u);
}

TEST_F(NavMeshFileTest, IslandsUnreachableFromTheSeedAreFlaggedOnLoad) {
  // Tiles 0 and 1 touch; tile 3 stands alone.
  auto saved = navmesh_test::MakeTestMesh(4, 1);
  for (const int32_t tileX : {0, 1, 3}) {
    navmesh_test::TestTileSpec layout;
    layout.tileX = tileX;
    navmesh_test::AddTestTile(*saved, layout);
  }
  const std::vector<unsigned char> file = Save(*saved);

  // The seed's x of 20 lies in tile 1, which spans 16 to 32. Tile 0 is reached from there; tile 3
  // begins at 48, beyond the gap left by tile 2.
  const std::string text =
      "class Navmesh { filterIsolatedIslandsOnLoad = 1; class GenParams { seedPosition[] = {20, 0.4, 8}; }; };";
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ParamFile config;
  ASSERT_EQ(config.ParseStream(in), LSOK);
  zrn::PathGraphNavMesh mesh(nullptr, nullptr);
  // Read before the load, because the load is what runs the filter and it needs the switch and the
  // seed by then.
  ASSERT_TRUE(mesh.ReadConfiguration(config.FindEntry("Navmesh").operator->()));
  ASSERT_TRUE(Load(mesh, file));
  const dtNavMesh& detour = *mesh.DetourMesh();
  // Looks at the tile's first polygon. The point is left at its default because the polygon
  // reference picks out what is looked up.
  const auto flagsAt = [&](int32_t tileX) {
    return mesh.GetPointFlags(zrn::PathGraphPosition{Vector3(), detour.getPolyRefBase(detour.getTileAt(tileX, 0, 0))});
  };
  EXPECT_EQ(flagsAt(0) & zrn::kIsolatedIslandFlag, 0);
  EXPECT_EQ(flagsAt(1) & zrn::kIsolatedIslandFlag, 0);
  EXPECT_NE(flagsAt(3) & zrn::kIsolatedIslandFlag, 0);
}

}  // namespace
