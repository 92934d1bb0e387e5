/*
 * Checks the navigation mesh cache from the naming of its files up to whole starts of a small
 * world. The first tests run tables of cases through the helpers that choose the cache path, judge
 * a cache by its checksum and world, and pick geometry buckets. The start-up tests call StartWorld
 * on a temporary profile folder and judge a start by its log lines, its tiles and the files on
 * disk. Starts in one test share that folder, so their order matters: a cache must be written
 * before a later step can load it, alter it or remove it.
 */
#include "navmesh/world_link/navmesh_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "navmesh/navmesh_path_query.h"
#include "navmesh/path_graph_filter.h"
#include "navmesh/path_graph_navmesh.h"
#include "navmesh/world_link/world_navigation_impl.h"
#include "navmesh/world_link/world_navmesh_objects.h"
#include "tests/src/system/support/engine_log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(NavMeshCachePathsTest, TheCacheIsNamedByTheWorldInsideTheProfileFolderOnly) {
  struct Case {
    const char* profile;
    const char* world;
    std::optional<std::string> mesh;
  };
  // 65 plain letters, so length alone can be why the name is turned down. The case table keeps a
  // pointer into this string, so it has to be declared before the table and outlive it.
  const std::string longName(65, 'a');
  const Case cases[] = {
      {"profile", "SampleIsland", "profile/navmesh/sampleisland.nm"},
      {"/srv/vorn/profile/", "chernar_2", "/srv/vorn/profile/navmesh/chernar_2.nm"},
      {"profile", "..", std::nullopt},
      {"profile", "../../etc/passwd", std::nullopt},
      {"profile", "C:island", std::nullopt},
      {"profile", "a\\b", std::nullopt},
      {"profile", "", std::nullopt},
      {"", "SampleIsland", std::nullopt},
      {"profile", longName.c_str(), std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<NavMeshCacheFiles> files = NavMeshCachePaths(c.profile, c.world);
    // Stops the test on a mismatch, because the lines below dereference both optionals.
    ASSERT_EQ(files.has_value(), c.mesh.has_value()) << c.world;
    if (!files.has_value()) continue;
    EXPECT_EQ(files->mesh, *c.mesh);
    EXPECT_EQ(files->sum, *c.mesh + ".sum");
  }
}

TEST(NavMeshCacheVerdictTest, TheCacheIsUsedOnlyWhenItsCrcAndTheWorldMatch) {
  // Eight bytes are enough to be kUsable here: the verdict rests on the checksum and the world
  // hash, not on whether a reader accepts the mesh.
  const std::vector<unsigned char> mesh = {'T', 'E', 'S', 'M', 6, 0, 0, 0};
  const uint32_t crc = NavMeshCacheCrc(mesh.data(), mesh.size());
  const std::string sum = NavMeshCacheSumText({crc, 0x1234u});
  std::vector<unsigned char> flipped = mesh;
  // One bit changes and the length stays the same, so only the checksum can tell the two apart.
  flipped[5] ^= 1;
  struct Case {
    std::optional<std::vector<unsigned char>> mesh;
    std::optional<std::string> sum;
    uint32_t world;
    NavMeshCacheVerdict verdict;
  };
  // Each row after the first changes one input of the usable case. A sidecar that is absent gives
  // kNoChecksum, while one that is there but empty, unreadable or followed by extra text gives
  // kDamaged. With the checksum intact, world 0x1235 against the recorded 0x1234 gives
  // kWorldChanged.
  const Case cases[] = {
      {mesh, sum, 0x1234u, NavMeshCacheVerdict::kUsable},
      {std::nullopt, sum, 0x1234u, NavMeshCacheVerdict::kMissing},
      {flipped, sum, 0x1234u, NavMeshCacheVerdict::kDamaged},
      {mesh, std::nullopt, 0x1234u, NavMeshCacheVerdict::kNoChecksum},
      {mesh, std::string(), 0x1234u, NavMeshCacheVerdict::kDamaged},
      {mesh, std::string("crc32 zz\n"), 0x1234u, NavMeshCacheVerdict::kDamaged},
      {mesh, sum + "extra", 0x1234u, NavMeshCacheVerdict::kDamaged},
      {mesh, sum, 0x1235u, NavMeshCacheVerdict::kWorldChanged},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckNavMeshCache(c.mesh, c.sum, c.world), c.verdict) << NavMeshCacheVerdictText(c.verdict);
  }
  const std::optional<NavMeshCacheSum> parsed = ParseNavMeshCacheSum(sum);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->meshCrc, crc);
  EXPECT_EQ(parsed->worldHash, 0x1234u);
}

TEST(NavMeshObjectBucketTest, AnObjectsClassAndModelChooseItsBucket) {
  struct Case {
    int32_t bucket;
    bool proxy;
    bool building;
    bool wallWithHole;
    const char* modelClass;
    bool offMeshLinks;
    int32_t geometry;
    int32_t roadway;
  };
  const Case cases[] = {
      {1, false, false, false, "", true, 1, 5},
      {1, false, true, false, "house", true, 6, 7},
      {1, false, false, true, "", true, 11, 5},
      // A wall with holes as a proxy takes its parent's bucket.
      {6, true, false, true, "", true, 6, 7},
      {1, false, false, false, "treehard", true, 3, 5},
      {1, false, false, false, "bushsoft", true, 3, 5},
      {6, true, false, false, "treehard", true, 6, 7},
      // No off-mesh links, whatever the class.
      {1, false, true, false, "house", false, 2, 5},
      {1, false, false, false, "treesoft", false, 2, 5},
  };
  for (const Case& c : cases) {
    const int32_t classBucket = NavMeshObjectBucket(c.bucket, c.proxy, c.building, c.wallWithHole, c.modelClass);
    // The results are chained: the roadway bucket follows from the final geometry bucket, not from
    // the class. A house with links goes 1, 6 and then roadway 7; the same house without links
    // ends in geometry 2, and so in roadway 5.
    const int32_t geometry = NavMeshGeometryBucketOf(classBucket, c.offMeshLinks);
    EXPECT_EQ(geometry, c.geometry) << c.modelClass << " proxy " << c.proxy;
    EXPECT_EQ(NavMeshRoadwayBucketOf(geometry), c.roadway) << c.modelClass;
  }
}

// A terrain of 40 cells of 5 m (4 by 4 tiles of 50 m), flat at 2 m.
class SmallFlatTerrain final : public zrn::NavMeshTerrain {
 public:
  bool GridSize(int32_t& cells, float& cellSize) const override {
    // 40 cells of 5 m make a side of 200 m, or 4 tiles of 50 m, hence the 16 tiles the start-up
    // tests expect.
    cells = 40, cellSize = 5.0f;
    return true;
  }
  float SurfaceHeight(float, float) const override { return 2.0f; }
};

// Adds no geometry, so the mesh comes from the flat terrain alone and nothing can split it into
// islands.
class NoObjects final : public zrn::NavMeshObjectSource {
 public:
  void AddObjects(const Vector3&, const Vector3&, std::vector<zrn::NavMeshGeometryBucket>&) override {}
};

// What is kept of one start. It is copied out because the navigation and the log capture end when
// StartWorld returns.
struct StartUpRun {
  std::vector<std::string> lines;
  int32_t tiles = 0;
  // Polygons flagged unreachable; the flat island is one piece.
  int32_t isolated = 0;
  bool agentFindsTheMesh = false;
};

// One start of a world whose mesh file the banks lack.
StartUpRun StartWorld(const std::string& profile, uint32_t worldHash) {
  StartUpRun run;
  const zrn::test::EngineLogCapture capture;
  // The navigation is handed pointers to the terrain and the objects, so both are declared before
  // it and are destroyed after it.
  SmallFlatTerrain terrain;
  NoObjects objects;
  PathGraphWorldNavigation navigation;
  navigation.SetTerrain(&terrain);
  navigation.SetObjectSource(&objects);
  // The world is cached as smallisland.nm, in lower case. The hash decides whether two starts
  // count as the same world.
  navigation.SetCacheContext(PathGraphWorldNavigation::CacheContext{profile, "SmallIsland", worldHash});
  navigation.CreatePathGraphWorld(nullptr);
  navigation.InstallNavMesh();
  navigation.LoadNavMesh("smallisland/navmesh/missing.nm");
  const dtNavMesh& detour = *navigation.NavMesh()->DetourMesh();
  for (int32_t slot = 0; slot < detour.getMaxTiles(); ++slot) {
    const dtMeshTile* const tile = detour.getTile(slot);
    // Detour hands out its whole table of slots, and a slot without a tile has no header.
    if (tile == nullptr || tile->header == nullptr) continue;
    ++run.tiles;
    for (int32_t p = 0; p < tile->header->polyCount; ++p) {
      if ((tile->polys[p].flags & zrn::kIsolatedIslandFlag) != 0) ++run.isolated;
    }
  }
  // The probe is the middle of the 200 m terrain at height 0, so the search has to reach the
  // ground 2 m above it. Polygon 0 is Detour's null reference: nothing was found.
  const zrn::PathGraphPosition nearest = navigation.NavMesh()->Query().NearestPathPoint(
      Vector3(100.0f, 0.0f, 100.0f), zrn::PathGraphFilter::AgentDefault());
  run.agentFindsTheMesh = nearest.polygon != 0;
  for (const std::string& text : capture.Texts()) {
    // Searching backwards from position 0 can only match at the start of the text, so this keeps
    // the lines that begin with the prefix.
    if (text.rfind("Navigation mesh:", 0) == 0) run.lines.push_back(text);
  }
  return run;
}

// Compares beginnings only, since some lines end in text that varies, such as the time a build
// took.
bool HasLineStarting(const StartUpRun& run, const std::string& start) {
  for (const std::string& line : run.lines) {
    if (line.rfind(start, 0) == 0) return true;
  }
  return false;
}

TEST(NavMeshStartUpBuildTest, AMissingMeshIsBuiltAndCachedThenLoadedAndBuiltAgainWhenItsCacheIsStale) {
  const vorn::test::TempDir dir;
  const std::string profile = dir.Path().string();
  const std::string mesh = profile + "/navmesh/smallisland.nm";

  const StartUpRun first = StartWorld(profile, 7);
  EXPECT_EQ(first.tiles, 16);
  EXPECT_TRUE(HasLineStarting(first, "Navigation mesh: built 16 tiles in ")) << ::testing::PrintToString(first.lines);
  EXPECT_TRUE(HasLineStarting(first, "Navigation mesh: cached in " + mesh));
  EXPECT_FALSE(fs::exists(mesh + ".part"));
  // Built tile by tile, no tile is cut off from its neighbours built later.
  EXPECT_EQ(first.isolated, 0);
  EXPECT_TRUE(first.agentFindsTheMesh);

  // The same hash as before, so the cache is taken. The loaded mesh must pass the checks the built
  // one passed: 16 tiles, none flagged isolated, ground found.
  const StartUpRun second = StartWorld(profile, 7);
  EXPECT_EQ(second.tiles, 16);
  EXPECT_TRUE(HasLineStarting(second, "Navigation mesh: loaded the cached mesh " + mesh));
  EXPECT_FALSE(HasLineStarting(second, "Navigation mesh: built"));
  EXPECT_EQ(second.isolated, 0);
  EXPECT_TRUE(second.agentFindsTheMesh);

  // Hash 8 meets a cache recorded under 7. The start after it leaves the cache recorded under 8,
  // which the next steps need: otherwise the changed world could be reported instead of the
  // damage.
  const StartUpRun changedWorld = StartWorld(profile, 8);
  EXPECT_TRUE(HasLineStarting(changedWorld,
                              "Navigation mesh: the world changed since the cached mesh was built (" + mesh + ")"));
  EXPECT_TRUE(HasLineStarting(changedWorld, "Navigation mesh: built 16 tiles in "));
  EXPECT_EQ(StartWorld(profile, 8).tiles, 16);

  // A tile cut short in the file: its checksum no longer holds.
  {
    // Opened for reading and writing, so the file is not emptied: one byte at offset 200 is
    // replaced and the length stays. The block closes the stream before the next start reads the
    // file.
    std::fstream file(mesh, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(200);
    file.put('\x7f');
  }
  const StartUpRun damaged = StartWorld(profile, 8);
  EXPECT_TRUE(HasLineStarting(damaged, "Navigation mesh: the cached mesh is damaged (" + mesh + ")"));
  EXPECT_EQ(damaged.tiles, 16);

  // A file whose sidecar matches but which the reader refuses.
  {
    std::ofstream file(mesh, std::ios::binary | std::ios::trunc);
    file << "not a mesh";
  }
  // These must be exactly the ten characters written above. The checksum is taken from them, so
  // the cache passes the checksum and world check and the refusal has to come from the mesh
  // reader.
  const std::vector<unsigned char> bytes = {'n', 'o', 't', ' ', 'a', ' ', 'm', 'e', 's', 'h'};
  {
    std::ofstream sum(mesh + ".sum", std::ios::binary | std::ios::trunc);
    sum << NavMeshCacheSumText({NavMeshCacheCrc(bytes.data(), bytes.size()), 8});
  }
  const StartUpRun refused = StartWorld(profile, 8);
  EXPECT_TRUE(HasLineStarting(refused, "Navigation mesh: the cached mesh " + mesh + " was refused; building it again"));
  EXPECT_EQ(refused.tiles, 16);
  // The refused file was replaced by the rebuilt mesh, so the following start loads it.
  EXPECT_TRUE(HasLineStarting(StartWorld(profile, 8), "Navigation mesh: loaded the cached mesh "));
}

// Reads raw bytes, white space included. A file that cannot be opened gives an empty vector, which
// the size check in the test below catches.
std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the bytes as the cache and a sidecar that matches them.
void WriteMatchingCache(const std::string& mesh, const std::vector<unsigned char>& bytes,
                        uint32_t world) {
  // Both streams are temporaries that close at the end of their statement, so the files are
  // complete on return. Truncating leaves no tail of a longer earlier file.
  std::ofstream(mesh, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  std::ofstream(mesh + ".sum", std::ios::binary | std::ios::trunc)
      << NavMeshCacheSumText({NavMeshCacheCrc(bytes.data(), bytes.size()), world});
}

TEST(NavMeshStartUpBuildTest, ACacheWithRefusedTilesIsBuiltWholeAgainAndWrittenAgain) {
  const vorn::test::TempDir dir;
  const std::string profile = dir.Path().string();
  const std::string mesh = profile + "/navmesh/smallisland.nm";
  ASSERT_EQ(StartWorld(profile, 7).tiles, 16);
  const std::vector<unsigned char> whole = ReadBytes(mesh);

  // The first tile's data begins after the file's header, its table of 16
  // slots and its record: a byte there spoils that tile alone.
  std::vector<unsigned char> holed = whole;
  // The table takes 16 * 4 = 64 bytes, four for each slot, between the header and the first
  // record.
  const size_t firstTile = zrn::kNavMeshFileHeaderSize + 16 * 4 + zrn::kNavMeshTileRecordSize;
  ASSERT_LT(firstTile, holed.size());
  // Inverting all eight bits makes sure the byte differs from what it was. The sidecar is then
  // written to match, so the checksum cannot catch the change and only the loading of the tile
  // can.
  holed[firstTile] ^= 0xFF;
  WriteMatchingCache(mesh, holed, 7);
  const StartUpRun holedRun = StartWorld(profile, 7);
  EXPECT_TRUE(HasLineStarting(holedRun, "Navigation mesh: 1 tiles of the cached mesh " + mesh +
                                            " were refused; building it again"))
      << ::testing::PrintToString(holedRun.lines);
  EXPECT_TRUE(HasLineStarting(holedRun, "Navigation mesh: built 16 tiles in "));
  EXPECT_EQ(holedRun.tiles, 16);
  // Holds only while building the same world twice gives the same bytes.
  EXPECT_EQ(ReadBytes(mesh), whole) << "the rebuilt mesh is cached again";
  const StartUpRun next = StartWorld(profile, 7);
  EXPECT_TRUE(HasLineStarting(next, "Navigation mesh: loaded the cached mesh " + mesh));
  EXPECT_EQ(next.tiles, 16);
}

TEST(NavMeshStartUpBuildTest, ACacheWithoutChecksumOrOverTheCapIsSaidSoAndBuiltAgain) {
  const vorn::test::TempDir dir;
  const std::string profile = dir.Path().string();
  const std::string mesh = profile + "/navmesh/smallisland.nm";
  ASSERT_EQ(StartWorld(profile, 7).tiles, 16);

  // Only the sidecar goes; the mesh itself is still whole, yet it is not used without its
  // checksum.
  fs::remove(mesh + ".sum");
  const StartUpRun noSum = StartWorld(profile, 7);
  EXPECT_TRUE(
      HasLineStarting(noSum, "Navigation mesh: the cached mesh has no checksum (" + mesh + ")"))
      << ::testing::PrintToString(noSum.lines);
  EXPECT_EQ(noSum.tiles, 16);
  EXPECT_TRUE(fs::exists(mesh + ".sum"));

  // Sparse: refused by its size, never read.
  fs::resize_file(mesh, zrn::kNavMeshFileMaxBytes + 1);
  const StartUpRun large = StartWorld(profile, 7);
  EXPECT_TRUE(HasLineStarting(
      large, "Navigation mesh: the cached mesh is larger than any mesh file (" + mesh + ")"))
      << ::testing::PrintToString(large.lines);
  EXPECT_EQ(large.tiles, 16);
  EXPECT_LT(fs::file_size(mesh), zrn::kNavMeshFileMaxBytes) << "replaced by the built mesh";
}

TEST(NavMeshStartUpBuildTest, ACacheThatCannotBeWrittenLeavesNoPartialFile) {
  const vorn::test::TempDir dir;
  const std::string profile = dir.Path().string();
  const std::string mesh = profile + "/navmesh/smallisland.nm";
  // A folder now holds the cache file's own name, so the finished mesh cannot be put there
  // although the navmesh folder exists. The start still has its 16 tiles, and neither a partial
  // file nor a sidecar without its mesh may remain.
  fs::create_directories(mesh);
  const StartUpRun run = StartWorld(profile, 7);
  EXPECT_EQ(run.tiles, 16);
  EXPECT_TRUE(HasLineStarting(run, "Navigation mesh: could not write the cache " + mesh));
  EXPECT_FALSE(fs::exists(mesh + ".part"));
  EXPECT_FALSE(fs::exists(mesh + ".sum"));
}

TEST(NavMeshStartUpBuildTest, AWorldNameThatCouldLeaveTheProfileFolderIsBuiltButNotCached) {
  const vorn::test::TempDir dir;
  const zrn::test::EngineLogCapture capture;
  SmallFlatTerrain terrain;
  NoObjects objects;
  // Set up by hand because StartWorld fixes the world's name.
  PathGraphWorldNavigation navigation;
  navigation.SetTerrain(&terrain);
  navigation.SetObjectSource(&objects);
  navigation.SetCacheContext(PathGraphWorldNavigation::CacheContext{dir.Path().string(), "../outside", 1});
  navigation.CreatePathGraphWorld(nullptr);
  navigation.InstallNavMesh();
  navigation.LoadNavMesh("x.nm");
  bool said = false;
  for (const std::string& text : capture.Texts()) said = said || text.find("names no cache file") != std::string::npos;
  EXPECT_TRUE(said);
  EXPECT_FALSE(fs::exists(dir.Path() / "navmesh"));
  // Where the name would lead if it were taken from the profile folder itself.
  EXPECT_FALSE(fs::exists(dir.Path().parent_path() / "outside.nm"));
}

}  // namespace
