// The AI entity's messages: formats against the message table, the state
// that travels and comes back, the error weights that decide when an update
// goes out, the difference encoding, and the creation's inventory location.

#include "entities/entity_ai_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/inventory_location.h"
#include "entities/vehicle_type_bank.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace entity_ai_messages_test {
namespace {

// Moves state between entities and message records and checks what arrives, what each change
// weighs and which difference bits it sets. Send fills a record from an entity, Travel carries it
// through its encoded bytes, and Receive applies a record to an entity; tests that do not care
// about the bytes leave Travel out. Formats must be registered first, which the suite setup does.
// The fixture's network has a server flag that decides which received values are taken, and the
// creation tests add a transfer that records inventory locations.
Ref<EntityAIType> MakeType() { return Ref<EntityAIType>(new EntityAIType(ParamEntryPtr())); }

// Fills the record from the entity. The entity has one transfer method for both ways, and the
// direction in the context tells it which to take. Callers accept a result of at most 1.
int32_t Send(EntityAI& entity, NetworkMessage& message, int32_t updateClass) {
  NetworkMessageContext context(&message, nullptr, updateClass, NetworkTransferDirection::ObjectToRecord);
  return entity.TransferMsg(context);
}

// The mirror of Send: the same transfer method with the direction turned round, so the record is
// read and the entity is written.
int32_t Receive(EntityAI& entity, NetworkMessage& message, int32_t updateClass) {
  NetworkMessageContext context(&message, nullptr, updateClass, NetworkTransferDirection::RecordToObject);
  return entity.TransferMsg(context);
}

// Encodes the message with its registered format and decodes it into a new
// record of the same type.
NetworkMessageRef Travel(NetworkMessage& sent, int32_t type) {
  const NetworkMessageFormat* const format = GetRegisteredFormat(type);
  // An unregistered type, a failed encoding and a failed decoding all end in null, so callers
  // assert the result before they use it.
  if (format == nullptr) return nullptr;
  NetworkMessageWriter writer;
  if (!EncodeMessage(writer, sent, *format)) return nullptr;
  // A fresh record, so a value found in it can only have come from the bytes.
  NetworkMessageRef read = CreateNetworkMessage(type);
  // The reader works on the writer's buffer, so the writer has to stay in scope until decoding is
  // done.
  NetworkMessageReader reader(writer.Data(), writer.Size());
  if (read == nullptr || !DecodeItems(*read, reader, *format, type)) return nullptr;
  return read;
}

// Which side this process plays.
class SideNetwork final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  // Tests switch this between sending and receiving to put the receiving entity on the server.
  bool server = false;
};

class EntityAIMessageTest : public entities_test::EntityTest {
 protected:
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
  }
  // Installed in the body, when side_ already exists, and taken out in the destructor before side_
  // is destroyed.
  EntityAIMessageTest() { InstallObjectNetwork(&side_); }
  ~EntityAIMessageTest() override { InstallObjectNetwork(nullptr); }
  // The entities share the fixture's type but no state, so two calls give an independent sender
  // and receiver.
  Ref<EntityAI> NewEntity() { return Ref<EntityAI>(new EntityAI(nullptr, type_.Get(), CreationRecord{})); }

  Ref<EntityAIType> type_ = MakeType();
  // A client unless a test says otherwise.
  SideNetwork side_;
};

TEST_F(EntityAIMessageTest, FormatsHoldTheTableItemsAfterTheEntitysInOrder) {
  struct Case {
    int32_t type;
    int32_t baseType;
    int32_t updateClass;
  };
  // Each message type is paired with the entity message it extends and with the update class that
  // selects both.
  for (const Case c : {Case{55, 44, NMCCreate}, Case{56, 45, NMCUpdateGeneric}, Case{83, 124, NMCUpdateDamage}}) {
    NetworkMessageFormat built;
    EntityAI::CreateFormat(c.updateClass, built);
    NetworkMessageFormat base;
    Entity::CreateFormat(c.updateClass, base);
    const auto all = NetworkMessageClassMembers(c.type);
    const size_t inherited = NetworkMessageClassMembers(c.baseType).size();
    ASSERT_GT(all.size(), inherited) << c.type;
    // The table lists the inherited members first, so the entity's own are those from the
    // inherited count on, and the built format must hold just that many more than the base.
    ASSERT_EQ(built.NItems(), base.NItems() + static_cast<int>(all.size() - inherited)) << c.type;
    for (size_t i = inherited; i < all.size(); ++i) {
      const NetworkMessageMember& member = *all[i];
      // The base format and the inherited part of the table are counted apart. With 9 base items
      // and 8 inherited members, member 8 would be expected at item 9.
      const int index = base.NItems() + static_cast<int>(i - inherited);
      const NetworkMessageFormatItem& item = built.Item(index);
      EXPECT_STREQ(item.name.CStr(), member.name) << c.type;
      EXPECT_EQ(item.value.DataType(), member.type) << member.name;
      EXPECT_EQ(item.value.Compression(), member.compression) << member.name;
      // The error kinds and coefficients are kept in a list beside the items and use the same
      // index.
      EXPECT_EQ(built.Errors()[index].kind, member.errorKind) << member.name;
      EXPECT_EQ(built.Errors()[index].coefficient, member.errorCoefficient) << member.name;
    }
    const NetworkMessageFormat* const registered = GetRegisteredFormat(c.type);
    ASSERT_NE(registered, nullptr) << c.type;
    ASSERT_EQ(registered->NItems(), built.NItems()) << c.type;
    // Starts after the base items, so it looks only at the items this class adds. Each must be
    // tied to a place in the record.
    for (int i = base.NItems(); i < registered->NItems(); ++i) {
      EXPECT_NE(registered->Item(i).offset, NetworkMessageFormatItem::kUnbound) << registered->Item(i).name.CStr();
    }
  }
  const Ref<EntityAI> entity = NewEntity();
  EXPECT_EQ(entity->GetNMType(NMCCreate), 55);
  EXPECT_EQ(entity->GetNMType(NMCUpdateGeneric), 56);
  EXPECT_EQ(entity->GetNMType(NMCUpdateDamage), 83);
  EXPECT_EQ(entity->GetNMType(NMCUpdatePosition), 46);
}

TEST_F(EntityAIMessageTest, TheGeneralStateTravelsAndComesBackOnAnotherEntity) {
  const Ref<EntityAI> sender = NewEntity();
  sender->SetPilotLight(true);
  sender->SetCollisionLight(true);
  // A second bit beside the key lock shows that the whole word travels and not just a locked or
  // unlocked flag.
  sender->LockInventory(EntityAI::kKeyLock | 0x100);
  sender->SetSlotLock(3, true);
  sender->SetSlotLock(7, true);
  NetworkMessageUpdateVehicleAI sent;
  ASSERT_LE(Send(*sender, sent, NMCUpdateGeneric), 1);
  const NetworkMessageRef read = Travel(sent, 56);
  ASSERT_NE(read, nullptr);
  const Ref<EntityAI> receiver = NewEntity();
  ASSERT_LE(Receive(*receiver, *read, NMCUpdateGeneric), 1);
  EXPECT_TRUE(receiver->IsPilotLight());
  EXPECT_TRUE(receiver->IsCollisionLight());
  EXPECT_EQ(receiver->InventoryLockWord(), EntityAI::kKeyLock | 0x100);
  // Two slots, so the check covers the number of locks and their order as well.
  EXPECT_EQ(receiver->AttachmentLocks(), (std::vector<int32_t>{3, 7}));

  // Death has its own message, type 83, so it is sent apart from the general state.
  sender->SetDead(true);
  NetworkMessageUpdateDamageVehicleAI damage;
  ASSERT_LE(Send(*sender, damage, NMCUpdateDamage), 1);
  const NetworkMessageRef readDamage = Travel(damage, 83);
  ASSERT_NE(readDamage, nullptr);
  ASSERT_LE(Receive(*receiver, *readDamage, NMCUpdateDamage), 1);
  EXPECT_TRUE(receiver->IsDead());
}

TEST_F(EntityAIMessageTest, TheServerTakesNoLockDeathOrPlaceFromARemoteOwner) {
  const Ref<EntityAI> sender = NewEntity();
  // The sender is new, with no locks and its lights out, the opposite of what the receiver is
  // given below.
  NetworkMessageUpdateVehicleAI general;
  ASSERT_LE(Send(*sender, general, NMCUpdateGeneric), 1);
  NetworkMessageUpdateDamageVehicleAI damage;
  // Set on the record itself, so no dead sender is needed to claim a death.
  damage.isDead = true;
  side_.server = true;
  const Ref<EntityAI> locked = NewEntity();
  // Locked and lit beforehand: if the server took the message's values, the lock word and the slot
  // list would come back empty.
  locked->LockInventory(EntityAI::kKeyLock);
  locked->SetSlotLock(2, true);
  locked->SetPilotLight(true);
  ASSERT_LE(Receive(*locked, general, NMCUpdateGeneric), 1);
  ASSERT_LE(Receive(*locked, damage, NMCUpdateDamage), 1);
  EXPECT_EQ(locked->InventoryLockWord(), EntityAI::kKeyLock);
  EXPECT_EQ(locked->AttachmentLocks(), (std::vector<int32_t>{2}));
  EXPECT_FALSE(locked->IsDead());
  // What is not the server's authority still follows the owner.
  EXPECT_FALSE(locked->IsPilotLight());
}

TEST_F(EntityAIMessageTest, ErrorsWeighEachChangeAsTheServerSendsBy) {
  const Ref<EntityAI> entity = NewEntity();
  NetworkMessageUpdateVehicleAI general;
  ASSERT_LE(Send(*entity, general, NMCUpdateGeneric), 1);
  // Inherited items may bring an error of their own, so each case is measured as the difference
  // from this base value.
  const float unchanged = entity->CalculateKindError(general, NMCUpdateGeneric);
  struct Case {
    const char* what;
    void (*change)(EntityAI&);
    float entityError;
  };
  // Either light weighs 10, the lock word 100 and one more locked slot 1. These are the weights
  // when an entity is compared with the last record.
  const Case cases[] = {
      {"pilot light", [](EntityAI& e) { e.SetPilotLight(true); }, 10.0f},
      {"collision light", [](EntityAI& e) { e.SetCollisionLight(true); }, 10.0f},
      {"lock word", [](EntityAI& e) { e.LockInventory(EntityAI::kKeyLock); }, 100.0f},
      {"slot lock", [](EntityAI& e) { e.SetSlotLock(4, true); }, 1.0f},
  };
  for (const Case& c : cases) {
    // A new entity for each change, so the weights do not add up from case to case.
    const Ref<EntityAI> changed = NewEntity();
    c.change(*changed);
    EXPECT_FLOAT_EQ(changed->CalculateKindError(general, NMCUpdateGeneric) - unchanged, c.entityError) << c.what;
  }

  // Message against message, a lock word change of 2 weighs 0.002.
  const NetworkMessageUpdateVehicleAI open;
  NetworkMessageUpdateVehicleAI locked;
  // Between two records the size of the difference counts, so a change of 2 is worth far less than
  // the 100 an entity gives for its lock word.
  locked.inventoryLockData = 2;
  EXPECT_NEAR(locked.CalculateError(open), 0.002f, 1e-6f);

  // The death flag alone weighs 10000 and is sent at once.
  NetworkMessageUpdateDamageVehicleAI alive;
  ASSERT_LE(Send(*entity, alive, NMCUpdateDamage), 1);
  const float aliveError = entity->CalculateKindError(alive, NMCUpdateDamage);
  entity->SetDead(true);
  EXPECT_FLOAT_EQ(entity->CalculateKindError(alive, NMCUpdateDamage) - aliveError, 10000.0f);
  // The initial error has no earlier record to compare with. A living entity is subtracted
  // instead, which leaves the share of the death flag alone.
  EXPECT_FLOAT_EQ(entity->CalculateInitialError(NMCUpdateDamage) - NewEntity()->CalculateInitialError(NMCUpdateDamage),
                  10000.0f);
  NetworkMessageUpdateDamageVehicleAI dead;
  dead.isDead = true;
  EXPECT_FLOAT_EQ(dead.CalculateError(alive), 10000.0f);
  EXPECT_FLOAT_EQ(dead.CalculateInitialError() - alive.CalculateInitialError(), 10000.0f);
}

// The bit of each AI item in a general update's mask, counting the diffed
// items of the format before it.
int BitOf(const char* name) {
  const NetworkMessageFormat* const format = GetRegisteredFormat(56);
  int bit = 0;
  for (int i = 0; i < format->NItems(); ++i) {
    const NetworkMessageFormatItem& item = format->Item(i);
    // An item that is not diffed takes no bit, so it must not move the count. Of three items with
    // the middle one not diffed, the third has bit 1, not 2.
    if (!item.value.Diff()) continue;
    if (std::strcmp(item.name.CStr(), name) == 0) return bit;
    ++bit;
  }
  // Callers have to rule this out before they shift by the result.
  return -1;
}

TEST_F(EntityAIMessageTest, ADifferenceSetsTheBitOfEachChangedItemTextVariablesIncluded) {
  struct Case {
    const char* item;
    void (*change)(NetworkMessageUpdateVehicleAI&);
  };
  const Case cases[] = {
      {"pilotLight", [](NetworkMessageUpdateVehicleAI& m) { m.pilotLight = true; }},
      {"inventoryLockData", [](NetworkMessageUpdateVehicleAI& m) { m.inventoryLockData = 2; }},
      {"attachmentLocks", [](NetworkMessageUpdateVehicleAI& m) { m.attachmentLocks.Add(5); }},
      {"textures", [](NetworkMessageUpdateVehicleAI& m) { m.textures.Add(InternedString("a.paa")); }},
      // One text for another: the receiver must not keep the old text.
      {"variables", [](NetworkMessageUpdateVehicleAI& m) { m.variables.variables[0].value[0] = 'b'; }},
  };
  for (const Case& c : cases) {
    // Both records start equal, with the same text variable "label" holding "a", so the one change
    // made below is the only difference.
    const NetworkMessageRef reference = CreateNetworkMessage(56);
    const NetworkMessageRef current = CreateNetworkMessage(56);
    // The list copies the references, not the records, so filling through them changes the two
    // records above.
    for (const NetworkMessageRef& message : {reference, current}) {
      auto& record = static_cast<NetworkMessageUpdateVehicleAI&>(*message);
      NetworkVariable text;
      text.name = "label";
      text.value.Add('a');
      record.variables.variables.Add(text);
    }
    // Only the current record is changed; the reference stays as the other side last knew it.
    c.change(static_cast<NetworkMessageUpdateVehicleAI&>(*current));
    NetworkDiffMask mask;
    current->CalculateDiff(*reference, mask);
    // Asserted before the shift below, since shifting by -1 is undefined.
    ASSERT_GE(BitOf(c.item), 0) << c.item;
    // Compares the whole mask, so a further bit set by an unchanged item would fail as well. For
    // an item at bit 3 the mask must be 8.
    EXPECT_EQ(mask.Bits(), uint64_t{1} << BitOf(c.item)) << c.item;
  }
}

TEST_F(EntityAIMessageTest, AShortMaskKeepsTheTrailingReceivedValues) {
  NetworkMessageUpdateVehicleAI reference;
  // The reference has the light on and the received record has it off, so the result shows which
  // of the two was used.
  reference.pilotLight = true;
  reference.materials.Add(InternedString("old.rvmat"));
  NetworkMessageUpdateVehicleAI received;
  received.materials.Add(InternedString("new.rvmat"));
  // Bits only up to the pilot light, which is clear: it comes from the
  // reference, everything after it stays as received.
  NetworkDiffMask mask;
  // Appends clear bits from 0 up to and including the light's. The mask ends there and says
  // nothing about the materials.
  for (int i = 0; i <= BitOf("pilotLight"); ++i) mask.Append(false);
  ASSERT_EQ(received.ApplyDiff(&reference, mask), NetworkApplyDiffResult::Applied);
  EXPECT_TRUE(received.pilotLight);
  // Exactly one material: the received list is neither replaced by the reference's nor joined with
  // it.
  ASSERT_EQ(received.materials.Size(), 1);
  EXPECT_STREQ(received.materials[0].CStr(), "new.rvmat");
}

class RecordingLocations final : public IEntityAILocationTransfer {
 public:
  bool Write(const InventoryLocation& location, NetworkMessage&) override {
    // Optional, so a test can tell that nothing was written from a location that was written with
    // default values.
    written = location;
    return true;
  }
  bool Read(const NetworkMessage&, NetworkComponent*, InventoryLocation& location) override {
    // Hands back what the test has put into toRead, so the location does not depend on the
    // contents of the record.
    location = toRead;
    return true;
  }
  // Notes both ends of the move and reports success without moving the entity, so its own location
  // is left alone.
  bool Sync(EntityAI&, const InventoryLocation& current, const InventoryLocation& destination) override {
    synced = destination;
    syncedFrom = current;
    return true;
  }
  std::optional<InventoryLocation> written;
  InventoryLocation toRead;
  std::optional<InventoryLocation> synced;
  std::optional<InventoryLocation> syncedFrom;
};

class EntityAICreationTest : public EntityAIMessageTest {
 protected:
  // The base constructor has already installed the network. On the way out this transfer is
  // removed first, while locations_ still exists.
  EntityAICreationTest() { InstallEntityAILocationTransfer(&locations_); }
  ~EntityAICreationTest() override { InstallEntityAILocationTransfer(nullptr); }
  RecordingLocations locations_;
};

TEST_F(EntityAICreationTest, AnEntityWithoutAValidLocationSendsNone) {
  const Ref<EntityAI> entity = NewEntity();
  NetworkMessageCreateVehicleAI sent;
  ASSERT_LE(Send(*entity, sent, NMCCreate), 1);
  EXPECT_EQ(sent.currInvLoc, nullptr);
  // The transfer was not even asked: an invalid location is held back before it gets there.
  EXPECT_FALSE(locations_.written.has_value());
  // Nothing received is applied either.
  ASSERT_LE(Receive(*NewEntity(), sent, NMCCreate), 1);
  EXPECT_FALSE(locations_.synced.has_value());
}

TEST_F(EntityAICreationTest, AGroundLocationCarriesWhereTheEntityLiesNow) {
  const Ref<EntityAI> entity = NewEntity();
  entity->SetGroundLocation(Vector3(1.0f, 0.0f, 1.0f), Quaternion{});
  // Moves the entity after the ground location was noted at x = 1, z = 1. The location sent must
  // hold 30 and -4, so it is refreshed from the current state.
  entity->CurrentState().SetPosition(Vector3(30.0f, 2.0f, -4.0f));
  NetworkMessageCreateVehicleAI sent;
  ASSERT_LE(Send(*entity, sent, NMCCreate), 1);
  ASSERT_NE(sent.currInvLoc, nullptr);
  ASSERT_TRUE(locations_.written.has_value());
  EXPECT_EQ(locations_.written->type, InventoryPlace::kGround);
  EXPECT_FLOAT_EQ(locations_.written->pos.x, 30.0f);
  EXPECT_FLOAT_EQ(locations_.written->pos.z, -4.0f);

  // The receiver syncs from where it is to the received place.
  const Ref<EntityAI> received = NewEntity();
  locations_.toRead = *locations_.written;
  // The written location names the sender as its item. On the receiving side it has to be the
  // entity that is being placed.
  locations_.toRead.item = received.Get();
  ASSERT_LE(Receive(*received, sent, NMCCreate), 1);
  ASSERT_TRUE(locations_.synced.has_value());
  EXPECT_TRUE(*locations_.synced == locations_.toRead);
  // The receiver is new and lies nowhere yet, so its move starts from the unknown place.
  EXPECT_EQ(locations_.syncedFrom->type, InventoryPlace::kUnknown);
}

TEST_F(EntityAICreationTest, TheServerNeverAppliesALocationAClientSent) {
  const Ref<EntityAI> entity = NewEntity();
  entity->SetGroundLocation(Vector3(1.0f, 0.0f, 1.0f), Quaternion{});
  NetworkMessageCreateVehicleAI sent;
  ASSERT_LE(Send(*entity, sent, NMCCreate), 1);
  ASSERT_NE(sent.currInvLoc, nullptr);
  // Switched only after sending, so the record does carry a location and the refusal comes from
  // the receiving side.
  side_.server = true;
  ASSERT_LE(Receive(*NewEntity(), sent, NMCCreate), 1);
  EXPECT_FALSE(locations_.synced.has_value());
}

TEST_F(EntityAICreationTest, APendingNetworkLocationIsSentWhileTheCurrentOneIsNotValid) {
  const Ref<EntityAI> person = NewEntity();
  const Ref<EntityAI> entity = NewEntity();
  InventoryLocation hands;
  hands.SetHands(person.Get(), entity.Get());
  // Sets only the copy. The entity's current location stays invalid, so the hands it sends can
  // only come from here.
  entity->SetInventoryLocationCopy(hands);
  NetworkMessageCreateVehicleAI sent;
  ASSERT_LE(Send(*entity, sent, NMCCreate), 1);
  ASSERT_TRUE(locations_.written.has_value());
  EXPECT_EQ(locations_.written->type, InventoryPlace::kHands);
}

TEST_F(EntityAICreationTest, TheEntitysSynchronisedVariablesTravelWholeAndReplaceTheReceiversList) {
  const Ref<EntityAI> entity = NewEntity();
  // The capital letter is deliberate: the name arrives as "health", because names are kept in
  // lower case.
  ASSERT_TRUE(entity->SetSynchronizedVariable("Health", 0.5f, RString("hint str _value")));
  ASSERT_TRUE(entity->SetSynchronizedVariable("wet", 2.0f));
  NetworkMessageCreateVehicleAI sent;
  ASSERT_LE(Send(*entity, sent, NMCCreate), 1);
  const NetworkMessageRef read = Travel(sent, NetworkMessageCreateVehicleAI::kType);
  ASSERT_NE(read, nullptr);

  const Ref<EntityAI> received = NewEntity();
  // A variable the sender does not have. It must be gone afterwards, or lists would be merged
  // instead of replaced.
  ASSERT_TRUE(received->SetSynchronizedVariable("stale", 1.0f));
  ASSERT_LE(Receive(*received, *read, NMCCreate), 1);
  const std::vector<EntityAI::SynchronizedVariable>& list = received->SynchronizedVariables();
  // Asserted, since the lines below read the first two entries. They also expect the order in
  // which the sender set them.
  ASSERT_EQ(list.size(), 2u) << "the sender's list, not an addition to the receiver's";
  EXPECT_STREQ(list[0].name.CStr(), "health");
  EXPECT_FLOAT_EQ(list[0].value, 0.5f);
  EXPECT_STREQ(list[0].expression.CStr(), "hint str _value");
  EXPECT_STREQ(list[1].name.CStr(), "wet");
  EXPECT_FLOAT_EQ(list[1].value, 2.0f);
  EXPECT_TRUE(list[1].expression.IsEmpty());

  // An entity that synchronises nothing of its own empties the receiver's list.
  NetworkMessageCreateVehicleAI none;
  // An empty list is a statement too: it is applied and clears the receiver, and is not passed
  // over as if nothing had been sent.
  ASSERT_LE(Send(*NewEntity(), none, NMCCreate), 1);
  ASSERT_LE(Receive(*received, none, NMCCreate), 1);
  EXPECT_TRUE(received->SynchronizedVariables().empty());
}

TEST_F(EntityAICreationTest, AReceivedListOverTheCapIsDroppedWithALine) {
  const Ref<EntityAI> received = NewEntity();
  ASSERT_TRUE(received->SetSynchronizedVariable("kept", 1.0f));
  NetworkMessageCreateVehicleAI sent;
  // The loop includes the cap itself, so it adds one variable more than is allowed.
  for (int32_t i = 0; i <= kMaxReceivedVariables; ++i) {
    NetworkSynchronizedVariable variable;
    variable.name = RString(("v" + std::to_string(i)).c_str());
    sent.variables.Add(variable);
  }
  // The message as a whole is still accepted; only its variable list is refused.
  ASSERT_LE(Receive(*received, sent, NMCCreate), 1);
  // The list is dropped entirely and not cut to the cap, so the receiver keeps what it had.
  ASSERT_EQ(received->SynchronizedVariables().size(), 1u);
  EXPECT_STREQ(received->SynchronizedVariables()[0].name.CStr(), "kept");
  EXPECT_TRUE(Logged("Synchronised variables of"));
}

class EntityAIDebugNameTest : public EntityAIMessageTest {
 protected:
  // The bank may keep the type, which names the configuration.
  ~EntityAIDebugNameTest() override { GVehicleTypeBank().ReleaseCache(); }
  ParamFile config_;
};

TEST_F(EntityAIDebugNameTest, LogsNameAnEntityByItsNameElseItsClassAndIdElseItsAddress) {
  entities_test::ParseConfig(config_, "class CfgVehicles { class Apple { scope = 2; }; };");
  const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry("Apple");
  const Ref<EntityAIType> apple(new EntityAIType(entry));
  const Ref<EntityAI> item(new EntityAI(nullptr, apple.Get(), CreationRecord{}));
  item->SetNetworkId(NetworkId(2, 1234));
  // Class name, then the two parts of the network id, separated by colons.
  EXPECT_STREQ(item->GetDebugName(), "Apple:2:1234");
  item->SetVarName("lunch");
  EXPECT_STREQ(item->GetDebugName(), "lunch");
  // With a name set, a new id no longer shows: the name comes before class and id.
  item->SetNetworkId(NetworkId(3, 99));
  EXPECT_STREQ(item->GetDebugName(), "lunch");

  // With neither a name nor a type there is nothing left but the address, which the leading '#'
  // marks.
  const Ref<EntityAI> untyped(new EntityAI(nullptr, nullptr, CreationRecord{}));
  EXPECT_EQ(untyped->GetDebugName()[0], '#');
  // The class tests: the object family's tokens, not another family's.
  EXPECT_TRUE(item->IsKindOf(NetworkObjectKind::Object));
  EXPECT_TRUE(item->IsKindOf(NetworkObjectKind::Entity));
  EXPECT_FALSE(item->IsKindOf(NetworkObjectKind::Person));
  EXPECT_FALSE(item->IsKindOf(NetworkObjectKind::Weapon));
}

TEST(ReceivedVariableLimits, HoldEntriesAndBytes) {
  struct Case {
    int32_t entries;
    int32_t bytesEach;
    bool kept;
  };
  // The first pair stands on either side of the entry limit. The second pair tests the bytes: one
  // variable may use them all, but two of half the limit plus one byte exceed it together,
  // although each would pass alone.
  const Case cases[] = {
      {256, 1, true},
      {257, 1, false},
      {1, kMaxReceivedVariableBytes, true},
      {2, kMaxReceivedVariableBytes / 2 + 1, false},
  };
  for (const Case& c : cases) {
    NetworkVariables variables;
    for (int32_t i = 0; i < c.entries; ++i) {
      NetworkVariable variable;
      variable.value.Resize(c.bytesEach);
      variables.variables.Add(variable);
    }
    EXPECT_EQ(IsWithinVariableLimits(variables), c.kept) << c.entries << " x " << c.bytesEach;
  }
}

}  // namespace
}  // namespace entity_ai_messages_test
