/*
 * Checks the bookkeeping a navigation mesh does around its Detour tiles: which paths cross which
 * tile, doors, shared off-mesh links with traffic costs, background tile rebuilds, static
 * obstacles and targets that follow entities. Each test builds a small mesh from hand-made tiles
 * and reads the registries and counters after every call. Paths, link records and entity targets
 * are registered or counted, so each acquire is paired with a release. Rebuilds run as a job on
 * another thread, and their result enters the mesh only in a later Update.
 */
#include "navmesh/path_graph_navmesh.h"

#include <gtest/gtest.h>

#include <system_error>

#include <future>
#include <memory>
#include <utility>
#include <vector>

#include "navmesh/navmesh_path_query.h"
#include "src/base_world/entity.h"
#include "tests/navmesh/support/fake_path_graph.h"
#include "tests/navmesh/support/test_mesh.h"

namespace {

using navmesh_test::AddTestTile;
using navmesh_test::MakeTestMesh;
using navmesh_test::TestTileSpec;

// The base reference stands for polygon 0 of the tile. The polygon index sits in the low bits of a
// Detour reference, so adding 1 names the next polygon of the same tile.
uint64_t FirstPolygon(const zrn::PathGraphNavMesh& mesh, int32_t tileX, int32_t tileZ) {
  const dtNavMesh& detour = *mesh.DetourMesh();
  return detour.getPolyRefBase(detour.getTileAt(tileX, tileZ, 0));
}

// A result over the polygons, as the query would give it.
Ref<zrn::PathResult> PathOver(zrn::PathGraphNavMesh& mesh, std::vector<uint64_t> polygons) {
  // The result keeps a link to the mesh and leaves its registry on destruction, so the mesh has to
  // live longer. The tests declare the mesh first, which destroys it last.
  Ref<zrn::PathResult> path(new zrn::PathResult(&mesh));
  path->SetMeta(std::make_unique<zrn::NMPathResultMeta>(std::move(polygons)));
  path->SetStatus(0);
  return path;
}

void CountCall(void* user, zrn::PathResult&) { ++*static_cast<int*>(user); }

TEST(PathGraphNavMeshRegistryTest, PathsJoinAndLeaveTheirTilesOnly) {
  auto mesh = MakeTestMesh(2, 1);
  TestTileSpec layout;
  AddTestTile(*mesh, layout);
  layout.tileX = 1;
  AddTestTile(*mesh, layout);
  const uint64_t left = FirstPolygon(*mesh, 0, 0), right = FirstPolygon(*mesh, 1, 0);
  const uint32_t leftSlot = zrn::TileSlotOfRef(left), rightSlot = zrn::TileSlotOfRef(right);

  // Three polygons but a single tile, so there is one registry entry: a path is listed once per
  // tile, however often it crosses it.
  Ref<zrn::PathResult> inOneTile = PathOver(*mesh, {left, left + 1, left});
  mesh->RegisterPath(*inOneTile);
  EXPECT_EQ(mesh->RegistryEntries(), 1u);
  EXPECT_EQ(mesh->RegisteredOn(leftSlot), 1u);
  mesh->ReleasePath(*inOneTile);
  EXPECT_EQ(mesh->RegistryEntries(), 0u);

  Ref<zrn::PathResult> across = PathOver(*mesh, {left, right});
  mesh->RegisterPath(*across);
  EXPECT_EQ(mesh->RegistryEntries(), 2u);
  // The same tiles: nothing moves.
  const uint64_t sameTiles[] = {right, left + 1};
  mesh->ChangePath(*across, sameTiles, 2);
  EXPECT_EQ(mesh->RegisteredOn(leftSlot), 1u);
  EXPECT_EQ(mesh->RegisteredOn(rightSlot), 1u);
  // Onto the right tile alone: it leaves the left one.
  const uint64_t rightOnly[] = {right};
  mesh->ChangePath(*across, rightOnly, 1);
  EXPECT_EQ(mesh->RegisteredOn(leftSlot), 0u);
  EXPECT_EQ(mesh->RegisteredOn(rightSlot), 1u);
  // The path's own polygon list is set to match its new registration, so that both name the right
  // tile only before the rebuilds below.
  static_cast<zrn::NMPathResultMeta*>(across->Meta())->SetPolygons({right});

  // A rebuilt tile tells exactly the paths over it.
  int invalidated = 0;
  across->SetInvalidatedObserver(&invalidated, &CountCall);
  // The path left this tile above, so replacing it must not reach the observer.
  mesh->ReplaceTile(0, 0, navmesh_test::BuildStoredTile(TestTileSpec{}), false);
  EXPECT_EQ(invalidated, 0);
  layout.tileX = 1;
  mesh->ReplaceTile(1, 0, navmesh_test::BuildStoredTile(layout), false);
  EXPECT_EQ(invalidated, 1);
  // Its polygons went with the old tile.
  EXPECT_FALSE(mesh->IsPathValidFrom(*across, zrn::PathGraphPosition{}));

  // The result leaves the registry when it dies.
  across = nullptr;
  EXPECT_EQ(mesh->RegistryEntries(), 0u);
}

// A position with polygon 0 names no polygon and is accepted for a valid path. A position that
// does name one must be on a polygon of the path, so polygon + 1 is refused.
TEST(PathGraphNavMeshRegistryTest, PathValidityFromAPosition) {
  auto mesh = MakeTestMesh(1, 1);
  AddTestTile(*mesh, TestTileSpec{});
  const uint64_t polygon = FirstPolygon(*mesh, 0, 0);
  Ref<zrn::PathResult> path = PathOver(*mesh, {polygon});
  EXPECT_TRUE(mesh->IsPathValidFrom(*path, zrn::PathGraphPosition{Vector3(), 0}));
  EXPECT_TRUE(mesh->IsPathValidFrom(*path, zrn::PathGraphPosition{Vector3(), polygon}));
  EXPECT_FALSE(mesh->IsPathValidFrom(*path, zrn::PathGraphPosition{Vector3(), polygon + 1}));
}

TEST(PathGraphNavMeshDoorTest, ADoorTellsThePathsThroughItsPolygons) {
  auto mesh = MakeTestMesh(1, 1);
  TestTileSpec layout;
  // The area cut from the middle breaks the ground into several polygons, so that base + 1 exists
  // and a path can avoid the door's polygon.
  layout.areas.push_back({4, 4, 8, 8, 0});
  // The first two numbers, 77 and 3, identify the door together: the calls with 77 and 4 or with
  // 78 and 3 find nothing and tell no path.
  layout.extras.doors.push_back({77, 3, 0, -1});
  layout.extras.doorPolygons.push_back({0, -1});
  AddTestTile(*mesh, layout);
  const uint64_t base = FirstPolygon(*mesh, 0, 0);
  Ref<zrn::PathResult> throughDoor = PathOver(*mesh, {base + 1, base});
  Ref<zrn::PathResult> elsewhere = PathOver(*mesh, {base + 1});
  mesh->RegisterPath(*throughDoor);
  mesh->RegisterPath(*elsewhere);
  int changedThrough = 0, changedElsewhere = 0;
  throughDoor->SetChangedObserver(&changedThrough, &CountCall);
  elsewhere->SetChangedObserver(&changedElsewhere, &CountCall);

  EXPECT_FALSE(mesh->NotifyDoorChanged(77, 4, Vector3(8, 0, 8)));
  EXPECT_FALSE(mesh->NotifyDoorChanged(78, 3, Vector3(8, 0, 8)));
  EXPECT_EQ(changedThrough, 0);
  // A door in a neighbouring tile of the point is found too.
  uint16_t before = 0, after = 0;
  ASSERT_TRUE(dtStatusSucceed(mesh->DetourMesh()->getPolyFlags(base, &before)));
  EXPECT_TRUE(mesh->NotifyDoorChanged(77, 3, Vector3(20, 0, 8)));
  EXPECT_EQ(changedThrough, 1);
  EXPECT_EQ(changedElsewhere, 0);
  // The door's polygon changes state; the others keep theirs.
  ASSERT_TRUE(dtStatusSucceed(mesh->DetourMesh()->getPolyFlags(base, &after)));
  // A notification flips bit 2 rather than setting it, so the second one for the same door brings
  // the flags back to their first value.
  EXPECT_EQ(after, before ^ 2);
  ASSERT_TRUE(dtStatusSucceed(mesh->DetourMesh()->getPolyFlags(base + 1, &after)));
  EXPECT_EQ(after & 2, 0);
  EXPECT_TRUE(mesh->NotifyDoorChanged(77, 3, Vector3(8, 0, 8)));
  ASSERT_TRUE(dtStatusSucceed(mesh->DetourMesh()->getPolyFlags(base, &after)));
  EXPECT_EQ(after, before);
}

class LinkedMesh : public ::testing::Test {
 protected:
  void SetUp() override {
    mesh_ = MakeTestMesh(1, 1);
    TestTileSpec layout;
    layout.links.push_back({Vector3(2, 0, 2), Vector3(12, 0, 2)});
    AddTestTile(*mesh_, layout);
    const dtMeshTile* const tile = mesh_->DetourMesh()->getTileAt(0, 0, 0);
    ASSERT_EQ(tile->header->offMeshConCount, 1);
    // Detour stores the polygons of off-mesh connections after the ground polygons, from
    // offMeshBase on. The base reference has polygon index 0, so OR puts the index of the first
    // link in place.
    link_ = mesh_->DetourMesh()->getPolyRefBase(tile) | static_cast<uint64_t>(tile->header->offMeshBase);
  }

  float Factor() const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    mesh_->DetourMesh()->getTileAndPolyByRef(link_, &tile, &poly);
    return mesh_->OffMeshCostFactor(link_, tile, poly);
  }

  std::unique_ptr<zrn::PathGraphNavMesh> mesh_;
  uint64_t link_ = 0;
};

// Three acquires need three releases. The first agent asked twice, so it counts twice in refCount
// but is listed once, and the record survives until its second release. After that the mesh has no
// such record and the pointer must not be used.
TEST_F(LinkedMesh, OneRecordPerLinkWithOneWeakReferencePerAgent) {
  navmesh_test::TestPathAgent agent, other;
  zrn::PathGraphOffMeshLink* const record = mesh_->AcquireOffMeshLink({Vector3(2, 0, 2), link_}, agent);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(mesh_->AcquireOffMeshLink({Vector3(2, 0, 2), link_}, agent), record);
  EXPECT_EQ(record->refCount, 2);
  EXPECT_EQ(record->agents.size(), 1u);
  EXPECT_NE(record->ends[0].polygon, 0u);
  EXPECT_FLOAT_EQ(record->ends[1].position.x, 12.0f);
  mesh_->AcquireOffMeshLink({Vector3(2, 0, 2), link_}, other);
  EXPECT_EQ(record->agents.size(), 2u);

  mesh_->ReleaseOffMeshLink(*record, other);
  mesh_->ReleaseOffMeshLink(*record, agent);
  EXPECT_EQ(mesh_->LinkRecordCount(), 1u);
  mesh_->ReleaseOffMeshLink(*record, agent);
  EXPECT_EQ(mesh_->LinkRecordCount(), 0u);
}

TEST_F(LinkedMesh, ABusyLinkCostsMoreAndTellsTheOthersOnItsWay) {
  navmesh_test::TestPathAgent users[5];
  // An agent heading for the link, and one of the users, follow paths.
  navmesh_test::TestPathAgent waiting;
  Ref<zrn::PathResult> waitingPath(new zrn::PathResult(nullptr)), userPath(new zrn::PathResult(nullptr));
  int waitingTold = 0, userTold = 0;
  waitingPath->SetChangedObserver(&waitingTold, &CountCall);
  userPath->SetChangedObserver(&userTold, &CountCall);
  waiting.Follow(waitingPath.Get());
  users[0].Follow(userPath.Get());
  zrn::PathGraphOffMeshLink* const record = mesh_->AcquireOffMeshLink({Vector3(2, 0, 2), link_}, waiting);
  mesh_->AcquireOffMeshLink({Vector3(2, 0, 2), link_}, users[0]);
  ASSERT_NE(record, nullptr);
  // Up to three users are free and each further one adds 0.5, which gives 1.5 for four and 2 for
  // five. The first number is the total to reach, not how many to add.
  const std::vector<std::pair<int, float>> factorAfterUsers = {{1, 1.0f}, {3, 1.0f}, {4, 1.5f}, {5, 2.0f}};
  int added = 0;
  for (const auto& [count, factor] : factorAfterUsers) {
    while (added < count) mesh_->AddLinkUser(*record, users[added++]);
    EXPECT_FLOAT_EQ(Factor(), factor) << count << " users";
  }
  // The fourth and fifth users told the agent not on the link.
  EXPECT_EQ(waitingTold, 2);
  EXPECT_EQ(userTold, 0);
  // A user added twice counts once.
  mesh_->AddLinkUser(*record, users[0]);
  EXPECT_EQ(record->users.size(), 5u);
  mesh_->RemoveLinkUser(*record, users[4]);
  EXPECT_FLOAT_EQ(Factor(), 1.5f);
  // Two users remain after these removals, below the limit, so the factor is back at 1.
  mesh_->RemoveLinkUser(*record, users[3]);
  mesh_->RemoveLinkUser(*record, users[2]);
  EXPECT_FLOAT_EQ(Factor(), 1.0f);
  mesh_->ReleaseOffMeshLink(*record, users[0]);
  mesh_->ReleaseOffMeshLink(*record, waiting);
}

TEST_F(LinkedMesh, TheTrafficFactorRaisesThatLinksCostOnly) {
  const zrn::NavmeshQueryFilter filter(zrn::PathGraphFilter::AgentDefault(), mesh_.get());
  const dtMeshTile* tile = nullptr;
  const dtPoly* linkPoly = nullptr;
  const dtPoly* groundPoly = nullptr;
  mesh_->DetourMesh()->getTileAndPolyByRef(link_, &tile, &linkPoly);
  const uint64_t ground = FirstPolygon(*mesh_, 0, 0);
  mesh_->DetourMesh()->getTileAndPolyByRef(ground, &tile, &groundPoly);
  // The points are 4 m apart and the area cost is 1, so the plain cost is 4. Five users double it
  // to 8 for the link, while the ground polygon keeps 4.
  const float a[3] = {0, 0, 0}, b[3] = {4, 0, 0};
  const auto cost = [&](uint64_t ref, const dtPoly* poly) {
    return filter.getCost(a, b, 0, nullptr, nullptr, ref, tile, poly, 0, nullptr, nullptr);
  };
  EXPECT_FLOAT_EQ(cost(link_, linkPoly), 4.0f);
  navmesh_test::TestPathAgent users[5];
  zrn::PathGraphOffMeshLink* const record = mesh_->AcquireOffMeshLink({Vector3(2, 0, 2), link_}, users[0]);
  for (auto& user : users) mesh_->AddLinkUser(*record, user);
  EXPECT_FLOAT_EQ(cost(link_, linkPoly), 8.0f);
  EXPECT_FLOAT_EQ(cost(ground, groundPoly), 4.0f);
  mesh_->ReleaseOffMeshLink(*record, users[0]);
}

// Builds the test tile once released; blocks until then.
class GatedGenerator final : public zrn::NavMeshTileGenerator {
 public:
  explicit GatedGenerator(std::shared_ptr<std::vector<std::shared_future<void>>> gates) : gates_(std::move(gates)) {}
  // Runs on the job thread and waits at the gate numbered by this generator's calls so far, so a
  // test must supply a gate for each tile it lets this generator build. The tile takes its width
  // from the mesh's parameters, and empty tile data is reported as failure.
  bool Generate(zrn::NavMeshTileInGenerator& input, const zrn::NavmeshGenParams& params) override {
    (*gates_)[built_++].wait();
    TestTileSpec layout;
    layout.tileX = input.tileX, layout.tileZ = input.tileZ, layout.tileWidth = params.tileWidthX;
    input.tileData = navmesh_test::BuildStoredTile(layout);
    return !input.tileData.empty();
  }

 private:
  std::shared_ptr<std::vector<std::shared_future<void>>> gates_;
  size_t built_ = 0;
};

void RecordTile(void* user, int32_t tileX, int32_t tileZ) {
  static_cast<std::vector<std::pair<int32_t, int32_t>>*>(user)->emplace_back(tileX, tileZ);
}

TEST(PathGraphNavMeshRegenerationTest, OneRebuildAtATimeInQueueOrder) {
  auto mesh = MakeTestMesh(2, 1);
  std::promise<void> releases[2];
  auto gates = std::make_shared<std::vector<std::shared_future<void>>>();
  for (auto& release : releases) gates->push_back(release.get_future().share());
  mesh->SetGeneratorFactory([gates] { return std::make_unique<GatedGenerator>(gates); });
  std::vector<std::pair<int32_t, int32_t>> regenerated;
  mesh->AddTileListener(&regenerated, &RecordTile);

  // Both areas lie in tile (0, 0), so the queue holds it once. RebuildArea only queues; the job
  // starts in Update, which takes the tile off the queue.
  mesh->RebuildArea(Vector3(1, 0, 1), Vector3(2, 0, 2));
  mesh->RebuildArea(Vector3(3, 0, 3), Vector3(4, 0, 4));
  EXPECT_EQ(mesh->PendingTiles().size(), 1u);
  mesh->Update(0.1f);
  EXPECT_TRUE(mesh->JobRunning());
  EXPECT_TRUE(mesh->PendingTiles().empty());

  // Asked for while the job runs: queued once, built after it.
  mesh->RegenerateTile(1, 0);
  mesh->RegenerateTile(1, 0);
  EXPECT_EQ(mesh->PendingTiles(), (std::vector<std::pair<int32_t, int32_t>>{{1, 0}}));
  mesh->Update(0.1f);
  EXPECT_TRUE(regenerated.empty());

  // The gate has to open before the wait, or the job would never finish and the wait would block
  // for good.
  releases[0].set_value();
  mesh->WaitForRegenerationJob();
  // One Update does two things here: it puts the finished tile into the mesh and tells the
  // listener, then starts the job for the tile still queued.
  mesh->Update(0.1f);
  EXPECT_EQ(regenerated, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
  EXPECT_NE(mesh->DetourMesh()->getTileAt(0, 0, 0), nullptr);
  EXPECT_TRUE(mesh->JobRunning());

  releases[1].set_value();
  mesh->WaitForRegenerationJob();
  mesh->Update(0.1f);
  EXPECT_EQ(regenerated, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 0}}));
  EXPECT_NE(mesh->DetourMesh()->getTileAt(1, 0, 0), nullptr);
  EXPECT_FALSE(mesh->JobRunning());
  EXPECT_EQ(mesh->RegeneratedTileCount(), 2);
}

TEST(PathGraphNavMeshRegenerationTest, AJobThreadThatCannotStartIsTriedOnceMoreAndTheOldTileStays) {
  auto mesh = MakeTestMesh(2, 1);
  AddTestTile(*mesh, TestTileSpec{});
  // The list of gates can stay empty because the thread never starts and Generate is never called.
  auto gates = std::make_shared<std::vector<std::shared_future<void>>>();
  mesh->SetGeneratorFactory([gates] { return std::make_unique<GatedGenerator>(gates); });
  int starts = 0;
  mesh->SetJobThreadStarter([&starts](std::string, std::function<void()>, size_t) -> platform::Thread {
    ++starts;
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  mesh->RegenerateTile(0, 0);
  // With no job running, RegenerateTile tries to start one at once, without an Update. The failure
  // puts the tile back in the queue for one more try; after the second failure it is dropped, so
  // the third Update starts nothing.
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(mesh->JobRunning());
  EXPECT_EQ(mesh->PendingTiles(), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
  mesh->Update(0.1f);
  EXPECT_EQ(starts, 2);
  EXPECT_TRUE(mesh->PendingTiles().empty());
  mesh->Update(0.1f);
  EXPECT_EQ(starts, 2);
  EXPECT_NE(mesh->DetourMesh()->getTileAt(0, 0, 0), nullptr);
  EXPECT_EQ(mesh->RegeneratedTileCount(), 0);
}

TEST(PathGraphNavMeshRegenerationTest, WithoutAGeneratorTilesStayAndDeferredTilesWait) {
  auto mesh = MakeTestMesh(2, 1);
  AddTestTile(*mesh, TestTileSpec{});
  // x from 1 to 20 reaches into both tiles. The second area lies in the first tile, which is
  // already listed, so the count stays at two. Deferred tiles are kept apart from the pending ones
  // until the flush.
  mesh->DeferRebuildArea(Vector3(1, 0, 1), Vector3(20, 0, 2));
  mesh->DeferRebuildArea(Vector3(1, 0, 1), Vector3(2, 0, 2));
  EXPECT_EQ(mesh->DeferredTiles().size(), 2u);
  EXPECT_TRUE(mesh->PendingTiles().empty());
  mesh->FlushDeferredRegeneration();
  EXPECT_TRUE(mesh->DeferredTiles().empty());
  mesh->Update(0.1f);
  EXPECT_FALSE(mesh->JobRunning());
  EXPECT_NE(mesh->DetourMesh()->getTileAt(0, 0, 0), nullptr);
}

TEST(PathGraphNavMeshObstacleTest, CylindersWithinTheRadiusAreGathered) {
  auto mesh = MakeTestMesh(2, 1);
  TestTileSpec layout;
  // Seen from x 16, the cylinder at 14 is 2 m away, which gives a squared distance of 4, and the
  // one at 2 is 14 m away and left out. The one at 18 comes from the second tile, so the search
  // has to cross the tile border.
  layout.extras.cylinders = {{Vector3(14, 0, 8), 0.5f}, {Vector3(2, 0, 8), 0.7f}};
  AddTestTile(*mesh, layout);
  layout.tileX = 1;
  layout.extras.cylinders = {{Vector3(18, 0, 8), 0.6f}};
  AddTestTile(*mesh, layout);
  std::vector<zrn::PathGraphObstacleCircle> found;
  mesh->GatherStaticObstacles(Vector3(16, 0, 8), 3.0f, found);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_FLOAT_EQ(found[0].radius, 0.5f);
  EXPECT_FLOAT_EQ(found[0].distanceSq, 4.0f);
  EXPECT_FLOAT_EQ(found[1].radius, 0.6f);
  EXPECT_FLOAT_EQ(found[1].height, 2.0f);
}

}  // namespace

namespace {

// An entity standing where the test puts it.
class StandingEntity final : public zrn::Entity {
 public:
  // The mesh learns of a move only by reading this transform, so a test moves the entity by
  // writing position and then calls Update.
  Matrix4 GetTransform() const override {
    Matrix4 transform = kIdentityMatrix4;
    transform.position = position;
    return transform;
  }
  Vector3 position;
};

TEST(PathGraphNavMeshTargetTest, OneTargetPerEntityFollowingItOnTheMesh) {
  auto mesh = MakeTestMesh(1, 1);
  TestTileSpec layout;
  // A strip without walkable ground from x 8 to 9, running past both ends of the tile in z, so
  // there is no way round it.
  layout.areas.push_back({8, -1, 9, 17, 0});
  AddTestTile(*mesh, layout);
  StandingEntity entity;
  entity.position = Vector3(3, 0.4f, 3);
  zrn::PathGraphEntityTarget* const target = mesh->AcquireEntityTarget(entity);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(mesh->AcquireEntityTarget(entity), target);
  EXPECT_EQ(target->refCount, 2);
  EXPECT_TRUE(target->onMesh);
  EXPECT_FLOAT_EQ(target->targetPoint.x, 3.0f);

  // Not moved: nothing changes.
  const Vector3 before = target->targetPoint;
  mesh->Update(0.1f);
  EXPECT_FLOAT_EQ(target->targetPoint.z, before.z);
  EXPECT_TRUE(target->onMesh);

  entity.position = Vector3(5, 0.4f, 6);
  mesh->Update(0.1f);
  EXPECT_FLOAT_EQ(target->targetPoint.x, 5.0f);
  EXPECT_FLOAT_EQ(target->targetPoint.z, 6.0f);
  EXPECT_TRUE(target->onMesh);
  // Into the hole: the surface stops at its edge.
  entity.position = Vector3(8.5f, 0.4f, 6);
  mesh->Update(0.1f);
  // The target point stays behind at the edge of the strip while the entity stands at 8.5, and
  // onMesh turns false to show that the two no longer agree.
  EXPECT_LT(target->targetPoint.x, 8.5f);
  EXPECT_FALSE(target->onMesh);

  // The two acquires share one target, so the first release only lowers the count and the second
  // removes it.
  mesh->ReleaseEntityTarget(*target);
  EXPECT_EQ(mesh->PathTargetCount(), 1u);
  mesh->ReleaseEntityTarget(*target);
  EXPECT_EQ(mesh->PathTargetCount(), 0u);
}

}  // namespace
