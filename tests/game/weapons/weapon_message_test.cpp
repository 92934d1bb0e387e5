// The weapon's update with one nested muzzle update per muzzle: what a
// client takes from the server, what it keeps, how far apart two updates
// are, and that the server takes nothing a client says of a weapon.

#include "game/weapons/weapon_messages.h"

#include <cstring>

#include <gtest/gtest.h>

#include "config/param_file.h"
#include "entities/entity_messages.h"
#include "game/inventory/inventory_slots.h"
#include "game/inventory/magazine.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_type.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "tests/entities/entity_support.h"
#include "tests/entities/person_fixtures.h"
#include "tests/game/weapons/muzzle_fixture.h"

namespace weapon_message_test {

// The two classes differ in what they let a test show. Rifle has one muzzle with modes 0 (Single)
// and 1 (Auto), so taking mode 1 is visible against a fresh weapon. Combined lists itself as
// muzzle 0 and Launcher as muzzle 1, so index mix-ups between nested entries show.
constexpr const char* kMessageWeapons = R"(
  class Rifle : MuzzleBase { modes[] = {"Single", "Auto"};
    class Single { burst = 1; reloadTime = 0.1; }; class Auto { burst = 3; reloadTime = 0.1; }; };
  class Combined : MuzzleBase { muzzles[] = {"this", "Launcher"};
    class Launcher : MuzzleBase { chamberSize = 2; }; };
)";

// Runs as a client unless a test installs server_ instead. Which network is installed when an
// update is received decides whether the weapon takes it, so a test that needs the server side has
// to switch before calling Receive.
class WeaponMessageTest : public muzzle_fixture::MuzzleBankTest {
 protected:
  WeaponMessageTest() : client_(false), server_(true) {
    UseWeapons(kMessageWeapons);
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterInventoryItemMessageFormats();
    RegisterWeaponMessageFormats();
    InstallObjectNetwork(&client_);
  }
  // The installed pointer refers to a member of this fixture, so it is cleared here, before the
  // members are destroyed.
  ~WeaponMessageTest() override { InstallObjectNetwork(nullptr); }

  ::Weapon& Make(const char* name) {
    // The Ref in weapons_ keeps the weapon alive until the fixture ends. The reference handed back
    // is to the weapon itself and not to the vector's element, so it stays valid when a later Make
    // grows the vector. Weapon(name) is the fixture's type lookup, which is why the class is
    // written ::Weapon.
    weapons_.emplace_back(static_cast<::Weapon*>(Weapon(name)->CreateEntity(false)));
    return *weapons_.back();
  }
  // The weapon's class-0 update as it would be sent now.
  Ref<NetworkMessage> Sent(::Weapon& weapon) {
    // A new record on each call, so a test may edit what it gets without touching an earlier one.
    Ref<NetworkMessage> record(NetworkMessageUpdateWeapon::Create());
    NetworkMessageContext sending(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
    // A result of at most 1 counts as success throughout these tests. EXPECT is used because
    // ASSERT would need a function returning void.
    EXPECT_LE(weapon.TransferMsg(sending), 1);
    return record;
  }
  // The same TransferMsg as in Sent, with only the direction reversed. The result is returned so
  // that a failure is reported at the caller's line.
  static int32_t Receive(::Weapon& weapon, NetworkMessage& record) {
    NetworkMessageContext receiving(&record, nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
    return weapon.TransferMsg(receiving);
  }
  // The cast is unchecked: pass only records of the weapon's class-0 type, not position updates.
  static NetworkMessageUpdateWeapon& AsWeaponRecord(const Ref<NetworkMessage>& record) {
    return static_cast<NetworkMessageUpdateWeapon&>(*record);
  }
  // Gives the nested message itself, so writing through it changes what the record will deliver.
  // Check the array's size first, as neither the index nor the type is checked here.
  static NetworkMessageUpdateMuzzle& MuzzleEntry(const Ref<NetworkMessage>& record, int i) {
    return static_cast<NetworkMessageUpdateMuzzle&>(*AsWeaponRecord(record).muzzles[i]);
  }

  // Both networks are declared before weapons_ and are therefore destroyed after the weapons.
  entities_test::FakeServer client_;
  entities_test::FakeServer server_;
  std::vector<Ref<::Weapon>> weapons_;
};

TEST_F(WeaponMessageTest, TheFormatsAreBoundToTheirRecords) {
  const Ref<NetworkMessage> muzzle = CreateNetworkMessage(NetworkMessageUpdateMuzzle::kType);
  ASSERT_NE(muzzle.Get(), nullptr);
  EXPECT_STREQ(muzzle->GetClassName(), "NetworkMessageUpdateMuzzle");
  const Ref<NetworkMessage> position = CreateNetworkMessage(NetworkMessageUpdatePositionMuzzle::kType);
  ASSERT_NE(position.Get(), nullptr);
  EXPECT_STREQ(position->GetClassName(), "NetworkMessageUpdatePositionMuzzle");

  struct Bound {
    int32_t type;
    const char* name;
    int32_t offset;
  };
  // The type numbers are written out instead of taken from kType, so renumbering a message fails
  // here.
  const Bound kBound[] = {
      {152, "muzzles", NetworkMessageUpdateWeapon::kMuzzlesField},
      {152, "currentMuzzle", NetworkMessageUpdateWeapon::kCurrentMuzzleField},
      {152, "isOn", NetworkMessageUpdateInventoryItem::kIsOnField},
      {154, "magazineWanted", NetworkMessageUpdateMuzzle::kMagazineWanted},
      {154, "magazine", NetworkMessageUpdateMuzzle::kMagazine},
      {154, "reload", NetworkMessageUpdateMuzzle::kReload},
      {154, "ammo", NetworkMessageUpdateMuzzle::kAmmo},
      {153, "muzzles", NetworkMessageUpdatePositionWeapon::kMuzzlesField},
      {153, "deltaT", 2},
      {153, "posFlags", 8},
  };
  for (const Bound& bound : kBound) {
    SCOPED_TRACE(bound.name);
    const NetworkMessageFormat* const format = NetworkFormatObject(bound.type);
    ASSERT_NE(format, nullptr);
    // Stays -1 when no item has the name, so a missing item fails the comparison below instead of
    // passing unnoticed.
    int32_t offset = -1;
    for (int i = 0; i < format->NItems(); ++i) {
      if (std::strcmp(format->Item(i).name.CStr(), bound.name) == 0) offset = format->Item(i).offset;
    }
    EXPECT_EQ(offset, bound.offset);
  }
  // The rows above look up only four of this format's items; the count also catches one added or
  // removed.
  EXPECT_EQ(NetworkFormatObject(154)->NItems(), 9);
}

TEST_F(WeaponMessageTest, AClientTakesTheServersMuzzlesButNotTheReloadCountdown) {
  ::Weapon& sent = Make("Combined");
  // The sender is moved away from a fresh weapon's values, so a field that is not transferred
  // shows up in the receiver.
  sent.SetCurrentMuzzleAndMode(1, 0);
  Muzzle& first = *sent.GetMuzzle(0);
  first.currentMode = 1;
  first.burstLeft = 2;
  first.reload = 0.4f;
  first.reloadDuration = 0.7f;
  ASSERT_TRUE(first.AddToChamber(Round("Other", 0.25f)));
  ASSERT_TRUE(sent.GetMuzzle(1)->AddToChamber(Round("Round", 0.0f)));
  const Ref<NetworkMessage> record = Sent(sent);
  ASSERT_EQ(AsWeaponRecord(record).muzzles.Size(), 2);
  EXPECT_EQ(AsWeaponRecord(record).currentMuzzle, 1);
  EXPECT_EQ(MuzzleEntry(record, 0).currentMode, 1);
  // The countdown is in the record. The zero found in the receiver further down is therefore the
  // receiving side's choice, not a gap in the sending.
  EXPECT_FLOAT_EQ(MuzzleEntry(record, 0).reload, 0.4f);
  ASSERT_EQ(MuzzleEntry(record, 0).types.Size(), 1);
  EXPECT_STREQ(MuzzleEntry(record, 0).types[0].CStr(), "Other");
  // A weapon is at no distance from the record it has just filled.
  EXPECT_EQ(sent.CalculateKindError(*record, NMCUpdateGeneric), 0.0f);

  ::Weapon& received = Make("Combined");
  EXPECT_LE(Receive(received, *record), 1);
  EXPECT_EQ(received.currentMuzzle, 1);
  const Muzzle& taken = *received.GetMuzzle(0);
  EXPECT_EQ(taken.currentMode, 1);
  EXPECT_EQ(taken.burstLeft, 2);
  EXPECT_FLOAT_EQ(taken.reloadDuration, 0.7f);
  // The record said 0.4, but the receiver keeps its own 0, while the duration of 0.7 was taken two
  // lines earlier.
  EXPECT_EQ(taken.reload, 0.0f);
  ASSERT_EQ(taken.chamber.Count(), 1);
  // The record names the round's type by string; the receiver must end up with the same type
  // object, hence the pointer comparison.
  EXPECT_EQ(taken.chamber.items[0].ammo.Get(), Ammo("Other"));
  EXPECT_FLOAT_EQ(taken.chamber.items[0].value, 0.25f);
  EXPECT_EQ(received.GetMuzzle(1)->chamber.Count(), 1);
  // Still zero although the countdowns differ, 0 here against 0.4 in the record, so the countdown
  // has no weight in the error.
  EXPECT_EQ(received.CalculateKindError(*record, NMCUpdateGeneric), 0.0f);
}

TEST_F(WeaponMessageTest, TheUpdateTravelsWithItsNestedMuzzles) {
  ::Weapon& sent = Make("Combined");
  sent.GetMuzzle(1)->currentMode = 1;
  ASSERT_TRUE(sent.GetMuzzle(0)->AddToChamber(Round("Other", 0.5f)));
  const Ref<NetworkMessage> record = Sent(sent);
  const NetworkMessageFormat* const format = GetRegisteredFormat(NetworkMessageUpdateWeapon::kType);
  ASSERT_NE(format, nullptr);
  NetworkMessageWriter writer;
  // From here the record goes through bytes, so the nested messages must be rebuilt by decoding
  // and cannot simply be shared with the sender's record.
  ASSERT_TRUE(EncodeMessage(writer, *record, *format));
  const Ref<NetworkMessage> decoded = CreateNetworkMessage(NetworkMessageUpdateWeapon::kType);
  NetworkMessageReader reader(writer.Data(), writer.Size());
  ASSERT_TRUE(DecodeItems(*decoded, reader, *format, NetworkMessageUpdateWeapon::kType));
  // Must stop the test on failure, since MuzzleEntry indexes the array next.
  ASSERT_EQ(AsWeaponRecord(decoded).muzzles.Size(), 2);
  EXPECT_EQ(MuzzleEntry(decoded, 1).currentMode, 1);
  ASSERT_EQ(MuzzleEntry(decoded, 0).ammo.Size(), 1);

  ::Weapon& received = Make("Combined");
  EXPECT_LE(Receive(received, *decoded), 1);
  EXPECT_EQ(received.GetMuzzle(1)->currentMode, 1);
  EXPECT_EQ(received.GetMuzzle(0)->chamber.Count(), 1);
}

TEST_F(WeaponMessageTest, ALocallyFiredMuzzleKeepsItsChamberAndTakesTheRest) {
  ::Weapon& sent = Make("Rifle");
  sent.GetMuzzle(0)->currentMode = 1;
  const Ref<NetworkMessage> record = Sent(sent);  // an empty chamber

  ::Weapon& local = Make("Rifle");
  ASSERT_TRUE(local.GetMuzzle(0)->AddToChamber(Round("Round", 0.0f)));
  // The record holds no rounds and this muzzle holds one. With the flag set the count stays 1,
  // while the mode still goes from 0 to 1.
  local.GetMuzzle(0)->chamberLocal = true;
  EXPECT_LE(Receive(local, *record), 1);
  EXPECT_EQ(local.GetMuzzle(0)->currentMode, 1);
  EXPECT_EQ(local.GetMuzzle(0)->chamber.Count(), 1);
}

TEST_F(WeaponMessageTest, TheMuzzlesStayThoseOfTheType) {
  ::Weapon& combined = Make("Combined");
  combined.GetMuzzle(1)->currentMode = 0;
  const Ref<NetworkMessage> record = Sent(combined);

  // Fewer entries than muzzles: the others are left alone; more: ignored.
  ::Weapon& rifle = Make("Rifle");
  // Two entries arrive for a single muzzle; the second has nowhere to go and must not create one.
  EXPECT_LE(Receive(rifle, *record), 1);
  EXPECT_EQ(rifle.MuzzleCount(), 1);
  AsWeaponRecord(record).muzzles.Resize(1);
  ::Weapon& other = Make("Combined");
  // Set to something other than a fresh muzzle's 0, so that a reset of the muzzle without an entry
  // would be noticed.
  other.GetMuzzle(1)->currentMode = 1;
  EXPECT_LE(Receive(other, *record), 1);
  EXPECT_EQ(other.MuzzleCount(), 2);
  EXPECT_EQ(other.GetMuzzle(1)->currentMode, 1);
}

TEST_F(WeaponMessageTest, TheServerDropsAClientsWeaponUpdate) {
  ::Weapon& claimed = Make("Rifle");
  // Both a mode and a round are claimed, so accepting either part would show in the checks below.
  claimed.SetCurrentMuzzleAndMode(0, 1);
  ASSERT_TRUE(claimed.GetMuzzle(0)->AddToChamber(Round("Other", 0.0f)));
  const Ref<NetworkMessage> record = Sent(claimed);

  // The record was made as a client; from here on this process acts as the server.
  InstallObjectNetwork(&server_);
  ::Weapon& owned = Make("Rifle");
  // The counter is not reset per test, so only its growth is compared.
  const int64_t droppedBefore = DroppedClientWeaponUpdates();
  // Dropping the update is not an error: the result is the same kind of success as for an accepted
  // one.
  EXPECT_LE(Receive(owned, *record), 1);
  EXPECT_EQ(DroppedClientWeaponUpdates(), droppedBefore + 1);
  EXPECT_EQ(owned.GetMuzzle(0)->currentMode, 0);
  EXPECT_EQ(owned.GetMuzzle(0)->chamber.Count(), 0);
  // Its own updates still go out.
  EXPECT_EQ(AsWeaponRecord(Sent(owned)).muzzles.Size(), 1);
}

TEST_F(WeaponMessageTest, TwoUpdatesDifferByMuzzlesModesAndChambers) {
  ::Weapon& weapon = Make("Combined");
  const Ref<NetworkMessage> before = Sent(weapon);
  // One edit of a record and the error expected from it. The lambdas capture nothing, so they
  // convert to a plain function pointer.
  struct Change {
    const char* what;
    void (*apply)(NetworkMessageUpdateWeapon&);
    float error;
  };
  const Change kChanges[] = {
      {"nothing", [](NetworkMessageUpdateWeapon&) {}, 0.0f},
      {"current muzzle", [](NetworkMessageUpdateWeapon& m) { m.currentMuzzle = 1; }, 100.0f},
      {"a mode", [](NetworkMessageUpdateWeapon& m) {
         // The value goes only into the record and is never applied to a weapon, so it need not be
         // a mode the muzzle has.
         static_cast<NetworkMessageUpdateMuzzle&>(*m.muzzles[1]).currentMode = 7; }, 100.0f},
      {"a wanted magazine", [](NetworkMessageUpdateWeapon& m) {
         static_cast<NetworkMessageUpdateMuzzle&>(*m.muzzles[0]).magazineWanted = NetworkRef{2, 7}; }, 100.0f},
      {"one muzzle fewer", [](NetworkMessageUpdateWeapon& m) { m.muzzles.Resize(1); }, 100.0f},
  };
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.what);
    // Filled anew for each row, so the edits do not add up.
    const Ref<NetworkMessage> after = Sent(weapon);
    change.apply(AsWeaponRecord(after));
    EXPECT_FLOAT_EQ(after->CalculateError(*before), change.error);
    // The weapon itself never changes in this loop, so measuring it against the edited record must
    // give the same number as comparing the two records.
    EXPECT_FLOAT_EQ(weapon.CalculateKindError(*after, NMCUpdateGeneric), change.error);
  }

  // The chamber weighs in the object's error only.
  ASSERT_TRUE(weapon.GetMuzzle(1)->AddToChamber(Round("Round", 0.0f)));
  // The record has both chambers empty and the weapon now has one round in muzzle 1, which counts
  // 100.
  EXPECT_FLOAT_EQ(weapon.CalculateKindError(*before, NMCUpdateGeneric), 100.0f);
}

TEST_F(WeaponMessageTest, ThePositionUpdateCarriesOneEmptyEntryPerMuzzle) {
  ::Weapon& weapon = Make("Combined");
  EXPECT_EQ(weapon.GetNMType(NMCUpdatePosition), NetworkMessageUpdatePositionWeapon::kType);
  // The position counterpart of Sent: another record type and another update kind, with the same
  // transfer call.
  const auto sentPosition = [&weapon] {
    Ref<NetworkMessage> record(NetworkMessageUpdatePositionWeapon::Create());
    NetworkMessageContext sending(record.Get(), nullptr, NMCUpdatePosition, NetworkTransferDirection::ObjectToRecord);
    EXPECT_LE(weapon.TransferMsg(sending), 1);
    return record;
  };
  const Ref<NetworkMessage> record = sentPosition();
  auto& position = static_cast<NetworkMessageUpdatePositionWeapon&>(*record);
  ASSERT_EQ(position.muzzles.Size(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_STREQ(position.muzzles[i]->GetClassName(), "NetworkMessageUpdatePositionMuzzle");
  EXPECT_NE(position.posFlags & NetworkMessageUpdatePositionVehicle::kInWorld, 0);

  // Through the registered format and back.
  const NetworkMessageFormat* const format = GetRegisteredFormat(NetworkMessageUpdatePositionWeapon::kType);
  ASSERT_NE(format, nullptr);
  NetworkMessageWriter writer;
  ASSERT_TRUE(EncodeMessage(writer, *record, *format));
  const Ref<NetworkMessage> decoded = CreateNetworkMessage(NetworkMessageUpdatePositionWeapon::kType);
  NetworkMessageReader reader(writer.Data(), writer.Size());
  ASSERT_TRUE(DecodeItems(*decoded, reader, *format, NetworkMessageUpdatePositionWeapon::kType));
  EXPECT_EQ(static_cast<NetworkMessageUpdatePositionWeapon&>(*decoded).muzzles.Size(), 2);
  EXPECT_EQ(static_cast<NetworkMessageUpdatePositionWeapon&>(*decoded).posFlags, position.posFlags);

  // Only the count of entries weighs beside the position.
  const Ref<NetworkMessage> again = sentPosition();
  EXPECT_FLOAT_EQ(again->CalculateError(*record), 0.0f);
  static_cast<NetworkMessageUpdatePositionWeapon&>(*again).muzzles.Resize(0);
  // Two entries missing at 100 each.
  EXPECT_FLOAT_EQ(again->CalculateError(*record), 200.0f);

  // Receiving one changes no muzzle.
  weapon.GetMuzzle(0)->currentMode = 1;
  // The decoded record was made before the mode was set to 1, so a muzzle state restored from it
  // would show as a change.
  NetworkMessageContext receiving(decoded.Get(), nullptr, NMCUpdatePosition, NetworkTransferDirection::RecordToObject);
  EXPECT_LE(weapon.TransferMsg(receiving), 1);
  EXPECT_EQ(weapon.MuzzleCount(), 2);
  EXPECT_EQ(weapon.GetMuzzle(0)->currentMode, 1);
}

TEST_F(WeaponMessageTest, AnUnchangedMuzzleArrayIsSentEmptyAndRestored) {
  ::Weapon& weapon = Make("Combined");
  const Ref<NetworkMessage> previous = Sent(weapon);
  // The same nested messages in the same places: unchanged.
  const Ref<NetworkMessage> same = Sent(weapon);
  // Copying the array copies references, so both records now point to the very same nested
  // messages.
  AsWeaponRecord(same).muzzles = AsWeaponRecord(previous).muzzles;
  NetworkDiffMask mask;
  // Empties the array in the record and notes in the mask that it was left out. ApplyDiff needs
  // that same mask and the same previous record to put the entries back.
  same->CalculateDiff(*previous, mask);
  EXPECT_EQ(AsWeaponRecord(same).muzzles.Size(), 0);
  same->ApplyDiff(previous.Get(), mask);
  ASSERT_EQ(AsWeaponRecord(same).muzzles.Size(), 2);
  // Restoring shares the previous record's nested message instead of building an equal one.
  EXPECT_EQ(AsWeaponRecord(same).muzzles[1].Get(), AsWeaponRecord(previous).muzzles[1].Get());

  // New nested messages, or one fewer, travel.
  const Ref<NetworkMessage> fresh = Sent(weapon);
  NetworkDiffMask freshMask;
  // The weapon has not changed, so the contents are equal, yet the array is kept: being unchanged
  // is judged by the identity of the nested messages, not by their values.
  fresh->CalculateDiff(*previous, freshMask);
  EXPECT_EQ(AsWeaponRecord(fresh).muzzles.Size(), 2);
  const Ref<NetworkMessage> shorter = Sent(weapon);
  AsWeaponRecord(shorter).muzzles = AsWeaponRecord(previous).muzzles;
  // The entry that is left is the same object as in the previous record, so the length alone makes
  // this array travel.
  AsWeaponRecord(shorter).muzzles.Resize(1);
  NetworkDiffMask shorterMask;
  shorter->CalculateDiff(*previous, shorterMask);
  EXPECT_EQ(AsWeaponRecord(shorter).muzzles.Size(), 1);
}

namespace {
// The resolver is installed as a plain function and cannot carry state, so the one object it knows
// is kept here.
NetworkObject* gKnownWantedMagazine = nullptr;
// Knows a single id and answers null for any other, or when no magazine has been set.
NetworkObject* ResolveKnownWantedMagazine(NetworkComponent*, const NetworkId& id) {
  return gKnownWantedMagazine != nullptr && gKnownWantedMagazine->GetNetworkId() == id ? gKnownWantedMagazine
                                                                                       : nullptr;
}
}  // namespace

TEST_F(WeaponMessageTest, AReceivedWantedMagazineIsOnItsWayIntoTheSlot) {
  ParamFile slotConfig;
  entities_test::ParseConfig(slotConfig, R"(class CfgSlots {
    class Slot_Magazine { name = "Magazine"; }; class Slot_Magazine2 { name = "Magazine2"; }; };)");
  InventorySlots slots;
  slots.Load(slotConfig);
  // This Ref owns the magazine; the raw pointers below, the global one included, rely on it.
  const Ref<Object> made(Magazine("Mag30")->CreateEntity(false));
  auto* const magazine = static_cast<::Magazine*>(made.Get());
  // The same pair as the NetworkRef written into the record below, which is what lets the resolver
  // find it.
  magazine->SetNetworkId(NetworkId(2, 7));
  gKnownWantedMagazine = magazine;
  // The resolver is shared by the whole process, so the earlier one is saved and put back at the
  // end. Nothing in between uses ASSERT, which would leave the test before that happens.
  const NetworkObjectResolver previousResolver = InstalledNetworkObjectResolver();
  InstallNetworkObjectResolver(&ResolveKnownWantedMagazine);

  ::Weapon& weapon = Make("Combined");
  weapon.UseSlots(&slots);
  const Ref<NetworkMessage> record = Sent(weapon);
  // Written in by hand, because the sending weapon wants no magazine itself.
  MuzzleEntry(record, 1).magazineWanted = NetworkRef{2, 7};
  EXPECT_LE(Receive(weapon, *record), 1);
  EXPECT_EQ(weapon.GetMuzzle(1)->magazineWanted.Get(), magazine);
  const InventoryLocation& copy = magazine->NetworkLocation();
  EXPECT_EQ(copy.type, InventoryPlace::kAttachment);
  EXPECT_EQ(copy.parent.Get(), &weapon);
  // Muzzle 1 wants the magazine, so it is headed for the second magazine slot and not the first.
  EXPECT_EQ(copy.slot, slots.SlotId("Magazine2"));

  // An unknown reference leaves nothing wanted.
  MuzzleEntry(record, 1).magazineWanted = NetworkRef{2, 8};
  EXPECT_LE(Receive(weapon, *record), 1);
  EXPECT_EQ(weapon.GetMuzzle(1)->magazineWanted, nullptr);

  InstallNetworkObjectResolver(previousResolver);
  gKnownWantedMagazine = nullptr;
}

}  // namespace weapon_message_test
