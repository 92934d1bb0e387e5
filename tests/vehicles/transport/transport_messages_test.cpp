// The crewed vehicle's generic update: the server writes its crew, locks,
// fuel and doors into it, a client's copy takes them over (never past its
// own seats and doors, with the engine and fuel events on their changes),
// and the two error measures weigh what players have not heard of.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modelanim/animation_holder.h"
#include "models/lod_shape.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_messages.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"

namespace {

// The objects of the test by their ids.
std::vector<NetworkObject*>& KnownObjects() {
  // The pointers own nothing: KnownPerson adds to this list, ResolveKnown searches it, and the
  // fixture's destructor empties it, so no test finds a person left by the one before.
  static std::vector<NetworkObject*> objects;
  return objects;
}

// Ids are compared one by one and the first match wins. An id that no KnownPerson call registered
// gives null, which the receiving vehicle then sees as nobody.
NetworkObject* ResolveKnown(NetworkComponent*, const NetworkId& id) {
  for (NetworkObject* const object : KnownObjects()) {
    if (object->GetNetworkId() == id) return object;
  }
  return nullptr;
}

class TransportMessagesTest : public vehicles_test::VehicleTest {
 protected:
  // The resolver in place is saved by the initializer, before the body installs the test's own, so
  // the destructor can put back what was there.
  TransportMessagesTest() : previousResolver_(InstalledNetworkObjectResolver()) {
    InstallNetworkObjectResolver(&ResolveKnown);
    LODShape* const model = EnterModel("data\\van");
    auto animations = std::make_unique<ModelAnimations>();
    // The animation is called DoorL, as is the class under AnimationSources below with the source
    // "door"; together they describe the single door the tests count on.
    animations->animations.Add(animation_type_text::MakeNamed("leftDoor", "DoorL"));
    model->animationHolder = std::move(animations);
    UseVehicles(
        " class Van : VehicleBase { scope = 2; model = \"data\\van\"; transportSoldier = 2; fuelCapacity = 40;"
        "   class AnimationSources { class DoorL { source = \"door\"; animPeriod = 1; }; }; };");
  }
  ~TransportMessagesTest() override {
    KnownObjects().clear();
    InstallNetworkObjectResolver(previousResolver_);
  }
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterTransportMessageFormats();
  }

  // A person the network knows by the id.
  Ref<Person> KnownPerson(int32_t id) {
    // The id is always paired with 2, so KnownPerson(10) is what NetworkRef{2, 10} names in a
    // message. Only the returned Ref keeps the person alive for the caller; the list holds a bare
    // pointer, so keep the Ref for as long as messages naming the person are applied.
    Ref<Person> person = MakePerson();
    person->SetNetworkId(NetworkId{2, id});
    KnownObjects().push_back(person.Get());
    return person;
  }

  static NetworkMessageRef Written(Transport& vehicle) {
    NetworkMessageRef message = CreateNetworkMessage(NetworkMessageUpdateTransport::kType);
    // Writing and reading share TransferMsg, and the direction given here decides which it does.
    // This one copies the vehicle into the record; Apply runs the same call the other way.
    NetworkMessageContext sending(message.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
    EXPECT_LE(vehicle.TransferMsg(sending), 1);
    return message;
  }

  static void Apply(Transport& vehicle, NetworkMessage& message) {
    NetworkMessageContext receiving(&message, nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
    EXPECT_LE(vehicle.TransferMsg(receiving), 1);
  }

  static NetworkMessageUpdateTransport& Record(const NetworkMessageRef& message) {
    // The cast is unchecked and holds because Written creates its messages with this record's
    // kType. Changes made through the reference reach the message itself, which is how the tests
    // edit an update before applying it.
    return static_cast<NetworkMessageUpdateTransport&>(*message);
  }

 private:
  NetworkObjectResolver previousResolver_;
};

TEST_F(TransportMessagesTest, TheRegisteredFormatAddsTheVehiclesItemsAfterTheEntitysEachBound) {
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(van);
  // The vehicle answers with a format of its own for the generic update only; 57, looked up below,
  // is the entity's format that 60 extends.
  EXPECT_EQ(van->GetNMType(NMCUpdateGeneric), 60);
  EXPECT_EQ(van->GetNMType(NMCUpdateDamage), 83) << "the entity's for the other classes";
  const NetworkMessageFormat* const format = GetRegisteredFormat(60);
  const NetworkMessageFormat* const base = GetRegisteredFormat(57);
  ASSERT_TRUE(format != nullptr && base != nullptr);
  // The order matters as much as the names: entry i is compared with the item at base->NItems() +
  // i, so "driver" must come directly after the entity's last item.
  const std::vector<std::string> expected = {
      "driver",  "driverLocked",     "effCommander",    "manCargo",       "cargoLocked", "lock",
      "driverHiddenWanted", "fuel",  "engineOff",       "manualFire",     "allowCrewInImmobile",
      "copilot", "unLockedControls", "enableCopilots",  "doors",          "weapons",     "magazines",
      "currentWeapon"};
  // This has to stop the test on failure, since the loops below index the format by these counts
  // and would run past the end of a shorter one.
  ASSERT_EQ(format->NItems(), base->NItems() + static_cast<int>(expected.size()));
  for (int i = 0; i < base->NItems(); ++i) EXPECT_EQ(format->Item(i).name, base->Item(i).name);
  for (size_t i = 0; i < expected.size(); ++i) {
    const NetworkMessageFormatItem& item = format->Item(base->NItems() + static_cast<int>(i));
    EXPECT_STREQ(item.name.CStr(), expected[i].c_str());
    // A matching name is not enough: an item could be listed and still have no offset, so the
    // binding is checked separately for each added item.
    EXPECT_NE(item.offset, NetworkMessageFormatItem::kUnbound) << expected[i];
  }
}

TEST_F(TransportMessagesTest, AClientsCopyTakesOverTheCrewLocksFuelAndDoorsTheServerWrote) {
  const Ref<Transport> server = MakeVehicle("Van");
  const Ref<Transport> client = MakeVehicle("Van");
  ASSERT_TRUE(server && client);
  ASSERT_EQ(server->TransportState().doors.Size(), 1);
  const Ref<Person> driver = KnownPerson(10);
  const Ref<Person> rider = KnownPerson(11);
  ASSERT_TRUE(server->GetInDriver(*driver));
  // The rider takes seat 1 and leaves seat 0 empty, so the message must keep the seat's index and
  // not just list who is aboard. The lock goes on seat 0 to show that locks and riders travel
  // separately.
  ASSERT_TRUE(server->GetInCargo(*rider, 1));
  server->SetCargoLocked(0, true);
  server->lock = 2;
  server->TransportState().fuel = 12.0f;
  server->TransportState().doors[0].wantedOpen = true;
  server->allowCrewInImmobile = true;

  const NetworkMessageRef message = Written(*server);
  // The crew is written as network ids, not pointers, and the empty seat still has its entry: two
  // seats give two entries, with the rider at index 1.
  EXPECT_EQ(Record(message).driver, (NetworkRef{2, 10}));
  ASSERT_EQ(Record(message).manCargo.Size(), 2);
  EXPECT_EQ(Record(message).manCargo[1], (NetworkRef{2, 11}));

  // The same persons as the client knows them: the test's network resolves
  // both vehicles' crews to the same objects, so the server's copy lets go.
  server->CleanUpCrew();
  Apply(*client, *message);
  EXPECT_EQ(client->Driver(), driver.Get());
  EXPECT_EQ(client->CargoSeat(0), nullptr);
  EXPECT_EQ(client->CargoSeat(1), rider.Get());
  EXPECT_TRUE(client->CargoItem(0).locked);
  EXPECT_EQ(client->lock, 2);
  EXPECT_FLOAT_EQ(client->TransportState().fuel, 12.0f);
  EXPECT_TRUE(client->TransportState().doors[0].wantedOpen);
  EXPECT_TRUE(client->allowCrewInImmobile);
  // The client now holds what the message says, so measuring it against that same message must
  // give exactly zero; a field that was written but not taken over could show up here.
  EXPECT_FLOAT_EQ(client->CalculateKindError(*message, NMCUpdateGeneric), 0.0f) << "nothing left unheard of";

  // The rider moves to the driver's seat and the driver gets out.
  const NetworkMessageRef moved = Written(*client);
  // Both changes arrive in one update: person 11 must leave seat 1 and take a driver's seat that
  // person 10 still holds when the message comes in. Starting from the client's own state leaves
  // everything else as it was.
  Record(moved).driver = NetworkRef{2, 11};
  // A default NetworkRef stands for nobody, so this empties the seat.
  Record(moved).manCargo[1] = NetworkRef{};
  Apply(*client, *moved);
  EXPECT_EQ(client->Driver(), rider.Get());
  EXPECT_EQ(client->CargoSeat(1), nullptr);
  EXPECT_FALSE(client->IsCrewMember(*driver));
  client->CleanUpCrew();
}

TEST_F(TransportMessagesTest, AReceivedUpdateStaysWithinTheVehiclesOwnSeatsAndDoors) {
  const Ref<Transport> client = MakeVehicle("Van");
  ASSERT_TRUE(client);
  const Ref<Person> seated = KnownPerson(20);
  const Ref<Person> extra = KnownPerson(21);
  ASSERT_TRUE(client->GetInCargo(*seated, 1));
  // Seat 1 gets both a rider and a lock, so that the shortened lists below have something to clear
  // on it.
  client->SetCargoLocked(1, true);
  const NetworkMessageRef message = Written(*client);
  NetworkMessageUpdateTransport& record = Record(message);
  // Shorter than the seats: the second seat empties and unlocks.
  record.manCargo.Resize(1);
  record.cargoLocked.Resize(1);
  // Three doors are sent to a van that has one: entry 0 opens it, entries 1 and 2 must be ignored.
  record.doors.Resize(3);
  for (int32_t i = 0; i < 3; ++i) record.doors[i] = true;
  Apply(*client, *message);
  EXPECT_EQ(client->CargoSeat(1), nullptr);
  EXPECT_FALSE(client->CargoItem(1).locked);
  EXPECT_EQ(client->TransportState().doors.Size(), 1) << "no door is made from the message";
  EXPECT_TRUE(client->TransportState().doors[0].wantedOpen);

  // Longer than the seats: the extra persons are read past.
  record.manCargo.Resize(5);
  // Entry 0 names person 20 and entries 1 to 4 all name person 21. With two seats only entries 0
  // and 1 count, so 20 returns in seat 0, having sat in seat 1 at first, and 21 takes seat 1.
  for (int32_t i = 0; i < 5; ++i) record.manCargo[i] = NetworkRef{2, i == 0 ? 20 : 21};
  Apply(*client, *message);
  EXPECT_EQ(client->CargoSeat(0), seated.Get());
  EXPECT_EQ(client->CargoSeat(1), extra.Get());
  EXPECT_EQ(client->CargoSeatCount(), 2);
  client->CleanUpCrew();
}

TEST_F(TransportMessagesTest, AReceivedUpdateSetsNoCommanderNorACopilotNotAboardAndKeepsTheTankAndTheLockSound) {
  const Ref<Transport> client = MakeVehicle("Van");
  ASSERT_TRUE(client);
  const Ref<Person> stranger = KnownPerson(30);
  const NetworkMessageRef message = Written(*client);
  NetworkMessageUpdateTransport& record = Record(message);
  // Person 30 is registered, so the id does resolve; what keeps the stranger out of both roles is
  // not being aboard.
  record.effCommander = NetworkRef{2, 30};
  record.copilot = NetworkRef{2, 30};
  const float full = client->TransportState().fuel;
  // The tank must hold something first, or reading zero after the update would prove nothing.
  ASSERT_GT(full, 0.0f);
  record.fuel = 0.0f;
  record.engineOff = client->engineOff;
  Apply(*client, *message);
  EXPECT_FLOAT_EQ(client->TransportState().fuel, 0.0f);
  EXPECT_EQ(client->EffectiveCommander(), nullptr);
  EXPECT_EQ(client->Copilot(), nullptr) << "a copilot who is not aboard";
  EXPECT_FALSE(client->IsCrewMember(*stranger));
  // NaN compares unequal to everything, itself included, so the check below fails if it ever
  // reaches the tank. The 0 expected there is the level left by the update before.
  record.fuel = std::nanf("");
  Apply(*client, *message);
  EXPECT_FLOAT_EQ(client->TransportState().fuel, 0.0f) << "no number keeps the tank";
  record.lock = 9;
  Apply(*client, *message);
  EXPECT_EQ(client->lock, 3) << "a lock past the known ones is the strictest";
  // A weapons list that names a person holds no person.
  record.weapons.Clear();
  // The id resolves to a live object, so only its kind can keep it out of the weapons. The
  // stranger having no parent afterwards shows that it was not attached on the way either.
  record.weapons.Add(NetworkRef{2, 30});
  record.currentWeapon = NetworkRef{2, 30};
  Apply(*client, *message);
  EXPECT_EQ(client->DriverItems().Weapons().Size(), 0);
  EXPECT_EQ(stranger->HierParent(), nullptr);
}

TEST_F(TransportMessagesTest, ALockWeighsLittleBetweenMessagesAndMuchAgainstTheVehicle) {
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(van);
  const NetworkMessageRef first = Written(*van);
  const NetworkMessageRef second = Written(*van);
  Record(second).lock = 3;
  // Subtracting the error of the first message against itself removes whatever the two measures
  // share, leaving the lock's own weight of 100.
  EXPECT_FLOAT_EQ(Record(second).CalculateError(*first) - Record(first).CalculateError(*first), 100.0f);
  van->lock = 3;
  // The van's lock is now 3, as in the second message, while the first still has the old one. The
  // two errors therefore differ by the lock alone, which weighs 10000 here, a hundred times its
  // weight between messages.
  EXPECT_FLOAT_EQ(van->CalculateKindError(*first, NMCUpdateGeneric) -
                      van->CalculateKindError(*second, NMCUpdateGeneric),
                  10000.0f);
  // The seat and door locks tell only between messages.
  Record(second).driverLocked = true;
  Record(second).doors[0] = true;
  // The lock agrees with the van, and the driver's lock and the door differ from it without adding
  // anything.
  EXPECT_FLOAT_EQ(van->CalculateKindError(*second, NMCUpdateGeneric), 0.0f);
  // Three differences of 100 each: the lock, the driver's lock and the one door.
  EXPECT_FLOAT_EQ(Record(second).CalculateError(*first), 100.0f + 100.0f + 100.0f);
}

}  // namespace
