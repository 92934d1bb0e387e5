// An inventory location in its network form: written and read back
// unchanged for every kind, ids that name nothing here leaving the link
// unset, entities without a network id sent as zero with a report line,
// and malformed records refused without touching the location.

#include "game/inventory/inventory_location_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/vehicle_type_bank.h"
#include "network/formats/network_data_type.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "network/messages/object_message_items.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace inventory_location_message_test {

// Parent and item are both made from this one class. The tests only describe places in records and
// never put the item into one, so the 4 by 4 cargo is not filled by any of them.
constexpr const char* kConfig = R"(class CfgVehicles {
  class Box { scope = 2; simulation = "scripted"; model = ""; itemsCargoSize[] = {4, 4}; };
};)";

// The resolver is installed as a plain function and has no state of its own, so it reaches the
// running fixture's map through this pointer. It is null whenever no fixture is alive.
std::map<int64_t, NetworkObject*>* gKnownLocationObjects = nullptr;

// Looks only at the id half of the network id and ignores the other number. {2, 10} finds the
// parent through key 10, while {2, 99} finds no key and gives null, which the reader takes as a
// link to leave unset.
NetworkObject* FindKnownLocationObject(NetworkComponent*, const NetworkId& id) {
  if (gKnownLocationObjects == nullptr) return nullptr;
  const auto found = gKnownLocationObjects->find(id.id);
  return found != gKnownLocationObjects->end() ? found->second : nullptr;
}

class InventoryLocationMessageTest : public entities_test::EntityTest {
 protected:
  // Formats are registered before any test creates a record by its type. Both entities get a
  // network id here, because the writer sends an entity without one as zero and logs a line, which
  // the round trip test counts.
  InventoryLocationMessageTest() {
    RegisterFormats();
    entities_test::ParseConfig(config_, kConfig);
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry("Box");
    type_ = new EntityAIType(entry);
    type_->Load(entry, nullptr);
    parent_ = new EntityAI(nullptr, type_.Get(), CreationRecord{});
    item_ = new EntityAI(nullptr, type_.Get(), CreationRecord{});
    parent_->SetNetworkId(NetworkId{2, 10});
    item_->SetNetworkId(NetworkId{2, 11});
    // The keys repeat the second numbers of the ids set above and must change with them. The
    // values are plain pointers that keep nothing alive; parent_ and item_ do that.
    known_ = {{10, parent_.Get()}, {11, item_.Get()}};
    gKnownLocationObjects = &known_;
    InstallNetworkObjectResolver(FindKnownLocationObject);
  }
  // The resolver and the map pointer go first, so that no lookup can reach an entity being freed.
  // The entities follow, then the type they were made from, and the type bank's cache last.
  ~InventoryLocationMessageTest() override {
    InstallNetworkObjectResolver(nullptr);
    gKnownLocationObjects = nullptr;
    parent_.Free();
    item_.Free();
    type_.Free();
    GVehicleTypeBank().ReleaseCache();
  }
  static NetworkMessageRef NewRecord() { return CreateNetworkMessage(kInventoryLocationMessageType); }
  // Writes the id straight into the record's field, past the normal writer, so a test can send an
  // id that no entity here has. The name must be one of this message's Ref fields, since the
  // result is used without a check.
  static void SetRef(NetworkMessage& record, const char* name, NetworkRef ref) {
    *static_cast<NetworkRef*>(MessageItemField(record, kInventoryLocationMessageType, name, NetworkDataType::Ref)) =
        ref;
  }

  ParamFile config_;
  Ref<EntityAIType> type_;
  Ref<EntityAI> parent_;
  Ref<EntityAI> item_;
  std::map<int64_t, NetworkObject*> known_;
};

TEST_F(InventoryLocationMessageTest, EveryKindReturnsAsItWasSent) {
  Matrix4 ground = kIdentityMatrix4;
  // Three different values, one with a fraction and one negative, show up swapped, rounded or
  // unsigned coordinates.
  ground.position = Vector3(12.5f, 3.0f, -40.0f);
  InventoryLocation locations[6];
  locations[0].SetGround(item_.Get(), ground);
  locations[1].SetAttachment(parent_.Get(), item_.Get(), 7);
  locations[2].SetCargo(parent_.Get(), item_.Get(), 2, 3);
  locations[3].SetHands(parent_.Get(), item_.Get());
  locations[4].SetProxyCargo(parent_.Get(), item_.Get(), 1, 0, 2);
  // The vehicle place is filled in field by field and carries its position in slot; row and col
  // keep their defaults.
  locations[5].type = InventoryPlace::kVehicle;
  locations[5].parent = parent_.Get();
  locations[5].item = item_.Get();
  locations[5].slot = 2;
  for (const InventoryLocation& sent : locations) {
    // A new record for each kind keeps values of the previous one from hiding a field that was not
    // written.
    const NetworkMessageRef record = NewRecord();
    ASSERT_NE(record.Get(), nullptr);
    ASSERT_TRUE(WriteInventoryLocationRecord(sent, *record));
    InventoryLocation received;
    ASSERT_TRUE(ReadInventoryLocationRecord(*record, nullptr, received)) << sent.type;
    EXPECT_TRUE(received == sent) << sent.type;
    // Links, pxy and position are compared on their own too, so the check does not depend on which
    // fields the equality operator covers.
    EXPECT_EQ(received.parent.Get(), sent.parent.Get()) << sent.type;
    EXPECT_EQ(received.item.Get(), sent.item.Get()) << sent.type;
    EXPECT_EQ(received.pxy, sent.pxy) << sent.type;
    EXPECT_EQ(received.pos, sent.pos) << sent.type;
    // The reader brings an orientation to unit length, which can change the last bits, hence a
    // float comparison instead of an exact one.
    EXPECT_FLOAT_EQ(received.dir.w, sent.dir.w) << sent.type;
  }
  // Both entities have network ids, so six round trips must not log a single missing id.
  EXPECT_EQ(LoggedCount("Ref to nonnetwork"), 0);
}

TEST_F(InventoryLocationMessageTest, AnIdThatNamesNothingHereLeavesTheLinkUnset) {
  struct Case {
    const char* what;
    NetworkRef parent;
    bool parentSet;
  };
  // Each id replaces the valid {2, 10} that the writer put in the parent field; the rest of the
  // record stays correct.
  const Case cases[] = {
      {"zero", NetworkRef{0, 0}, false},
      {"unknown", NetworkRef{2, 99}, false},
      {"known", NetworkRef{2, 10}, true},
  };
  for (const Case& c : cases) {
    InventoryLocation sent;
    sent.SetCargo(parent_.Get(), item_.Get(), 0, 0);
    const NetworkMessageRef record = NewRecord();
    ASSERT_TRUE(WriteInventoryLocationRecord(sent, *record));
    SetRef(*record, "parent", c.parent);
    InventoryLocation received;
    // Reading succeeds even when the parent is not found. A caller therefore can't take true to
    // mean a usable place and has to ask IsValid as well.
    ASSERT_TRUE(ReadInventoryLocationRecord(*record, nullptr, received)) << c.what;
    EXPECT_EQ(received.parent.IsNull(), !c.parentSet) << c.what;
    EXPECT_EQ(received.IsValid(), c.parentSet) << c.what << ": a cargo place needs its parent";
    // The two links are resolved independently: a lost parent does not take the item with it.
    EXPECT_EQ(received.item.Get(), item_.Get()) << c.what;
  }
}

TEST_F(InventoryLocationMessageTest, AnEntityWithoutANetworkIdIsSentAsZeroWithOneLine) {
  // This entity never gets a SetNetworkId call, which is all that sets it apart from parent_.
  const Ref<EntityAI> local(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
  InventoryLocation sent;
  sent.SetAttachment(local.Get(), item_.Get(), 1);
  const NetworkMessageRef record = NewRecord();
  // A missing id does not fail the write. Only the parent goes out as zero, and the item keeps {2,
  // 11}.
  ASSERT_TRUE(WriteInventoryLocationRecord(sent, *record));
  EXPECT_EQ(MessageRefItem(*record, kInventoryLocationMessageType, "parent"), NetworkId{});
  EXPECT_EQ(MessageRefItem(*record, kInventoryLocationMessageType, "item"), (NetworkId{2, 11}));
  EXPECT_EQ(LoggedCount("Ref to nonnetwork object"), 1);
}

TEST_F(InventoryLocationMessageTest, AMalformedRecordIsRefusedAndTheLocationKept) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    int32_t type;
    Vector3 pos;
    Quaternion dir;
    bool accepted;
  };
  // Kinds -1 and 7 are refused while 0 and 1 pass. In the accepted rows the orientation is a
  // default Quaternion, which must therefore count as unit length, as four zeros are refused by
  // the next test. No row sets parent or item, so missing links are no reason to refuse.
  const Case cases[] = {
      {"kind -1", -1, {}, {}, false},
      {"kind 7", 7, {}, {}, false},
      {"kind far out", 1 << 30, {}, {}, false},
      {"position NaN", 1, {kNaN, 0, 0}, {}, false},
      {"position infinite", 1, {0, kInf, 0}, {}, false},
      {"orientation NaN", 1, {}, {0, 0, kNaN, 1}, false},
      {"unknown kind 0", 0, {}, {}, true},
      {"ground", 1, {1, 2, 3}, {}, true},
  };
  for (const Case& c : cases) {
    const NetworkMessageRef record = NewRecord();
    ASSERT_TRUE(SetMessageIntegerItem(*record, kInventoryLocationMessageType, "type", c.type));
    ASSERT_TRUE(SetMessageVectorItem(*record, kInventoryLocationMessageType, "pos", c.pos));
    *static_cast<Quaternion*>(
        MessageItemField(*record, kInventoryLocationMessageType, "dir", NetworkDataType::Quaternion)) = c.dir;
    InventoryLocation location;
    // The location starts as a filled cargo place. A reader that stored the kind before checking
    // the position would leave it half changed, and the comparison with the copy would fail.
    location.SetCargo(parent_.Get(), item_.Get(), 1, 1);
    const InventoryLocation before = location;
    EXPECT_EQ(ReadInventoryLocationRecord(*record, nullptr, location), c.accepted) << c.what;
    if (!c.accepted) {
      EXPECT_TRUE(location == before) << c.what;
    }
  }
}

TEST_F(InventoryLocationMessageTest, AnOrientationOffUnitLengthBeyondAToleranceIsRefused) {
  struct Case {
    const char* what;
    Quaternion sent;
    bool accepted;
  };
  // The limit on the length lies between 1.0009 and 1.0011. The unit row gives 0.36 + 0.64 = 1. In
  // the huge row 3e30 squared is 9e60, far above the largest float of about 3.4e38, and in the
  // tiny row 9e-60 becomes zero, so neither may slip through on a broken sum.
  const Case cases[] = {
      {"unit", {0, 0.6f, 0, 0.8f}, true},
      {"just within", {0, 0, 0, 1.0009f}, true},
      {"just beyond", {0, 0, 0, 1.0011f}, false},
      {"zero", {0, 0, 0, 0}, false},
      {"twice", {0, 0, 0, 2}, false},
      // Components whose squares would overflow or vanish in a float.
      {"huge", {0, 3e30f, 0, 4e30f}, false},
      {"tiny", {0, 3e-30f, 0, 4e-30f}, false},
  };
  for (const Case& c : cases) {
    InventoryLocation sent;
    sent.type = InventoryPlace::kGround;
    sent.item = item_.Get();
    // The orientation is set directly so that it enters the record as given. The writer passes on
    // any length, and the check lies with the reader alone.
    sent.dir = c.sent;
    const NetworkMessageRef record = NewRecord();
    ASSERT_TRUE(WriteInventoryLocationRecord(sent, *record));
    InventoryLocation received;
    received.SetCargo(parent_.Get(), item_.Get(), 1, 1);
    const InventoryLocation before = received;
    // Fatal on a mismatch, because the length check below makes sense only for a location that was
    // really read.
    ASSERT_EQ(ReadInventoryLocationRecord(*record, nullptr, received), c.accepted) << c.what;
    if (!c.accepted) {
      EXPECT_TRUE(received == before) << c.what;
      continue;
    }
    // What is taken is at unit length.
    const Quaternion& q = received.dir;
    // For the row with 1.0009 the squared length was about 1.0018 when sent, so this passes only
    // if the reader rescales what it accepts.
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-6f) << c.what;
  }
}

TEST_F(InventoryLocationMessageTest, ARecordOfAnotherTypeIsNeitherWrittenNorRead) {
  // Any registered type other than the inventory location's will do. The null check makes sure the
  // refusals below come from the type and not from a missing record.
  const NetworkMessageRef other = CreateNetworkMessage(92);
  ASSERT_NE(other.Get(), nullptr);
  InventoryLocation location;
  location.SetHands(parent_.Get(), item_.Get());
  EXPECT_FALSE(WriteInventoryLocationRecord(location, *other));
  EXPECT_FALSE(ReadInventoryLocationRecord(*other, nullptr, location));
  // The refused read must leave the filled location as it was.
  EXPECT_EQ(location.parent.Get(), parent_.Get());
}

}  // namespace inventory_location_message_test
