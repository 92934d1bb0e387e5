// The sample island's navigation mesh in the running server: the first
// start builds every tile and caches the mesh in the profile folder, the
// next start loads the cache, a damaged cache is built again, and the
// cached mesh answers paths over the island that keep off walls and roofs.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/zrn/input_stream.h"
#include "navmesh/navmesh_path_query.h"
#include "navmesh/path_graph_filter.h"
#include "navmesh/path_graph_navmesh.h"
#include "navmesh/path_result.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

constexpr const char* kBuiltLine = "Navigation mesh: built 256 tiles in ";
constexpr const char* kCachedLine = "Navigation mesh: cached in profile/navmesh/sampleisland.nm";
constexpr const char* kLoadedLine = "Navigation mesh: loaded the cached mesh profile/navmesh/sampleisland.nm";
constexpr const char* kDamagedLine = "Navigation mesh: the cached mesh is damaged (profile/navmesh/sampleisland.nm)";
constexpr const char* kAllTilesLine = "Navigation mesh: 16 x 16 tiles, 256 with data";

// One start of the server in the folder until the report holds every line;
// the report's text then.
std::string RunUntilReported(const TempDir& dir, const std::vector<std::string>& lines) {
  const fs::path report = ReportLog(dir);
  std::error_code ignored;
  fs::remove(report, ignored);
  // Each start makes its own temporary folder.
  fs::remove_all(dir.File("tmp"), ignored);
  ServerProcess server(dir.Path(), SampleArguments(true));
  EXPECT_TRUE(server.Started());
  // The mesh is in before the mission is read.
  EXPECT_TRUE(WaitForMissionRead(server, std::chrono::seconds(240))) << server.Output();
  const bool reported = WaitForFileText(
      report,
      [&](const std::string& text) {
        for (const std::string& line : lines) {
          if (text.find(line) == std::string::npos) return false;
        }
        return true;
      },
      std::chrono::seconds(30));
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  EXPECT_TRUE(status.has_value());
  const std::string text = TempDir::Read(report);
  EXPECT_TRUE(reported) << text << server.Output();
  return text;
}

size_t CountOfText(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The mesh of the cache file, read as the server reads it.
class CachedMesh {
 public:
  explicit CachedMesh(const fs::path& file) : mesh_(nullptr, nullptr) {
    std::ifstream in(file, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    zrn::CBufferInputStream stream(bytes_.data(), bytes_.size());
    loaded_ = mesh_.ReadNavMeshFile(stream);
  }
  bool Loaded() const { return loaded_; }
  zrn::PathGraphNavMesh& Mesh() { return mesh_; }

  // The lowest walkable point at (x, z) within a tall search box.
  std::optional<zrn::PathGraphPosition> GroundAt(float x, float z, float y = -50.0f, float reach = 200.0f) {
    const zrn::PathGraphFilter filter = zrn::PathGraphFilter::AgentDefault();
    const zrn::NavmeshQueryFilter detourFilter(filter, &mesh_);
    const float centre[3] = {x, y, z};
    const float extents[3] = {1.0f, reach, 1.0f};
    float found[3];
    dtPolyRef ref = 0;
    if (dtStatusFailed(mesh_.Query().Detour().findNearestPoly(centre, extents, &detourFilter, &ref, found)) ||
        ref == 0) {
      return std::nullopt;
    }
    return zrn::PathGraphPosition{Vector3(found[0], found[1], found[2]), ref};
  }

 private:
  std::vector<char> bytes_;
  zrn::PathGraphNavMesh mesh_;
  bool loaded_ = false;
};

float PathLength(const std::vector<zrn::PathPoint>& points) {
  float length = 0.0f;
  for (size_t i = 1; i < points.size(); ++i) length += (points[i].point - points[i - 1].point).Size();
  return length;
}

// Whether the segments (a, b) and (c, d) cross seen from above.
bool CrossFromAbove(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
  const auto side = [](const Vector3& p, const Vector3& q, const Vector3& r) {
    return (q.x - p.x) * (r.z - p.z) - (q.z - p.z) * (r.x - p.x);
  };
  return side(a, b, c) * side(a, b, d) < 0.0f && side(c, d, a) * side(c, d, b) < 0.0f;
}

TEST(NavMeshCacheProcess, TheFirstStartBuildsTheCacheTheNextLoadsItAndADamagedOneIsBuiltAgain) {
  TempDir dir;
  CopySample(dir);
  const fs::path cache = dir.File("profile") / "navmesh" / "sampleisland.nm";

  const std::string first = RunUntilReported(dir, {kBuiltLine, kCachedLine, kAllTilesLine});
  EXPECT_EQ(first.find(kLoadedLine), std::string::npos) << first;
  ASSERT_TRUE(fs::exists(cache));
  ASSERT_TRUE(fs::exists(cache.string() + ".sum"));

  const std::string second = RunUntilReported(dir, {kLoadedLine, kAllTilesLine});
  EXPECT_EQ(second.find(kBuiltLine), std::string::npos) << second;

  {
    std::fstream file(cache, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(1000);
    char byte = 0;
    file.read(&byte, 1);
    byte = static_cast<char>(byte ^ 0x5A);
    file.seekp(1000);
    file.write(&byte, 1);
  }
  const std::string third = RunUntilReported(dir, {kDamagedLine, kBuiltLine, kCachedLine, kAllTilesLine});
  EXPECT_EQ(CountOfText(third, "Navigation mesh: the cached mesh"), 1u) << third;
  EXPECT_EQ(third.find(kLoadedLine), std::string::npos) << third;

  // The rebuilt cache answers paths.
  CachedMesh mesh(cache);
  ASSERT_TRUE(mesh.Loaded());
  const zrn::PathGraphFilter filter = zrn::PathGraphFilter::AgentDefault();

  // From the harbour up to the ridge.
  const std::optional<zrn::PathGraphPosition> harbour = mesh.GroundAt(400, 150);
  const std::optional<zrn::PathGraphPosition> ridge = mesh.GroundAt(420, 500);
  ASSERT_TRUE(harbour.has_value() && ridge.has_value());
  const Ref<zrn::PathResult> climb = mesh.Mesh().Query().FindPath(*harbour, *ridge, filter);
  ASSERT_TRUE(climb->HasPath());
  const std::vector<zrn::PathPoint>& climbPoints = climb->Points();
  ASSERT_GE(climbPoints.size(), 2u);
  EXPECT_LT((climbPoints.back().point - ridge->point).Size(), 1.0f);

  // Across the wall (10 m long at (520, 360), turned by 10 degrees): the way
  // leads round one of its ends and never through it.
  const float heading = 10.0f * 3.14159265f / 180.0f;
  const Vector3 along(std::cos(heading), 0.0f, -std::sin(heading));
  const Vector3 across(std::sin(heading), 0.0f, std::cos(heading));
  const Vector3 centre(520, 0, 360);
  const Vector3 wallA = centre - along * 5.0f, wallB = centre + along * 5.0f;
  const std::optional<zrn::PathGraphPosition> south = mesh.GroundAt(centre.x - across.x * 3, centre.z - across.z * 3);
  const std::optional<zrn::PathGraphPosition> north = mesh.GroundAt(centre.x + across.x * 3, centre.z + across.z * 3);
  ASSERT_TRUE(south.has_value() && north.has_value());
  const Ref<zrn::PathResult> round = mesh.Mesh().Query().FindPath(*south, *north, filter);
  ASSERT_TRUE(round->HasPath());
  const std::vector<zrn::PathPoint>& roundPoints = round->Points();
  EXPECT_LT((roundPoints.back().point - north->point).Size(), 1.0f);
  // Straight through it is 6 m; round an end at least twice the way to it.
  EXPECT_GT(PathLength(roundPoints), 2.0f * std::sqrt(5.0f * 5.0f + 3.0f * 3.0f));
  for (size_t i = 1; i < roundPoints.size(); ++i) {
    EXPECT_FALSE(CrossFromAbove(roundPoints[i - 1].point, roundPoints[i].point, wallA, wallB)) << i;
  }

  // The house's roof (3.2 m over its floor at (560, 320)) is no place to walk to.
  const std::optional<zrn::PathGraphPosition> floor = mesh.GroundAt(560, 320);
  ASSERT_TRUE(floor.has_value());
  // A roof polygon may exist (no region rule keeps it out), but no way
  // from the ground ends on it.
  const std::optional<zrn::PathGraphPosition> roof = mesh.GroundAt(560, 320, floor->point.y + 3.2f, 0.5f);
  if (roof.has_value()) {
    const Ref<zrn::PathResult> up = mesh.Mesh().Query().FindPath(*harbour, *roof, filter);
    ASSERT_FALSE(up->Points().empty());
    EXPECT_LT(up->Points().back().point.y, floor->point.y + 2.0f);
  }
}

}  // namespace
