/*
 * Checks how the landscape loads the objects of its grid cells on demand, keeps them and lets them
 * go. A test writes a small world, reads it, and takes cells with UseObjects; the ObjectListRef it
 * gets holds a use, and when the last one ends the list moves to the cache. From there it is taken
 * back without reading, or freed and later read again from the file. probe_ counts the reads and
 * can hold the data back, while types_ does the same for models and their classes. Tests of
 * CellReadiness must first give the shared frame duration predictor a budget, as without one no
 * cell is loaded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "landscape/landscape.h"
#include "models/frame_duration_predictor.h"
#include "tests/landscape/world_loading_fixture.h"
#include "tests/support/once_only_notices.h"
#include "tests/support/recording_frame_functions.h"

namespace cell_object_loading_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::WithoutOnceOnlyNotices;

class CellObjectLoadingTest : public vorn::test::WorldLoadingFixture {
 protected:
  // The predictor is shared by the whole program, so a budget set by one test must not reach the
  // next.
  void TearDown() override {
    GetFrameDurationPredictor().Reset(0.0f);
    WorldLoadingFixture::TearDown();
  }
  // The file offset of the cell's first record.
  int32_t RecordStart(const Landscape& landscape, int x, int z) const { return landscape._objectIndex->Start(x, z); }
  // Takes the bytes by value and so leaves the caller's world as it was. The copy goes through
  // memcpy because a record's offset need not be aligned for an int32_t.
  std::vector<char> Patched(std::vector<char> bytes, size_t at, int32_t value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
    return bytes;
  }
};

TEST_F(CellObjectLoadingTest, ACellIsReadOnFirstUseOnceAndWaitsInTheCacheAfterItsLastUse) {
  Landscape& world = ReadWorld(WriteWorld());
  ASSERT_TRUE(world.ObjectsOnDemand());
  EXPECT_EQ(world._objectGrid.Get(0, 0), nullptr);
  EXPECT_FALSE(world.IsCellLoaded(0, 0));
  ObjectListFull* first = nullptr;
  {
    // Mode 0 reads the cell at once, within this call.
    const ObjectListRef cell = world.UseObjects(0, 0, 0);
    ASSERT_FALSE(cell.IsNull());
    EXPECT_TRUE(cell.Locked());
    EXPECT_EQ(cell->UseCount(), 1);
    EXPECT_EQ(FileIds(cell.Get()), (std::vector<int32_t>{3, 7, 12}));
    EXPECT_GT(probe_->reads, 0);
    EXPECT_TRUE(world.IsCellLoaded(0, 0));
    // Kept as a plain pointer, which holds no use, so the list really is released at the end of
    // the block.
    first = cell.Get();
  }
  // Released, the cache holds the list's one use.
  ASSERT_EQ(world._objectGrid.Get(0, 0), first);
  EXPECT_EQ(first->UseCount(), 1);
  EXPECT_TRUE(world.ObjectListsCached()->Contains(*first));
  probe_->reads = 0;
  {
    const ObjectListRef again = world.UseObjects(0, 0, 0);
    EXPECT_EQ(again.Get(), first);
    // Still 1, not 2: the list leaves the cache as it is taken, and the cache's use passes to the
    // new holder.
    EXPECT_EQ(again->UseCount(), 1);
    EXPECT_FALSE(world.ObjectListsCached()->Contains(*first));
    EXPECT_EQ(FileIds(again.Get()), (std::vector<int32_t>{3, 7, 12}));
  }
  EXPECT_EQ(probe_->reads, 0);
}

TEST_F(CellObjectLoadingTest, AFreedListLeavesItsCellAndIsReadAgainWithTheSameIds) {
  Landscape& world = ReadWorld(WriteWorld());
  std::vector<int64_t> ids;
  { ids = StaticIds(world.UseObjects(0, 0, 0).Get()); }
  ASSERT_EQ(ids.size(), 3u);
  // Nobody holds the list now, so the cache can free it, and the grid's entry must be cleared with
  // it or it would point to freed memory.
  world.ObjectListsCached()->FreeAll();
  EXPECT_EQ(world._objectGrid.Get(0, 0), nullptr);
  probe_->reads = 0;
  const ObjectListRef again = world.UseObjects(0, 0, 0);
  EXPECT_GT(probe_->reads, 0);
  // Ids come from the file's records, so whatever refers to an object by id still finds it after
  // the reload.
  EXPECT_EQ(StaticIds(again.Get()), ids);
}

TEST_F(CellObjectLoadingTest, ModesThatMayNotReadLeaveTheCellAsItWas) {
  Landscape& world = ReadWorld(WriteWorld());
  {
    // Mode 2 gives only what is already loaded. The empty ref holds no use, so there is nothing to
    // release.
    const ObjectListRef never = world.UseObjects(0, 0, 2);
    EXPECT_TRUE(never.IsNull());
    EXPECT_FALSE(never.Locked());
  }
  // The file range is not ready yet: mode 1 asks for it and comes back.
  probe_->ready = false;
  {
    const ObjectListRef later = world.UseObjects(0, 0, 1);
    EXPECT_TRUE(later.IsNull());
  }
  EXPECT_EQ(probe_->reads, 0);
  EXPECT_EQ(world._objectGrid.Get(0, 0), nullptr);
  // A model still to come makes the cell wait as well.
  probe_->ready = true;
  // The file data is ready now, and the model alone holds the cell back. The refused call also
  // asks for the model's preload, which lets a later call succeed.
  types_.loaded.erase("tree.p3d");
  types_.modelsReady = false;
  EXPECT_TRUE(world.UseObjects(0, 0, 1).IsNull());
  EXPECT_EQ(types_.preloaded, (std::vector<std::string>{"tree.p3d"}));
  types_.modelsReady = true;
  EXPECT_EQ(FileIds(world.UseObjects(0, 0, 1).Get()), (std::vector<int32_t>{3, 7, 12}));
}

TEST_F(CellObjectLoadingTest, AModelWhoseClassTheTypeBankCannotReadYetKeepsTheCellWaiting) {
  Landscape& world = ReadWorld(WriteWorld());
  // CellReadiness loads nothing without time left in the frame; this budget leaves the pending
  // class as the one reason for the 0 below.
  GetFrameDurationPredictor().Reset(0.1f);
  types_.loaded.erase("tree.p3d");
  types_.typesPending = {"tree.p3d"};
  // Neither taken for a plain model (no preload of it) nor loaded.
  EXPECT_EQ(world.CellReadiness(1, 0, 0), 0);
  EXPECT_TRUE(world.UseObjects(0, 0, 1).IsNull());
  EXPECT_TRUE(types_.preloaded.empty());
  EXPECT_EQ(world._objectGrid.Get(0, 0), nullptr);
  // Models already in the bank are not asked about.
  for (const std::string& asked : types_.typeRequests) EXPECT_EQ(asked, "tree.p3d");
  types_.typesPending.clear();
  // CellReadiness answers 0 while the cell must wait, 2 when this very call loaded it, and 1 when
  // there was nothing left to do.
  EXPECT_EQ(world.CellReadiness(1, 0, 0), 2);
  EXPECT_EQ(types_.preloaded, (std::vector<std::string>{"tree.p3d"}));
  EXPECT_EQ(FileIds(world._objectGrid.Get(0, 0)), (std::vector<int32_t>{3, 7, 12}));
}

TEST_F(CellObjectLoadingTest, ReadinessFollowsTheRecordsTheDataAndTheFrameBudget) {
  Landscape& world = ReadWorld(WriteWorld());
  GetFrameDurationPredictor().Reset(0.1f);
  // A cell whose records start where they end is ready at once and gets
  // no list from loading.
  EXPECT_EQ(world.CellObjectDataRange(3, 3).first, world.CellObjectDataRange(3, 3).second);
  EXPECT_EQ(world.CellReadiness(1, 3, 3), 1);
  EXPECT_FALSE(world.LoadObjects(3, 3, false));
  EXPECT_EQ(world._objectGrid.Get(3, 3), nullptr);
  // The budget used up: not ready though the data is there.
  GetFrameDurationPredictor().Reset(0.0f);
  // The budget is checked before any data is read, as the read count of 0 shows.
  EXPECT_EQ(world.CellReadiness(1, 0, 0), 0);
  EXPECT_EQ(probe_->reads, 0);
  GetFrameDurationPredictor().Reset(0.1f);
  probe_->ready = false;
  EXPECT_EQ(world.CellReadiness(1, 0, 0), 0);
  probe_->ready = true;
  EXPECT_EQ(world.CellReadiness(1, 0, 0), 2);
  const ObjectListFull* const cached = world._objectGrid.Get(0, 0);
  ASSERT_NE(cached, nullptr);
  // Readiness takes no lasting use: the loaded list waits in the cache for whoever asks for it.
  EXPECT_TRUE(world.ObjectListsCached()->Contains(*cached));
  EXPECT_EQ(world.CellReadiness(1, 0, 0), 1);
}

TEST_F(CellObjectLoadingTest, ATerminatorRecordIsSkippedWholeAndTheNextRecordsReadAsWritten) {
  Landscape& probe = ReadWorld(WriteWorld());
  std::vector<int64_t> written;
  std::vector<Vector3> positions;
  {
    const ObjectListRef cell = probe.UseObjects(0, 0, 0);
    written = StaticIds(cell.Get());
  }
  const int32_t start = RecordStart(probe, 0, 0);
  int32_t firstId = 0;
  // Taken from the unpatched bytes, because the patch overwrites just this id with -1.
  std::memcpy(&firstId, bytes_->data() + start, sizeof firstId);
  Landscape& world = ReadWorld(Patched(*bytes_, static_cast<size_t>(start), -1));
  RecordingFrameFunctions recorder;
  const ObjectListRef cell = world.UseObjects(0, 0, 0);
  EXPECT_EQ(recorder.Texts(Slot::ErrF), (std::vector<std::string>{"Terminator (-1) reached on (0,0)"}));
  // Three records less the skipped one. Skipping must pass over the whole record and not just its
  // id, or the following ones would be read from the wrong offset.
  ASSERT_EQ(cell->Size(), 2u);
  for (const Ref<Object>& object : cell->Objects()) {
    EXPECT_NE(object->CreationId(), firstId);
    EXPECT_NE(std::find(written.begin(), written.end(), object->GetObjectIdValue()), written.end());
    // Read 4 bytes off, the transform would not be the file's.
    EXPECT_NEAR(object->GetVisualState().Position().y, 0.0f, 1e-4f);
    EXPECT_LT(object->GetVisualState().Position().x, 10.0f);
  }
}

TEST_F(CellObjectLoadingTest, ARecordNamingNoModelOfTheFileIsSkippedWithOneLineNamingTheCell) {
  Landscape& probe = ReadWorld(WriteWorld());
  const int32_t start = RecordStart(probe, 0, 0);
  for (const int32_t index : {-2, 4, 1000000}) {
    SCOPED_TRACE(index);
    // A record starts with its four-byte id and the model index follows, hence the 4. The id stays
    // intact here, so it is the index that gets the record refused.
    Landscape& world = ReadWorld(Patched(*bytes_, static_cast<size_t>(start) + 4, index));
    RecordingFrameFunctions recorder;
    const ObjectListRef cell = world.UseObjects(0, 0, 0);
    EXPECT_EQ(cell->Size(), 2u);
    EXPECT_EQ(WithoutOnceOnlyNotices(recorder.Texts(Slot::LstF)),
              (std::vector<std::string>{
                  "World file test.wrp: 1 object records of cell 0,0 name no model of the file"}));
  }
}

TEST_F(CellObjectLoadingTest, AListHoldingAChangedStaticObjectIsNotUnloadedByTheCache) {
  Landscape& world = ReadWorld(WriteWorld());
  Object* damaged = nullptr;
  {
    const ObjectListRef cell = world.UseObjects(0, 0, 0);
    // This pointer is used after the block. It stays valid only because a list with a changed
    // object is kept; for an unchanged list FreeAll would have deleted the object.
    damaged = cell->At(0);
    damaged->SetDamageRaw(0.5f);
  }
  world.ObjectListsCached()->FreeAll();
  const ObjectListFull* const kept = world._objectGrid.Get(0, 0);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Size(), 3u);
  // The list is in the grid but no longer in the cache, so the damage is not lost to a fresh read
  // of the file.
  EXPECT_FALSE(world.ObjectListsCached()->Contains(*kept));
  probe_->reads = 0;
  {
    const ObjectListRef again = world.UseObjects(0, 0, 0);
    EXPECT_EQ(again.Get(), kept);
    EXPECT_EQ(again->Size(), 3u);
    EXPECT_EQ(again->At(0), damaged);
    EXPECT_GT(damaged->GetDamage(), 0.4f);
  }
  EXPECT_EQ(probe_->reads, 0);
  // Repaired, the next pass of the cache unloads it.
  damaged->ResetDamage();
  world.ObjectListsCached()->FreeAll();
  EXPECT_EQ(world._objectGrid.Get(0, 0), nullptr);
}

// The flush a tool's tile requests ask for while the game goes on: the
// world-load flush would also drop the static entity records, which only a
// world load makes again.
TEST_F(CellObjectLoadingTest, TheLiveFlushFreesUnusedCellsAndKeepsChangedOnesAndTheStaticRecords) {
  // A static object's id has the top bit set and the file id in its low bits; this is object 7 of
  // cell (0, 0).
  const int64_t houseId = static_cast<int64_t>((uint64_t{1} << 63) | 7u);
  // The class must be known before the world is read, as that is when the static entity record is
  // made.
  types_.byClass["Land_house"] = Ref<EntityType>(new vorn::test::TestAIType(false));
  Landscape& world = ReadWorld(WriteWorld({{"Land_house", "house.p3d", {5, 0, 5}, houseId}}));
  ASSERT_EQ(world.StaticEntityRecords().size(), 1u);
  Object* damaged = nullptr;
  {
    // Two cells are released together, one with a damaged object and one untouched, so a single
    // flush shows both outcomes.
    const ObjectListRef changed = world.UseObjects(0, 0, 0);
    const ObjectListRef unused = world.UseObjects(7, 1, 0);
    ASSERT_FALSE(changed.IsNull());
    ASSERT_FALSE(unused.IsNull());
    damaged = changed->At(0);
    damaged->SetDamageRaw(0.5f);
  }
  world.FlushUnusedCaches();
  EXPECT_EQ(world._objectGrid.Get(7, 1), nullptr);
  // The damaged object stays as it is, not read again from the file.
  const ObjectListFull* const kept = world._objectGrid.Get(0, 0);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->At(0), damaged);
  ASSERT_EQ(world.StaticEntityRecords().size(), 1u);
  EXPECT_EQ(world.StaticEntityRecords()[0].objectId, houseId);
  std::vector<int32_t> found;
  // The record must also still be found by place: the house at (5, 5) lies in the square from 4 to
  // 6, and the answer is its index, 0.
  world.StaticEntities().Query({4, 4, 6, 6}, found);
  EXPECT_EQ(found, (std::vector<int32_t>{0}));
}

TEST_F(CellObjectLoadingTest, UsesTakenForTheWorldEndOnlyForCellsWithStaticObjects) {
  Landscape& world = ReadWorld(WriteWorld());
  // Takes a use that no ref holds. It lasts until DropObjectListUse gives it back, so the two
  // calls have to be paired; until then the list stays out of the cache.
  world.TouchCellIfStatic(0, 0);
  ObjectListFull* const held = world._objectGrid.Get(0, 0);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->UseCount(), 1);
  EXPECT_FALSE(world.ObjectListsCached()->Contains(*held));
  world.DropObjectListUse(0, 0);
  EXPECT_TRUE(world.ObjectListsCached()->Contains(*held));
  // A cell without records keeps nothing.
  world.TouchCellIfStatic(4, 4);
  EXPECT_EQ(world._objectGrid.Get(4, 4), nullptr);
}

TEST_F(CellObjectLoadingTest, EveryLoadedObjectIsVisitedUntilTheCallbackStops) {
  Landscape& world = ReadWorld(WriteWorld());
  // Both refs must live through the visits, as they keep the two cells loaded and in use.
  const ObjectListRef a = world.UseObjects(0, 0, 0);
  const ObjectListRef b = world.UseObjects(7, 1, 0);
  std::vector<int32_t> seen;
  EXPECT_FALSE(world.ForEachLoadedObject([&](Object& object) {
    seen.push_back(object.CreationId());
    return false;
  }));
  // Sorted so that the test does not depend on the order of the cells.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<int32_t>{3, 7, 12, 40}));
  int visits = 0;
  // The callback's true ends the walk and becomes the result: two of the four objects are visited.
  // A walk that reaches the end gives false.
  EXPECT_TRUE(world.ForEachLoadedObject([&](Object&) { return ++visits == 2; }));
  EXPECT_EQ(visits, 2);
}

TEST_F(CellObjectLoadingTest, ObjectsNearAPositionAreVisitedFromTheCellsTheRadiusTouches) {
  Landscape& world = ReadWorld(WriteWorld());
  const auto near = [&](const Vector3& at, float radius) {
    std::vector<int32_t> seen;
    world.ForEachObjectNear(at, radius, [&](Object& object) { seen.push_back(object.CreationId()); });
    std::sort(seen.begin(), seen.end());
    return seen;
  };
  // Cells are 10 m wide. Around 15 a radius of 4 spans 11 to 19 and stays within cell 1, while 6
  // spans 9 to 21 and touches cell 0. All objects of a touched cell are then visited, even the
  // house at x = 5, which is 10 m away and so outside the radius; callers must check the distance
  // themselves.
  EXPECT_EQ(near(Vector3(15, 0, 15), 4.0f), (std::vector<int32_t>{}));
  EXPECT_EQ(near(Vector3(15, 0, 15), 6.0f), (std::vector<int32_t>{3, 7, 12}));
  EXPECT_EQ(near(Vector3(40, 0, 10), 40.0f), (std::vector<int32_t>{3, 7, 12, 40}));
  // A radius that is not a number touches no cell.
  EXPECT_EQ(near(Vector3(40, 0, 10), std::nanf("")), (std::vector<int32_t>{}));
  // The cells read for the visit wait in the cache afterwards.
  ASSERT_NE(world._objectGrid.Get(7, 1), nullptr);
  EXPECT_TRUE(world.ObjectListsCached()->Contains(*world._objectGrid.Get(7, 1)));
}

TEST_F(CellObjectLoadingTest, RoadPiecesOfTheOldestVersionTakeTheirRoadObjectsModelAndPlacement) {
  auto roads = std::make_unique<RoadNet>(8);
  RoadPart part;
  part.points = {{1, 0, 1}, {9, 0, 9}};
  // The house of file id 7 in cell (0, 0), a piece without object and one
  // whose object is not in the file.
  part.objectId = static_cast<int64_t>((uint64_t{1} << 63) | 7u);
  roads->Add(0, 0, part);
  part.objectId = 0;
  roads->Add(0, 0, part);
  // The cell's x is stored from bit 23 up: 2 << 23 is 0x1000000, and with file id 99 (0x63) and
  // the top bit the id is 8000000001000063, the number in the line expected below.
  part.objectId = static_cast<int64_t>((uint64_t{1} << 63) | (uint64_t{2} << 23) | 99u);
  roads->Add(2, 0, part);
  // Road pieces of version 15 carry an object id, and the model and placement are looked up from
  // that object during the read.
  const std::vector<char> bytes = WriteWorld({}, 15, std::move(roads));
  RecordingFrameFunctions recorder;
  Landscape& world = ReadWorld(bytes);
  ASSERT_NE(world._roadNet, nullptr);
  const std::vector<RoadPart>& parts = world._roadNet->Parts(0, 0);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].modelName, "house.p3d");
  EXPECT_FLOAT_EQ(parts[0].transform.position.x, 5.0f);
  // A piece whose object id is 0 or is not found stays in the net, with an empty model name.
  EXPECT_TRUE(parts[1].modelName.empty());
  EXPECT_TRUE(world._roadNet->Parts(2, 0)[0].modelName.empty());
  std::vector<std::string> roadLines = recorder.Texts(Slot::LstF);
  // Reading a world may log other lines too; only those about road objects are compared.
  std::erase_if(roadLines, [](const std::string& line) { return line.rfind("Road object", 0) != 0; });
  EXPECT_EQ(roadLines, (std::vector<std::string>{"Road object NULL", "Road object 8000000001000063 not found"}));
}

TEST_F(CellObjectLoadingTest, LinksStillHeldWhenTheWorldsDataGoesAreReportedAndKeepNoId) {
  Landscape& world = ReadWorld(WriteWorld());
  int64_t id = 0;
  std::unique_ptr<ObjectLink> held;
  {
    const ObjectListRef cell = world.UseObjects(0, 0, 0);
    // The link outlives the list's ref on purpose, so that one is still held when the world's data
    // is released.
    held = std::make_unique<ObjectLink>(cell->At(0));
    id = cell->At(0)->GetObjectIdValue();
  }
  EXPECT_EQ(world.IdTrackers().Count(), 1u);
  RecordingFrameFunctions recorder;
  // Objects go here while held still points to one. The release reports the link and clears the
  // tracker's id, so the link cannot lead to an object of a later world.
  world.ReleaseWorldData();
  char hex[32];
  // Only the start of the line is compared, up to the bracket. With 16 hex digits it takes 26
  // characters and the end mark, which fits the 32 bytes.
  std::snprintf(hex, sizeof hex, "Link to %llx (", static_cast<unsigned long long>(id));
  EXPECT_TRUE(recorder.Contains(Slot::LstF, hex));
  EXPECT_EQ(world.IdTrackers().Count(), 0u);
  EXPECT_EQ(held->Tracker().GetObjectId(), 0);
}

}  // namespace cell_object_loading_test
