// A turret's messages: its creation names the vehicle and path a client
// finds it by, its general update seats the received gunner (moving one
// aboard from its seat) and carries the hiding as a byte of 254ths, and
// its position update the wanted angles; the error measures count each
// changed weapon.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_messages.h"

namespace {

// The list is shared through a function because the resolver is a plain function and has no
// fixture to look into. It holds bare pointers and owns nothing, and the fixture's destructor
// empties it between tests.
std::vector<NetworkObject*>& TurretKnownObjects() {
  static std::vector<NetworkObject*> objects;
  return objects;
}

// Ids are compared at the time of the call, so an object that took a new id after Know is found by
// the new one. An unknown id gives null, which the creation test uses for its missing vehicle.
NetworkObject* ResolveTurretKnown(NetworkComponent*, const NetworkId& id) {
  for (NetworkObject* const object : TurretKnownObjects()) {
    if (object->GetNetworkId() == id) return object;
  }
  return nullptr;
}

// A client's process unless the test says otherwise.
class TurretSideNetwork final : public ObjectNetwork {
 public:
  // Construction installs this network for the process and destruction leaves none installed, so a
  // second instance must not overlap it.
  TurretSideNetwork() { InstallObjectNetwork(this); }
  ~TurretSideNetwork() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = false;
};

class TurretMessagesTest : public vehicles_test::VehicleTest {
 protected:
  // The earlier resolver is read in the initialiser list, before the body replaces it, so that the
  // destructor can put it back.
  TurretMessagesTest() : previousResolver_(InstalledNetworkObjectResolver()) {
    InstallNetworkObjectResolver(&ResolveTurretKnown);
    UseVehicles(
        " class Apc : VehicleBase { scope = 2; transportSoldier = 1;"
        "   class Turrets { class Main : TurretBase { class Turrets { class Top : TurretBase {}; }; };"
        "     class Rear : TurretBase {}; }; };");
    // By path, Main is 0, Top is 0 then 0, and Rear is 1. The tests rely on this order and on Rear
    // having no nested turret.
    apc_ = MakeVehicle("Apc");
    // A constructor cannot use the ASSERT macros, so a failed creation leaves the reference empty
    // and the tests check it first.
    if (apc_) Know(*apc_, 1);
  }
  ~TurretMessagesTest() override {
    // This body runs before the members are destroyed, so the crew leaves while the vehicle, the
    // network and the resolver are still in place.
    if (apc_) apc_->CleanUpCrew();
    TurretKnownObjects().clear();
    InstallNetworkObjectResolver(previousResolver_);
  }
  // Runs once before the first test of the suite. The turret formats must be registered before a
  // record can be encoded or a format looked up.
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterTurretMessageFormats();
  }

  // Gives the object an id of creator 2 and makes it findable. The list takes no reference, so the
  // caller keeps the object alive for as long as it may be looked up.
  static void Know(NetworkObject& object, int64_t id) {
    object.SetNetworkId(NetworkId{2, id});
    TurretKnownObjects().push_back(&object);
  }

  // Fills the record from the turret, the sending half of an update. Tests often send first and
  // then alter single fields, so that the rest of the record matches the turret.
  static void Send(Turret& turret, NetworkMessage& record, int32_t updateClass) {
    NetworkMessageContext sending(&record, nullptr, updateClass, NetworkTransferDirection::ObjectToRecord);
    EXPECT_LE(turret.TransferMsg(sending), 1);
  }

  // The receiving half: the same TransferMsg runs in the other direction and writes the record's
  // values into the turret.
  static void Apply(Turret& turret, NetworkMessage& record, int32_t updateClass) {
    NetworkMessageContext receiving(&record, nullptr, updateClass, NetworkTransferDirection::RecordToObject);
    EXPECT_LE(turret.TransferMsg(receiving), 1);
  }

  // The bytes of the encoded record.
  static std::vector<uint8_t> Encoded(NetworkMessage& record, int32_t type) {
    NetworkMessageWriter writer;
    EXPECT_TRUE(EncodeMessage(writer, record, *GetRegisteredFormat(type)));
    // The bytes are copied out because the writer ends with this call.
    return std::vector<uint8_t>(writer.Data(), writer.Data() + writer.Size());
  }

  // Compares byte by byte and returns the pairs that differ, without their positions. Unequal
  // sizes fail the test, and the common length is still compared.
  static std::vector<std::pair<uint8_t, uint8_t>> Differing(const std::vector<uint8_t>& a,
                                                            const std::vector<uint8_t>& b) {
    std::vector<std::pair<uint8_t, uint8_t>> differing;
    EXPECT_EQ(a.size(), b.size());
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      if (a[i] != b[i]) differing.emplace_back(a[i], b[i]);
    }
    return differing;
  }

  TurretSideNetwork network_;
  Ref<Transport> apc_;

 private:
  NetworkObjectResolver previousResolver_;
};

TEST_F(TurretMessagesTest, EachClassHasItsMessageAndItsItemsBound) {
  ASSERT_TRUE(apc_);
  Turret& main = apc_->GetTurret(0);
  EXPECT_EQ(main.GetNMType(NMCCreate), 103);
  EXPECT_EQ(main.GetNMType(NMCUpdateGeneric), 67);
  EXPECT_EQ(main.GetNMType(NMCUpdatePosition), 113);
  // An update class without a turret message answers -1.
  EXPECT_EQ(main.GetNMType(NMCUpdateDamage), -1);
  const std::pair<int32_t, std::vector<std::string>> formats[] = {
      {103, {"objectCreator", "objectId", "vehicle", "path"}},
      {67,
       {"objectCreator", "objectId", "gunner", "locked", "crewHiddenWanted", "weapons", "magazines", "currentWeapon",
        "searchLightOn"}},
      {113, {"objectCreator", "objectId", "gunStabilized", "yRotWanted", "xRotWanted"}},
  };
  for (const auto& [type, names] : formats) {
    SCOPED_TRACE(type);
    const NetworkMessageFormat* const format = GetRegisteredFormat(type);
    ASSERT_NE(format, nullptr);
    // The count is asserted, not just expected, because the loop below indexes the names by the
    // format's items.
    ASSERT_EQ(format->NItems(), static_cast<int>(names.size()));
    for (int i = 0; i < format->NItems(); ++i) {
      EXPECT_STREQ(format->Item(i).name.CStr(), names[static_cast<size_t>(i)].c_str());
      EXPECT_NE(format->Item(i).offset, NetworkMessageFormatItem::kUnbound);
    }
  }
}

TEST_F(TurretMessagesTest, ACreationFindsTheTurretByVehicleAndPathOnlyWithinTheVehicle) {
  ASSERT_TRUE(apc_);
  Turret& top = apc_->GetTurret(0).Nested(0);
  NetworkMessageCreateTurret sent;
  Send(top, sent, NMCCreate);
  EXPECT_EQ(sent.vehicle, (NetworkRef{2, 1}));
  ASSERT_EQ(sent.path.Size(), 2);
  EXPECT_EQ(sent.path[0], 0);
  EXPECT_EQ(sent.path[1], 0);

  // These ids stand for the ones a server would have given the turret. A successful lookup must
  // copy them onto the existing turret.
  sent.objectCreator = 3;
  sent.objectId = 77;
  // The server case comes first because success changes the turret: it takes the message's id and
  // is no longer local.
  network_.server = true;
  EXPECT_FALSE(TurretFromCreation(sent, nullptr)) << "the server's turrets are its own";
  EXPECT_TRUE(top.IsLocal());
  network_.server = false;
  const Ref<Turret> found = TurretFromCreation(sent, nullptr);
  // The result is the vehicle's own nested turret, not a new object.
  EXPECT_EQ(found.Get(), &top);
  EXPECT_EQ(top.GetNetworkId(), (NetworkId{3, 77}));
  EXPECT_FALSE(top.IsLocal());

  struct BadPath {
    const char* what;
    std::vector<int32_t> path;
    NetworkRef vehicle;
  };
  // The vehicle has two outer turrets, so index 2 is the first one past the end. The path {1, 0}
  // passes Rear and then fails, as Rear has nothing nested.
  const BadPath bad[] = {
      {"an empty path", {}, NetworkRef{2, 1}},
      {"an index past the turrets", {2}, NetworkRef{2, 1}},
      {"a nested index past the nested turrets", {1, 0}, NetworkRef{2, 1}},
      {"longer than eight indexes", {0, 0, 0, 0, 0, 0, 0, 0, 0}, NetworkRef{2, 1}},
      {"a vehicle nobody knows", {0}, NetworkRef{2, 99}},
  };
  for (const BadPath& path : bad) {
    SCOPED_TRACE(path.what);
    NetworkMessageCreateTurret message;
    message.vehicle = path.vehicle;
    for (const int32_t index : path.path) message.path.Add(index);
    EXPECT_FALSE(TurretFromCreation(message, nullptr));
  }
}

// The process's client as the vehicle sees it: each creation in order,
// with the world list it asked for (-1 for an own object), each giving the
// object a new id.
class RecordingCreation final : public NetworkSubobjectCreation {
 public:
  bool CreateLocalObject(NetworkObject& object) override { return Created(object, -1); }
  bool CreateVehicle(NetworkObject& entity, int32_t list, const char* variableName, int32_t vehicleId) override {
    // Name and vehicle id are checked here because the recorded pairs keep just the object and its
    // list.
    EXPECT_STREQ(variableName, "");
    EXPECT_EQ(vehicleId, -1);
    return Created(entity, list);
  }
  std::vector<std::pair<NetworkObject*, int32_t>> created;

 private:
  bool Created(NetworkObject& object, int32_t list) {
    created.emplace_back(&object, list);
    // Giving an id is what puts the object on the network. Without it the second pass in the test
    // below would create everything again.
    object.SetNetworkId(NetworkId{2, nextId_++});
    return true;
  }
  // Starts clear of the ids 1 and 50 that the test sets by hand.
  int64_t nextId_ = 100;
};

TEST_F(TurretMessagesTest, AVehicleOnTheNetworkBringsItsTurretsAndWhatTheyAndItsDriverHoldAlong) {
  ASSERT_TRUE(apc_);
  Turret& main = apc_->GetTurret(0);
  Turret& top = main.Nested(0);
  Turret& rear = apc_->GetTurret(1);
  const Ref<EntityAI> cannon = MakeItem();
  const Ref<EntityAI> shells = MakeItem();
  const Ref<EntityAI> rifle = MakeItem();
  const Ref<EntityAI> clip = MakeItem();
  const Ref<EntityAI> known = MakeItem();
  main.Items().AddWeapon(*apc_, *cannon);
  main.Items().AddMagazine(*apc_, *shells);
  // The magazine goes in before the weapon on purpose for the check: the expected order, weapon
  // first, then cannot come from the order of adding.
  apc_->DriverItems().AddMagazine(*apc_, *clip);
  apc_->DriverItems().AddWeapon(*apc_, *rifle);
  apc_->DriverItems().AddWeapon(*apc_, *known);
  // Having an id before the pass marks this weapon as already on the network, so it must be
  // missing from the recorded list.
  known->SetNetworkId(NetworkId{2, 50});

  RecordingCreation creation;
  apc_->CreateNetworkSubobjects(creation);
  // Each turret before what it holds and before its nested turrets; the
  // driver's weapons before its magazines; an item on the network already
  // is not created again.
  const std::vector<std::pair<NetworkObject*, int32_t>> expected = {
      {&main, -1}, {cannon.Get(), 5}, {shells.Get(), 5}, {&top, -1}, {&rear, -1}, {rifle.Get(), 5}, {clip.Get(), 5}};
  EXPECT_EQ(creation.created, expected);
  NetworkMessageCreateTurret announced;
  Send(top, announced, NMCCreate);
  EXPECT_EQ(announced.path.Size(), 2) << "the creation names the nested turret by its path";

  RecordingCreation again;
  apc_->CreateNetworkSubobjects(again);
  EXPECT_TRUE(again.created.empty()) << "nothing is created twice";
  // The items are taken out while the test's references still hold them, since the vehicle lives
  // on until the fixture goes.
  apc_->DriverItems().RemoveAllWeapons();
  apc_->DriverItems().RemoveAllMagazines();
  main.Items().RemoveAllWeapons();
  main.Items().RemoveAllMagazines();
}

// Only the rider has a unit: it commands the vehicle and may move.
class RiderBrains final : public CrewBrains {
 public:
  RiderBrains() : previous_(InstallCrewBrains(this)) {}
  ~RiderBrains() override { InstallCrewBrains(previous_); }
  // Compares addresses, so while no rider is set nobody has a unit.
  bool HasUnit(const Person& person) override { return &person == rider; }
  const Person* rider = nullptr;

 private:
  CrewBrains* previous_;
};

TEST_F(TurretMessagesTest, AReceivedGunnerAboardMovesFromItsSeatAndAStrangerGetsInInPlaceOfTheGunner) {
  ASSERT_TRUE(apc_);
  RiderBrains brains;
  Turret& rear = apc_->GetTurret(1);
  const Ref<Person> rider = MakePerson();
  const Ref<Person> gunner = MakePerson();
  Know(*rider, 10);
  Know(*gunner, 11);
  brains.rider = rider.Get();
  ASSERT_TRUE(apc_->GetInCargo(*rider, 0));
  ASSERT_TRUE(apc_->GetInTurret(rear, *gunner));

  NetworkMessageUpdateTurret same;

  Send(rear, same, NMCUpdateGeneric);
  EXPECT_EQ(same.gunner, (NetworkRef{2, 11}));
  Apply(rear, same, NMCUpdateGeneric);
  EXPECT_EQ(rear.Gunner(), gunner.Get()) << "the same gunner changes nothing";

  NetworkMessageUpdateTurret moved;
  Send(rear, moved, NMCUpdateGeneric);
  // The record was just filled from the turret, so the gunner and the lock are the only
  // differences that Apply has to carry over.
  moved.gunner = NetworkRef{2, 10};
  moved.locked = true;
  Apply(rear, moved, NMCUpdateGeneric);
  EXPECT_EQ(rear.Gunner(), rider.Get());
  EXPECT_EQ(apc_->CargoSeat(0), gunner.Get()) << "the two swap seats: nobody is seated twice";
  EXPECT_TRUE(rear.locked);
  // After the record is applied, the turret must measure no difference from it, which covers the
  // other fields too.
  EXPECT_FLOAT_EQ(rear.CalculateKindError(moved, NMCUpdateGeneric), 0.0f);

  // A person not aboard takes the turret: the gunner before gets out.
  const Ref<Person> stranger = MakePerson();
  Know(*stranger, 12);
  moved.gunner = NetworkRef{2, 12};
  // The record still carries the lock, so the turret is unlocked here to start this step from a
  // different state than the record's.
  rear.locked = false;
  Apply(rear, moved, NMCUpdateGeneric);
  EXPECT_EQ(rear.Gunner(), stranger.Get());
  // The replaced gunner leaves the vehicle altogether this time, as the newcomer had no seat to
  // swap. The person in cargo is not disturbed.
  EXPECT_FALSE(apc_->IsCrewMember(*rider));
  EXPECT_EQ(apc_->CargoSeat(0), gunner.Get());
}

TEST_F(TurretMessagesTest, TheHidingTravelsAsAByteOf254thsAndTheAnglesAsTheirExtremeSteps) {
  ASSERT_TRUE(apc_);
  Turret& main = apc_->GetTurret(0);
  main.crewHiddenWanted = 0.0f;
  NetworkMessageUpdateTurret shown;
  Send(main, shown, NMCUpdateGeneric);
  main.crewHiddenWanted = 0.5f;
  NetworkMessageUpdateTurret half;
  Send(main, half, NMCUpdateGeneric);
  // Half hidden is 0.5 * 254 = 127. Both records come from the same turret, so a single differing
  // pair also shows that no other field changed.
  EXPECT_EQ(Differing(Encoded(shown, 67), Encoded(half, 67)), (std::vector<std::pair<uint8_t, uint8_t>>{{0, 127}}));

  const float pi = 3.14159265f;
  main.yRotWanted = 0.0f;
  NetworkMessageUpdatePositionTurret still;
  Send(main, still, NMCUpdatePosition);
  main.yRotWanted = pi;
  NetworkMessageUpdatePositionTurret left;
  Send(main, left, NMCUpdatePosition);
  main.yRotWanted = -pi;
  NetworkMessageUpdatePositionTurret right;
  Send(main, right, NMCUpdatePosition);
  // Each extreme travels as the last step of its side and reads back as
  // the half turn.
  for (const auto& [record, angle] : {std::pair<NetworkMessage*, float>{&left, pi}, {&right, -pi}, {&still, 0.0f}}) {
    // The label names the angle when one of the three records fails.
    SCOPED_TRACE(angle);
    const std::vector<uint8_t> bytes = Encoded(*record, 113);
    NetworkMessageUpdatePositionTurret read;
    NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(DecodeItems(read, reader, *GetRegisteredFormat(113), 113));
    EXPECT_NEAR(read.yRotWanted, angle, 1e-4f);
  }
  // Both half turns point the same way, yet they must stay distinct on the wire so that the sign
  // survives.
  EXPECT_NE(Encoded(left, 113), Encoded(right, 113));
  // The error is ten per radian, so a half turn against zero gives about 31.4.
  EXPECT_FLOAT_EQ(right.CalculateError(still), 10.0f * pi);
}

TEST_F(TurretMessagesTest, EachChangedWeaponAddsAHundredToTheError) {
  NetworkMessageUpdateTurret held;
  NetworkMessageUpdateTurret sent;
  for (const NetworkRef ref : {NetworkRef{2, 20}, NetworkRef{2, 21}}) held.weapons.Add(ref);
  for (const NetworkRef ref : {NetworkRef{2, 20}, NetworkRef{2, 30}, NetworkRef{2, 31}}) sent.weapons.Add(ref);
  // The result fits a comparison by position: B against C counts once, and D, with nothing
  // opposite it, counts once. Counting B as lost and C and D as gained would give 300.
  EXPECT_FLOAT_EQ(held.CalculateError(sent), 200.0f) << "[A, B] against [A, C, D]";
  // Equal weapon lists remove the 200 from above, so what remains comes from the hiding alone.
  sent.weapons = held.weapons;
  sent.crewHiddenWanted = std::nanf("");
  EXPECT_FLOAT_EQ(held.CalculateError(sent), 0.0f) << "no number is no difference";
  sent.gunner = NetworkRef{2, 5};
  sent.searchLightOn = true;
  // A different gunner adds 10,000 and the search light 10. The hiding is still no number here and
  // must not spoil the sum.
  EXPECT_FLOAT_EQ(held.CalculateError(sent), 10000.0f + 10.0f);
}

}  // namespace
