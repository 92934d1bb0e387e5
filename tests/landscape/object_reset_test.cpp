/*
 * Tests how a world's objects go back to the state of the world file, and how changes to them are
 * saved and restored. Each test reads a small world through the fixture and uses a cell inside a
 * short scope, so that its ObjectListRef is released before the call under test. Some tests then
 * unload, renumber or load into that same world, while others carry an archive or a byte stream
 * into a second Landscape read from the same bytes. Object ids from the file are equal in both,
 * which is how a restored object is found.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "landscape/house_storage.h"
#include "landscape/landscape.h"
#include "landscape/plain_static_object.h"
#include "landscape/static_object_factory.h"
#include "models/lod_shape.h"
#include "tests/landscape/world_loading_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace object_reset_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A building that stores one value of its state in the house storage.
class TestBuilding final : public PlainStaticObject, public HouseStateStorage {
 public:
  using PlainStaticObject::PlainStaticObject;
  // Transfer reads or writes according to the stream, so loading and saving must name the same
  // values in the same order. A failed read is passed on as false.
  bool LoadHouseState(SerializeBinStream& stream) override {
    stream.Transfer(doors);
    return stream.GetError() == LSOK;
  }
  bool SaveHouseState(SerializeBinStream& stream) override {
    stream.Transfer(doors);
    return true;
  }
  // Takes four bytes in the stream, which the record size of 16 checked further down rests on.
  int32_t doors = 0;
};

// Chooses by the shape's name: one containing "house" becomes a TestBuilding, while another shape,
// or none at all, gives a plain object. The null test must come first, as the name is read in the
// same expression. The world thus holds objects with house state beside objects without.
Ref<Object> BuildingsForHouses(LODShape* shape, int32_t fileId, int64_t objectId) {
  const bool house = shape != nullptr && std::string(shape->name.CStr()).find("house") != std::string::npos;
  if (house) return Ref<Object>(new TestBuilding(shape, {fileId, objectId}));
  return Ref<Object>(new PlainStaticObject(shape, {fileId, objectId}));
}

class ObjectResetTest : public vorn::test::WorldLoadingFixture {
 protected:
  void SetUp() override {
    WorldLoadingFixture::SetUp();
    // Must be in place before a test reads a world and uses its cells, or no TestBuilding would be
    // created.
    InstallStaticObjectFactory(&BuildingsForHouses);
  }
  void TearDown() override {
    InstallStaticObjectFactory(nullptr);
    WorldLoadingFixture::TearDown();
  }
  // A moving object of the World filed in a cell.
  static Ref<Object> Dynamic(Landscape& world, int32_t fileId, float x, float z) {
    // Takes the next id from the world's counter, which later checks expect to be wound back. The
    // returned Ref keeps the object alive after it has left its cell.
    const Ref<Object> object(new PlainStaticObject(nullptr, {fileId, world.NewObjectId()}));
    // The kind is what makes this object non-static; its class is the same as that of the plain
    // static ones.
    object->SetKind(ObjectKind::Vehicle);
    Matrix4 transform;
    transform.SetIdentity();
    // Set before AddObject, because the position decides the cell: 6, 6 lands in cell (0, 0) and
    // 45, 45 in cell (4, 4).
    transform.position = Vector3(x, 0.0f, z);
    object->SetTransform(transform);
    world.AddObject(*object, nullptr, nullptr, false);
    return object;
  }
  // The object belongs to the list, so the pointer is good only while the list holds it. Null
  // means there is no building.
  static TestBuilding* FirstBuilding(const ObjectListFull& list) {
    for (const Ref<Object>& object : list.Objects()) {
      if (auto* const building = dynamic_cast<TestBuilding*>(object.Get())) return building;
    }
    return nullptr;
  }
  static ParamClass& Saved(const ParamArchive& archive) {
    const auto* const entry = dynamic_cast<const ParamClassEntry*>(archive.GetCurrentClass());
    return *entry->GetEntry()->GetClassInterface();
  }
  // The pointer pair selects vector's range constructor, which copies Tell() bytes, so the result
  // no longer depends on the stream.
  static std::vector<char> Bytes(const QOStrStream& out) { return {out.GetData(), out.GetData() + out.Tell()}; }
};

TEST_F(ObjectResetTest, StaticObjectsAreResetInPlaceAndTheOthersLeaveTheirCells) {
  Landscape& world = ReadWorld(WriteWorld());
  ObjectListFull* statics = nullptr;
  {
    const ObjectListRef cell = world.UseObjects(0, 0, 0);
    // The raw pointer outlives the ref because the released list stays in the cache. It is
    // compared later to show that the very same list survived the unloading.
    statics = cell.Get();
    // Without a change here the IsChangedState checks below would pass even if nothing were reset.
    cell->At(0)->SetDamageRaw(0.7f);
  }
  const Ref<Object> mover = Dynamic(world, 5, 6, 6);
  const Ref<Object> alone = Dynamic(world, 6, 45, 45);
  // Three static objects from the file, plus mover, which shares their cell.
  ASSERT_EQ(statics->Size(), 4u);
  ASSERT_NE(world._objectGrid.Get(4, 4), nullptr);
  RecordingFrameFunctions recorder;
  world.UnloadObjects();
  // Cell (0, 0) keeps its three static objects, reset and cached again.
  ASSERT_EQ(world._objectGrid.Get(0, 0), statics);
  EXPECT_EQ(FileIds(statics), (std::vector<int32_t>{3, 7, 12}));
  for (const Ref<Object>& object : statics->Objects()) EXPECT_FALSE(object->IsChangedState());
  EXPECT_TRUE(world.ObjectListsCached()->Contains(*statics));
  // A cell of only non-static objects ends without a list.
  EXPECT_EQ(world._objectGrid.Get(4, 4), nullptr);
  EXPECT_TRUE(recorder.Texts(Slot::ErrF).empty());
  // Ids start again after the world file's.
  EXPECT_EQ(world.NewObjectId(), world._maxWorldObjectId + 1);
  EXPECT_EQ(world._maxWorldObjectId, 40);
}

TEST_F(ObjectResetTest, ObjectsThatAreNotStaticLoseTheirFileIds) {
  Landscape& world = ReadWorld(WriteWorld());
  const Ref<Object> mover = Dynamic(world, 5, 6, 6);
  int32_t staticId = 0;
  {
    const ObjectListRef cell = world.UseObjects(0, 0, 0);
    staticId = cell->At(0)->CreationId();
  }
  // Pushes the counter on once more after mover's id, so the 41 expected at the end can only come
  // from the reset.
  world.NewObjectId();
  world.ResetDynamicIds();
  EXPECT_EQ(mover->CreationId(), -1);
  // Also shows that the first object is not mover, whose id went from 5 to -1 and would not match.
  EXPECT_EQ(world._objectGrid.Get(0, 0)->At(0)->CreationId(), staticId);
  EXPECT_EQ(world.NewObjectId(), 41);
}

TEST_F(ObjectResetTest, AnUnchangedWorldSavesOnlyTheIdCounterAndChangesRoundTripIntoUnloadedCells) {
  Landscape& world = ReadWorld(WriteWorld());
  { const ObjectListRef cell = world.UseObjects(0, 0, 0); }
  // The cell loaded and released just above is part of this save, so merely loading objects must
  // not count as a change.
  ParamArchiveSave unchanged(1);
  ASSERT_EQ(world.Serialize(unchanged), LSOK);
  EXPECT_TRUE(Saved(unchanged).FindEntry("lastObjectID"));
  EXPECT_FALSE(Saved(unchanged).FindEntry("Objects"));

  int64_t damagedId = 0;
  {
    const ObjectListRef cell = world.UseObjects(0, 0, 0);
    cell->At(1)->SetDamageRaw(0.25f);
    // Remembered by id rather than by index, as the second Landscape builds its own objects.
    damagedId = cell->At(1)->GetObjectIdValue();
  }
  ParamArchiveSave saved(1);
  ASSERT_EQ(world.Serialize(saved), LSOK);
  ASSERT_TRUE(Saved(saved).FindEntry("Objects"));

  // Another Landscape of the same world, its cells not loaded yet.
  Landscape& restored = ReadWorld(*bytes_);
  ASSERT_EQ(restored._objectGrid.Get(0, 0), nullptr);
  const auto* const root = dynamic_cast<const ParamClassEntry*>(saved.GetCurrentClass());
  ASSERT_NE(root, nullptr);
  // The load archive takes ownership of its entry, so it gets a new one made from root, which
  // stays with the saving archive.
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(*root));
  // One archive serves both passes, so SetPass has to come before each run of Serialize.
  for (const int32_t pass : {1, 2}) {
    load.SetPass(pass);
    ASSERT_EQ(restored.Serialize(load), LSOK);
  }
  // This grid place was asserted empty before loading, so a list here means that Serialize brought
  // the cell in to apply the damage.
  const ObjectListFull* const cell = restored._objectGrid.Get(0, 0);
  ASSERT_NE(cell, nullptr);
  const Object* const damaged = cell->FindById(damagedId);
  ASSERT_NE(damaged, nullptr);
  EXPECT_FLOAT_EQ(damaged->GetDamage(), 0.25f);
}

TEST_F(ObjectResetTest, HouseRecordsRoundTripWithTheirFramingAndTheEndMarker) {
  Landscape& world = ReadWorld(WriteWorld());
  int64_t houseId = 0;
  {
    const ObjectListRef cell = world.UseObjects(0, 0, 0);
    TestBuilding* const building = FirstBuilding(*cell.Get());
    ASSERT_NE(building, nullptr);
    building->doors = 3;
    houseId = building->GetObjectIdValue();
  }
  QOStrStream out;
  SerializeBinStream saving(out);
  // Counts the records written. Both houses get one, though only the first had its doors changed.
  EXPECT_EQ(world.SaveHousesToStorage(saving), 2);
  const std::vector<char> bytes = Bytes(out);
  // Two records of 4 + 8 + 4 bytes, each ending where the next begins,
  // then -1 and 0.
  ASSERT_EQ(bytes.size(), 2u * 16u + 12u);
  int32_t firstEnd = 0;
  std::memcpy(&firstEnd, bytes.data(), 4);
  // End offsets count from the start of the stream. The first record ends at 4 + 8 + 4 = 16 and
  // the second at 32, which is where the marker is read below; the closing id follows at 36 and
  // ends at 44.
  EXPECT_EQ(firstEnd, 16);
  int32_t marker = 0;
  int64_t noId = 1;
  std::memcpy(&marker, bytes.data() + 32, 4);
  std::memcpy(&noId, bytes.data() + 36, 8);
  EXPECT_EQ(marker, -1);
  EXPECT_EQ(noId, 0);

  Landscape& restored = ReadWorld(*bytes_);
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeBinStream loading(in);
  EXPECT_EQ(restored.LoadHousesFromStorage(loading), 2);
  // The test has used no cell of this Landscape, so the list was loaded while the house records
  // were applied.
  const ObjectListFull* const cell = restored._objectGrid.Get(0, 0);
  ASSERT_NE(cell, nullptr);
  const auto* const house = dynamic_cast<const TestBuilding*>(cell->FindById(houseId));
  ASSERT_NE(house, nullptr);
  EXPECT_EQ(house->doors, 3);
}

TEST_F(ObjectResetTest, HouseRecordsThatDoNotApplyAreSkippedByTheirEndOffset) {
  Landscape& world = ReadWorld(WriteWorld());
  int64_t houseId = 0;
  int64_t treeId = 0;
  {
    const ObjectListRef cell = world.UseObjects(0, 0, 0);
    for (const Ref<Object>& object : cell->Objects()) {
      (dynamic_cast<TestBuilding*>(object.Get()) != nullptr ? houseId : treeId) = object->GetObjectIdValue();
    }
  }
  // A record naming the tree (no building) with 6 bytes of state the
  // reader cannot know, then the house's.
  QOStrStream out;
  SerializeBinStream writer(out);
  // Writes one record as the reader expects it: room for the end offset, the id, the state and
  // then optional padding. The offset is filled in last, once the end is known. The tree's record
  // takes 4 + 8 + 4 + 2 = 18 bytes, so the house's runs from 18 to 34.
  const auto record = [&](int64_t id, int32_t state, int extra) {
    // The value returned here serves as the record's start, where PatchPosition later finds the
    // offset field.
    const int32_t at = writer.ReportFileNotWriteable();
    int32_t placeholder = 0;
    writer.Transfer(placeholder);
    writer.Transfer(id);
    writer.Transfer(state);
    for (int i = 0; i < extra; ++i) {
      uint8_t byte = 0xAB;
      writer.Transfer(byte);
    }
    writer.PatchPosition(at);
  };
  // The two extra bytes matter: a reader that assumed records of 16 bytes would start the house's
  // record two bytes early and get a wrong id.
  record(treeId, 9, 2);
  record(houseId, 5, 0);
  int32_t end = -1;
  int64_t zero = 0;
  writer.Transfer(end);
  writer.Transfer(zero);
  const std::vector<char> bytes = Bytes(out);

  RecordingFrameFunctions recorder;
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeBinStream loading(in);
  // Only applied records are counted. The tree's is reported with its index and start, and the
  // reader goes on to the house's.
  EXPECT_EQ(world.LoadHousesFromStorage(loading), 1);
  EXPECT_EQ(recorder.Texts(Slot::LstF), (std::vector<std::string>{"Unable to load house[0] from storage at 0x0"}));
  const ObjectListRef cell = world.UseObjects(0, 0, 0);
  EXPECT_EQ(dynamic_cast<const TestBuilding*>(cell->FindById(houseId))->doors, 5);

  // A first record with id 0 applies nothing.
  const std::vector<char> empty(12, 0);
  // Twelve bytes are just an end offset and an id, with no state behind them.
  QIStrStream none(empty.data(), static_cast<int32_t>(empty.size()));
  SerializeBinStream noneStream(none);
  EXPECT_EQ(world.LoadHousesFromStorage(noneStream), 0);
}

TEST_F(ObjectResetTest, HouseRecordsWithEndOffsetsOutsideTheFileStopTheReading) {
  Landscape& world = ReadWorld(WriteWorld());
  int64_t treeId = 0;
  {
    const ObjectListRef cell = world.UseObjects(0, 0, 0);
    for (const Ref<Object>& object : cell->Objects()) {
      if (dynamic_cast<TestBuilding*>(object.Get()) == nullptr) treeId = object->GetObjectIdValue();
    }
  }
  // The record is 16 bytes long, so none of these can be followed: 0 would lead back to the same
  // record for ever, -5 lies before the stream and 100000 beyond it.
  for (const int32_t end : {0, -5, 100000}) {
    SCOPED_TRACE(end);
    std::vector<char> bytes(12 + 4);
    int32_t e = end;
    std::memcpy(bytes.data(), &e, 4);
    // The tree cannot take house state, so the end offset would be the way on to a next record.
    std::memcpy(bytes.data() + 4, &treeId, 8);
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    SerializeBinStream loading(in);
    EXPECT_EQ(world.LoadHousesFromStorage(loading), 0);
  }
}

}  // namespace object_reset_test
