// The economy's store over the World's own entities: the link an EntityAI
// keeps, its persistent id, the storage payload read back into a new entity
// of the same type after a restart, payloads that no longer fit, and the
// placement of a loot item.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "core/value_pack.h"
#include "economy/stored_object_stream.h"
#include "economy/stored_record_offsets.h"
#include "economy/economy_entity_store.h"
#include "economy/world_entity_store.h"
#include "entities/economy_link.h"
#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "entities/entity_type_classes.h"
#include "entities/vehicle_type_bank.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/support/fuzz_seed_writer.h"

namespace {

// Checks the economy's entity store against EntityAI objects whose types come from a small
// configuration text. The payload tests make an entity, give it a link or damage, turn it into
// bytes and read these into a second entity, which must then agree with the first; a second store
// object plays the economy after a restart. The placement tests compare an entity's transform with
// one worked out by hand. The record tests at the end build bytes by hand and check that the file
// offsets inside them follow when the record moves.
class WorldEntityStoreTest : public testing::Test {
 protected:
  WorldEntityStoreTest() {
    entities_test::ParseConfig(config_,
                               "class Hammer { scope = 2; simulation = \"inventoryitem\"; };\n"
                               "class Apple { scope = 2; simulation = \"inventoryitem\"; };\n"
                               "class Battery { scope = 2; simulation = \"inventoryitem\";"
                               " tooltipResources[] = {\"charge\"}; class Resources { charge = 40; }; };\n");
    hammer_ = new EntityAIType(config_.FindEntry("Hammer"));
    apple_ = new EntityAIType(config_.FindEntry("Apple"));
  }
  ~WorldEntityStoreTest() override {
    // The fixture lets go of its types before the bank's cache is released. A type made inside a
    // test is a local and is already gone by then.
    hammer_.Free();
    apple_.Free();
    GVehicleTypeBank().ReleaseCache();
  }
  Ref<EntityAI> Make(EntityAIType* type) { return Ref<EntityAI>(new EntityAI(nullptr, type, CreationRecord{})); }
  std::vector<uint8_t> Payload(EntityAI& entity) {
    ValuePackWriter out;
    // The writer is local, so its bytes are copied out. Comparing two results of this helper
    // therefore compares two separate writes of the same entity.
    store_.WritePayload(entity, out);
    return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
  }
  bool Read(EntityAI& entity, const std::vector<uint8_t>& bytes) {
    // Reading starts at offset 0, and the answer only tells whether the payload was taken. Tests
    // that also check for leftover bytes open a stream of their own.
    StoredObjectStream in(bytes, 0);
    return store_.ReadPayload(entity, in);
  }

  ParamFile config_;
  Ref<EntityAIType> hammer_;
  Ref<EntityAIType> apple_;
  WorldEconomyEntityStore store_;
};

TEST_F(WorldEntityStoreTest, TheResourceVariablesComeFromTheEntitysOwnLoad) {
  const Ref<EntityAIType> battery(new EntityAIType(config_.FindEntry("Battery")));
  const Ref<EntityAI> item = Make(battery.Get());
  // Emptied first, so that the 40 found below must come from LoadTooltipResources and not from the
  // entity's construction.
  item->Variables().Clear();
  store_.LoadTooltipResources(*item);
  GameValue value;
  ASSERT_TRUE(item->Variables().VarGet("charge", value));
  EXPECT_FLOAT_EQ(value.GetScalar(), 40.0f);
}

TEST_F(WorldEntityStoreTest, AnEntityAIKeepsTheLinkTheEconomyMadeForIt) {
  const Ref<EntityAI> hammer = Make(hammer_.Get());
  EXPECT_EQ(store_.Link(*hammer), nullptr);
  // Asking with Link made nothing. This call makes the link, and the one further down must answer
  // the same pointer with the changed source kind still in it.
  EconomyLink* const link = store_.EnsureLink(*hammer);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->sourceKind, EconomyLink::kLoot) << "a new link is a loot link";
  link->lifetime = 42.0f;
  link->sourceKind = EconomyLink::kEventMainObject;
  EXPECT_EQ(store_.Link(*hammer), link);
  EXPECT_EQ(store_.EnsureLink(*hammer), link) << "made once";
  EXPECT_EQ(store_.Link(*hammer)->sourceKind, EconomyLink::kEventMainObject);

  // An entity without an inventory gets none.
  const Ref<Entity> plain(new Entity(nullptr, static_cast<EntityType*>(hammer_.Get()), CreationRecord{}));
  // The object here has the hammer's type but is a plain Entity, so the refusal depends on the
  // object's class and not on its type. Callers have to expect null from EnsureLink.
  EXPECT_EQ(store_.EnsureLink(*plain), nullptr);
  int32_t id = 0;
  EXPECT_FALSE(store_.PersistentId(*plain, id));
}

TEST_F(WorldEntityStoreTest, APayloadBringsBackTheLinkIdAndStateIntoANewEntityOfItsType) {
  const Ref<EntityAI> stored = Make(hammer_.Get());
  EconomyLink& link = *store_.EnsureLink(*stored);
  link.lifetime = 1234.5f;
  link.sourceKind = EconomyLink::kEventMainObject;
  link.eventSpawnIndex = 3;
  store_.SetDamage(*stored, 0.25f);
  int32_t id = 0;
  ASSERT_TRUE(store_.PersistentId(*stored, id));
  const std::vector<uint8_t> bytes = Payload(*stored);

  std::string typeName;
  int32_t namedId = 0;
  // Name and id are read from the bytes alone, without an entity. That is what lets a loader
  // choose the type to create before it calls ReadPayload.
  ASSERT_TRUE(store_.PayloadIdentity(bytes, typeName, namedId));
  EXPECT_EQ(typeName, "Hammer");
  EXPECT_EQ(namedId, id);

  // After a restart: a new store, and the entity made again by the World.
  WorldEconomyEntityStore restarted;
  // The creation record gives the new entity the object id 77, a number apart from the persistent
  // id, so that a read which overwrote one with the other would show below.
  const Ref<EntityAI> restored(new EntityAI(nullptr, hammer_.Get(), CreationRecord{7, 77}));
  StoredObjectStream in(bytes, 0);
  ASSERT_TRUE(restarted.ReadPayload(*restored, in));
  EXPECT_EQ(in.Remaining(), 0u) << "the payload is read to its end";
  const EconomyLink* const back = restarted.Link(*restored);
  ASSERT_NE(back, nullptr);
  EXPECT_FLOAT_EQ(back->lifetime, 1234.5f);
  EXPECT_EQ(back->sourceKind, EconomyLink::kEventMainObject);
  EXPECT_EQ(back->eventSpawnIndex, 3);
  int32_t restoredId = 0;
  ASSERT_TRUE(restarted.PersistentId(*restored, restoredId));
  EXPECT_EQ(restoredId, id);
  EXPECT_FLOAT_EQ(restored->GetDamage(), 0.25f);
  EXPECT_EQ(restored->GetObjectIdValue(), 77) << "the entity keeps the id its World gave it";

  // A new entity never gets an id a restored one holds.
  const Ref<EntityAI> later = Make(hammer_.Get());
  // The link is made after the restored id was read, so the numbering has to continue above that
  // id. With a lower or equal number two entities could share one persistent id.
  restarted.EnsureLink(*later);
  int32_t laterId = 0;
  ASSERT_TRUE(restarted.PersistentId(*later, laterId));
  EXPECT_GT(laterId, restoredId);
}

TEST_F(WorldEntityStoreTest, APayloadThatNoLongerFitsIsRefusedWithoutTouchingTheEntity) {
  const Ref<EntityAI> stored = Make(hammer_.Get());
  store_.EnsureLink(*stored)->lifetime = 50.0f;
  const std::vector<uint8_t> bytes = Payload(*stored);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    EntityAIType* type;
  };
  std::vector<Case> cases = {
      {"another type's entity", bytes, apple_.Get()},
      {"no bytes", {}, hammer_.Get()},
      {"unknown version", bytes, hammer_.Get()},
      {"archive count beyond the bytes", bytes, hammer_.Get()},
  };
  // The first byte belongs to the version, so only the version is wrong here and the rest of the
  // payload is intact.
  cases[2].bytes[0] = 99;
  // The archive's count follows the head: 4 version, 4 id, 4 + 6 name,
  // 4 lifetime, 4 kind, 4 spawn index.
  cases[3].bytes[30] = 0xFF;
  cases[3].bytes[31] = 0xFF;
  // The cuts fall inside the version (3), right before the name (12, after version, id and name
  // length), inside the lifetime (20, as the name ends at 18), at the middle, and one byte before
  // the end.
  for (size_t cut : {size_t{3}, size_t{12}, size_t{20}, bytes.size() / 2, bytes.size() - 1}) {
    cases.push_back({"cut", std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)),
                     hammer_.Get()});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new target for each case, so a link left by one refused read cannot pass for the result of
    // another. Even the payload short of one byte must leave no link, although its head is
    // complete.
    const Ref<EntityAI> target = Make(c.type);
    EXPECT_FALSE(Read(*target, c.bytes));
    EXPECT_EQ(store_.Link(*target), nullptr) << "nothing of the record is taken";
  }
  std::string typeName;
  int32_t id = 0;
  // Ten bytes hold the version and the id but only half of the name's length, so the identity is
  // refused as a whole even though the id could be read.
  EXPECT_FALSE(store_.PayloadIdentity(std::span<const uint8_t>(bytes.data(), 10), typeName, id));
}

// A payload's head, then the entity's archive as a configuration tree
// binarizes it: the whole of a version 1 payload, which older files hold;
// version 2 adds the entity's storage record behind it.
std::vector<uint8_t> TreePayload(EntityAI& entity, int32_t id, const EconomyLink& link, int32_t version) {
  ParamArchiveSave archive(1);
  // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
  // function that returns one.
  EXPECT_EQ(entity.Serialize(archive), LSOK);
  QOStrStream archived;
  EXPECT_TRUE(archive.SaveStream(archived, true));
  const std::string typeName = entity.GetEntityType()->GetClassName().CStr();
  ValuePackWriter out;
  out.WriteRawInt32(version);
  out.WriteRawInt32(id);
  // The name is stored as its length and its characters without a terminating zero. The order of
  // these writes is the layout that the prefix comparison below holds WritePayload to.
  out.WriteRawInt32(static_cast<int32_t>(typeName.size()));
  out.WriteRawBytes(typeName.data(), typeName.size());
  out.WriteRawFloat(link.lifetime);
  out.WriteRawInt32(link.sourceKind);
  out.WriteRawInt32(link.eventSpawnIndex);
  out.WriteRawInt32(static_cast<int32_t>(archived.Tell()));
  out.WriteRawBytes(archived.GetData(), static_cast<size_t>(archived.Tell()));
  return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
}

TEST_F(WorldEntityStoreTest, APayloadIsItsHeadArchiveAndStorageRecordAndOlderPayloadsStillLoad) {
  for (const float damage : {0.0f, 0.25f, 1.0f}) {
    SCOPED_TRACE(damage);
    const Ref<EntityAI> stored = Make(hammer_.Get());
    EconomyLink& link = *store_.EnsureLink(*stored);
    link.lifetime = 77.0f;
    link.eventSpawnIndex = 2;
    store_.SetDamage(*stored, damage);
    int32_t id = 0;
    ASSERT_TRUE(store_.PersistentId(*stored, id));
    // Built with version 2 but without the storage record, so it must be a true prefix of what the
    // store writes.
    const std::vector<uint8_t> head = TreePayload(*stored, id, link, 2);
    const std::vector<uint8_t> payload = Payload(*stored);
    // This also guards the next line: std::equal with three iterators reads as many bytes from the
    // payload as the head has, without checking its end.
    ASSERT_GT(payload.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), payload.begin())) << "the head and archive first";
    EXPECT_EQ(Payload(*stored), payload) << "and again from the kept archive";

    for (const std::vector<uint8_t>& bytes : {payload, TreePayload(*stored, id, link, 1)}) {
      // A new store and entity for each version. In the version 1 bytes no storage record follows,
      // so there the damage has to come from the archive alone.
      WorldEconomyEntityStore restarted;
      const Ref<EntityAI> restored = Make(hammer_.Get());
      StoredObjectStream in(bytes, 0);
      ASSERT_TRUE(restarted.ReadPayload(*restored, in));
      EXPECT_EQ(in.Remaining(), 0u);
      EXPECT_FLOAT_EQ(restored->GetDamage(), damage);
      EXPECT_FLOAT_EQ(restarted.Link(*restored)->lifetime, 77.0f);
    }
  }
}

// The payload target's corpus: payloads of entities of a type without a
// name, as the target makes them, each reading back whole.
TEST_F(WorldEntityStoreTest, ABuildingsOwnRecordIsFramedSoWhatFollowsItStillReads) {
  const Ref<EntityAI> stored = Make(hammer_.Get());
  stored->SetDamage(0.4f, true);
  ValuePackWriter out;
  ASSERT_TRUE(store_.WriteBuildingStorage(*stored, out));
  // A marker right behind the record. If the reader stopped too early or too late, the integer
  // read afterwards would not be this value.
  out.WriteRawInt32(0x5eed);
  const std::vector<uint8_t> bytes(out.Data(), out.Data() + out.Size());

  const Ref<EntityAI> restored = Make(hammer_.Get());
  StoredObjectStream in(bytes, 0);
  ASSERT_TRUE(store_.ReadBuildingStorage(*restored, in));
  EXPECT_NEAR(restored->GetDamage(), 0.4f, 1e-6f);
  int32_t next = 0;
  ASSERT_TRUE(in.ReadInt32(next));
  EXPECT_EQ(next, 0x5eed);

  // A frame longer than the data is refused.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 6);
  StoredObjectStream short_in(cut, 0);
  EXPECT_FALSE(store_.ReadBuildingStorage(*Make(hammer_.Get()), short_in));
}

TEST_F(WorldEntityStoreTest, PayloadFuzzSeedsReadBack) {
  const Ref<EntityAIType> unnamed(new EntityAIType(ParamEntryPtr()));
  std::vector<std::vector<uint8_t>> seeds;
  for (int variant = 0; variant < 3; ++variant) {
    const Ref<EntityAI> item = Make(unnamed.Get());
    // Variant 0 asks for no link before writing. Variant 1 has a lifetime of 60, a loot link and
    // spawn index 0; variant 2 has 120, an event's main object, index 1 and damage.
    if (variant > 0) {
      EconomyLink& link = *store_.EnsureLink(*item);
      link.lifetime = 60.0f * static_cast<float>(variant);
      link.sourceKind = variant == 2 ? EconomyLink::kEventMainObject : EconomyLink::kLoot;
      link.eventSpawnIndex = variant - 1;
    }
    if (variant == 2) store_.SetDamage(*item, 0.5f);
    seeds.push_back(Payload(*item));
    // The store that wrote the payload also reads it while the first entity still lives, so a
    // record must not be refused for coming from the same store.
    const Ref<EntityAI> back = Make(unnamed.Get());
    StoredObjectStream in(seeds.back(), 0);
    EXPECT_TRUE(store_.ReadPayload(*back, in)) << variant;
    EXPECT_EQ(in.Remaining(), 0u) << variant;
  }
  vorn::test::WriteFuzzSeedsOnRequest("entity_payload_fuzz", seeds);
}

TEST_F(WorldEntityStoreTest, APlacementFromALootPointTakesItsVectorsAndTheOffset) {
  const Ref<EntityAI> item = Make(hammer_.Get());
  EconomyItemPlacement placement;
  placement.position = Vector3(10.0f, 2.0f, 20.0f);
  placement.offset = Vector3(0.0f, 0.5f, 0.0f);
  placement.fromPoint = true;
  placement.direction = Vector3(1.0f, 0.0f, 0.0f);
  placement.up = Vector3(0.0f, 1.0f, 0.0f);
  // The yaw of 180 degrees turns by nothing.
  placement.placementValue = 180;
  // The value counts from 180: 180 - 180 = 0 degrees here, while the 270 of the next test gives
  // 90. The height is the point's 2.0 plus the offset's 0.5.
  store_.Place(*item, placement);
  const EconomyTransform transform = store_.Transform(*item);
  EXPECT_FLOAT_EQ(transform.position.x, 10.0f);
  EXPECT_FLOAT_EQ(transform.position.y, 2.5f);
  EXPECT_FLOAT_EQ(transform.position.z, 20.0f);
  EXPECT_NEAR(transform.orientation[2].x, 1.0f, 1e-5f) << "the point's direction";
  EXPECT_NEAR(transform.orientation[1].y, 1.0f, 1e-5f) << "the point's up";
}

TEST_F(WorldEntityStoreTest, ALootItemAtALootPointGetsTheTurnsOfItsPlacementMode) {
  const Ref<EntityAI> item = Make(hammer_.Get());
  EconomyItemPlacement placement;
  placement.position = Vector3(10.0f, 2.0f, 20.0f);
  placement.offset = Vector3(0.0f, 0.5f, 0.0f);
  placement.fromPoint = true;
  placement.direction = Vector3(1.0f, 0.0f, 0.0f);
  placement.up = Vector3(0.0f, 1.0f, 0.0f);
  // Laid down upside down, turned by 90 degrees and given a yaw of 270
  // degrees (+pi/2), which turns a laid-down turned item about its x axis.
  placement.placementMode = 8 + 4 + 2 + 1;
  placement.placementValue = 270;
  store_.Place(*item, placement);
  constexpr float kHalfPi = 1.5707963f;
  Matrix3 expected;
  expected.SetDirectionAndUp(placement.direction, placement.up);
  Matrix3 laid;
  // Taken alone, this sends the item's direction onto the point's up and the item's up onto the
  // point's direction.
  laid.SetDirectionAndUp(Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
  Matrix3 turn;
  turn.SetRotationY(kHalfPi);
  Matrix3 yaw;
  yaw.SetRotationX(kHalfPi);
  // Matrix products do not commute. A vector of the item goes through the yaw first, then the
  // turn, then the laying down, and last into the point's frame; another order gives another
  // orientation.
  expected = expected * laid * turn * yaw;
  const Matrix4& placed = item->GetVisualState().Transform();
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) {
      EXPECT_NEAR(placed.orientation(row, column), expected(row, column), 1e-5f) << row << ", " << column;
    }
  }
  // Without a model nothing is lowered; the offset comes after the rest.
  EXPECT_NEAR(placed.position.y, 2.5f, 1e-5f);
}


// --- records moved in their file ---------------------------------------------------------------------

// A stored item record built at a file offset: the economy's header, a
// payload head without archive, and a storage record holding a hammer in
// its cargo and a pouch in "back", each a record of its own, depth levels
// down; every end is a file offset.
class StoredRecordBuilder {
 public:
  explicit StoredRecordBuilder(size_t at) : at_(at) {}
  void Record(const char* type, int depth) {
    // The place of the end is kept as an index, because the nested calls make the vector grow and
    // a pointer into it would not survive that.
    const size_t endAt = bytes_.size();
    Int(-1);
    Int(0);
    Int(static_cast<int32_t>(std::strlen(type)));
    // These twelve close the header: three integers and twelve values of 4 bytes make 60 bytes.
    // The third integer above is just the name's length and no hash.
    for (int i = 0; i < 12; ++i) Int(0);
    Int(2);
    Int(depth + 1);
    Int(static_cast<int32_t>(std::strlen(type)));
    bytes_.insert(bytes_.end(), type, type + std::strlen(type));
    Int(0);
    Int(0);
    Int(-1);
    Int(0);
    Int(depth > 0 ? 1 : 0);
    // A record with depth left holds two more, each one level shallower: depth 0 makes 1 record,
    // depth 1 makes 3 and depth 3 makes 15. The recursion ends at depth 0, where both counts are
    // zero.
    if (depth > 0) {
      bytes_.push_back(1);
      Int(0);
      Int(1);
      Record("Hammer", depth - 1);
    }
    Int(depth > 0 ? 1 : 0);
    if (depth > 0) {
      bytes_.push_back(1);
      // The slot's name has a length of two bytes, 4 and 0, unlike the type name above, whose
      // length takes four.
      bytes_.insert(bytes_.end(), {4, 0, 'b', 'a', 'c', 'k'});
      Record("Pouch", depth - 1);
    }
    const size_t blockAt = bytes_.size();
    Int(-1);
    Int(0);
    Int(0xFEED);
    Int(7);
    Int(0x3333);
    // The block's end is set before the six integers that follow, so it lies 24 bytes before the
    // record's. A childless "Backpack" at 100 has 148 bytes: its block ends at 224 and the record
    // at 248.
    Patch(blockAt);
    for (int i = 0; i < 6; ++i) Int(0);
    Patch(endAt);
  }
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  void Int(int32_t value) {
    // Lowest byte first, whatever the machine's own order. Going through the unsigned type makes
    // -1 four bytes of 0xFF.
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
  }
  void Patch(size_t position) {
    // The end is taken from the size at the moment of the call, so Patch has to run right after
    // the last byte it should cover.
    const auto end = static_cast<uint32_t>(at_ + bytes_.size());
    for (int i = 0; i < 4; ++i) bytes_[position + i] = static_cast<uint8_t>(end >> (8 * i));
  }
  size_t at_;
  std::vector<uint8_t> bytes_;
};

class StoredRecordMoveTest : public WorldEntityStoreTest {
 protected:
  // The base class is complete by now, so store_ exists when it is installed. The destructor puts
  // the former store back before the base destroys store_, which would otherwise stay installed
  // after its end.
  StoredRecordMoveTest() : previous_(InstallEconomyEntityStore(&store_)) {}
  ~StoredRecordMoveTest() override { InstallEconomyEntityStore(previous_); }
  static std::vector<uint8_t> Built(size_t at, int depth) {
    StoredRecordBuilder builder(at);
    // The outer name has 8 characters, which the offsets counted out in the damaged-record test
    // rely on.
    builder.Record("Backpack", depth);
    return builder.Bytes();
  }

 private:
  IEconomyEntityStore* previous_;
};

TEST_F(StoredRecordMoveTest, EveryOffsetNestedInAMovedRecordMovesWithIt) {
  for (const int depth : {0, 1, 3}) {
    SCOPED_TRACE(depth);
    const std::vector<uint8_t> stored = Built(100, depth);
    // One move towards the start, one to the same place and one beyond what 16 bits hold.
    for (const size_t movedTo : {size_t{4}, size_t{100}, size_t{70000}}) {
      std::vector<uint8_t> moved = stored;
      MoveStoredRecord(moved, 100, movedTo);
      // Comparing with a record built at the new place finds an offset left behind as well as any
      // other byte changed by mistake. At depth 3 that covers 30 offsets, two for each of 15
      // records.
      EXPECT_EQ(moved, Built(movedTo, depth)) << movedTo;
    }
  }
}

TEST_F(StoredRecordMoveTest, ARecordWhoseInsideDoesNotReadMovesOnlyItsOwnEnd) {
  std::vector<uint8_t> stored = Built(100, 1);
  // The cargo child's end now points far behind the whole record: the
  // header (60 bytes), the payload head (32), no archive (4), the cargo
  // count (4), the entry's presence, row and column (9).
  const size_t childEndAt = 60 + 32 + 4 + 4 + 9;
  // The sum is 109, where the child's end starts. Its highest byte is at 112, and 0x7F there makes
  // the end at least 0x7F000000.
  stored[childEndAt + 3] = 0x7F;
  std::vector<uint8_t> moved = stored;
  MoveStoredRecord(moved, 100, 600);
  int32_t ownEnd = 0;
  ASSERT_TRUE(ReadStoredInt32(moved, 0, ownEnd));
  EXPECT_EQ(ownEnd, static_cast<int32_t>(600 + moved.size()));
  // The comparison skips just the first four bytes, the record's own end. Nested ends that could
  // still be read must stay too, so the inside is moved as a whole or not at all.
  EXPECT_TRUE(std::equal(moved.begin() + 4, moved.end(), stored.begin() + 4)) << "the rest as it was";
}

}  // namespace
