// The car's updates: the plate behind the land vehicle's items, the
// driver's controls behind the position, their one-byte encodings, the
// receiver's rules (a server takes no controls, a gear outside the box is
// refused, the brake lets go only of a moving car) and the error measures.

#include "vehicles/ground/car_messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "network/manager/remote_states_history.h"
#include "network/messages/network_transfer.h"
#include "tests/vehicles/ground/car_fixtures.h"
#include "vehicles/ground/car_driving_correction.h"
#include "vehicles/transport/transport_messages.h"

namespace {

using ground_test::CarTest;

// A client's network: received controls are taken.
class ClientNetwork final : public ObjectNetwork {
 public:
  // The initializer reads the current network before the body replaces it. The destructor puts
  // that one back, so the fixture's cars, which outlive a test's local client, are torn down under
  // the fixture's network.
  ClientNetwork() : previous_(&CurrentObjectNetwork()) { InstallObjectNetwork(this); }
  ~ClientNetwork() override { InstallObjectNetwork(previous_); }
  bool IsServer() const override { return false; }
  void CreateLocalObject(NetworkObject&) override {}

 private:
  ObjectNetwork* previous_;
};

class CarMessagesTest : public CarTest {
 protected:
  CarMessagesTest() { UseCars(" class TestCar : CarBase { scope = 2; model = \"data\\car\"; };"); }
  // Runs once before the first test of the suite. The base formats are registered ahead of the
  // car's, whose items follow theirs.
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterTransportMessageFormats();
    RegisterTankOrCarMessageFormats();
    RegisterCarMessageFormats();
  }

  // Fills a new record from the car's present state. The values keep full float precision here;
  // rounding to bytes happens in OverTheWire.
  static NetworkMessageRef Written(Car& car, int32_t updateClass) {
    NetworkMessageRef message = CreateNetworkMessage(car.GetNMType(updateClass));
    NetworkMessageContext sending(message.Get(), nullptr, updateClass, NetworkTransferDirection::ObjectToRecord);
    EXPECT_LE(car.TransferMsg(sending), 1);
    return message;
  }
  // The same TransferMsg as in Written, with the direction reversed. What the car accepts depends
  // on the object network installed at the time of the call.
  static void Apply(Car& car, NetworkMessage& message, int32_t updateClass) {
    NetworkMessageContext receiving(&message, nullptr, updateClass, NetworkTransferDirection::RecordToObject);
    EXPECT_LE(car.TransferMsg(receiving), 1);
  }
  // The record as the wire carries it.
  static NetworkMessageRef OverTheWire(NetworkMessage& record, int32_t type) {
    // Encoder and decoder take the same registered format, and the result is a second record, so
    // what comes back has really passed through the bytes.
    NetworkMessageWriter writer;
    EXPECT_TRUE(EncodeMessage(writer, record, *GetRegisteredFormat(type)));
    NetworkMessageRef read = CreateNetworkMessage(type);
    NetworkMessageReader reader(writer.Data(), static_cast<int>(writer.Size()));
    EXPECT_TRUE(DecodeItems(*read, reader, *GetRegisteredFormat(type), type));
    return read;
  }
  // The cast is unchecked: pass only records of the car's position update, type 69.
  static NetworkMessageUpdatePositionCar& Position(const NetworkMessageRef& message) {
    return static_cast<NetworkMessageUpdatePositionCar&>(*message);
  }
};

TEST_F(CarMessagesTest, BothFormatsAppendTheirItemsToTheBasesEachBound) {
  Car& car = MakeCar("TestCar");
  EXPECT_EQ(car.GetNMType(NMCUpdateGeneric), 68);
  EXPECT_EQ(car.GetNMType(NMCUpdatePosition), 69);
  struct Case {
    int32_t type;
    int32_t base;
    std::vector<std::string> items;
  };
  // The general update 68 extends 64, and the position update 69 extends 46.
  for (const Case& c : {Case{68, 64, {"plateNumber"}},
                        Case{69, 46, {"rpmWantedPct", "thrustWanted", "turnWanted", "gearLevel"}}}) {
    const NetworkMessageFormat* const format = GetRegisteredFormat(c.type);
    const NetworkMessageFormat* const base = GetRegisteredFormat(c.base);
    ASSERT_TRUE(format != nullptr && base != nullptr) << c.type;
    ASSERT_EQ(format->NItems(), base->NItems() + static_cast<int>(c.items.size())) << c.type;
    for (int i = 0; i < format->NItems(); ++i) {
      // Covers the inherited items too: an item without an offset would have no field in the
      // record to be read from or written to.
      EXPECT_NE(format->Item(i).offset, NetworkMessageFormatItem::kUnbound) << c.type << " " << format->Item(i).name.CStr();
    }
    for (size_t i = 0; i < c.items.size(); ++i) {
      // The car's own items start right after the base's, in this order, so gearLevel sits at the
      // base's count plus 3.
      EXPECT_STREQ(format->Item(base->NItems() + static_cast<int>(i)).name.CStr(), c.items[i].c_str()) << c.type;
    }
  }
  // A fresh record holds the default plate.
  const NetworkMessageRef fresh = CreateNetworkMessage(68);
  EXPECT_STREQ(static_cast<NetworkMessageUpdateCar&>(*fresh).plateNumber.CStr(), "XXXXXXXX");
  const NetworkMessageRef read = OverTheWire(*fresh, 68);
  EXPECT_STREQ(static_cast<NetworkMessageUpdateCar&>(*read).plateNumber.CStr(), "XXXXXXXX");
}

TEST_F(CarMessagesTest, ControlsTravelInOneByteEach) {
  Car& car = MakeCar("TestCar");
  // rpmMax is the transmission's 6000.
  struct Case {
    float thrust;
    float rpmShare;
    float thrustRead;
    float rpmShareRead;
  };
  // Thrust 0.2 becomes byte 152 and returns as 152 / 127 - 1 = 0.19685. The engine speed share is
  // held to 0 to 2, so 2.5 returns as 2 and -1 as 0; one byte over that range steps by about
  // 0.0078, and the tolerance is half of it.
  for (const Case& c : {Case{0.2f, 0.5f, 0.19685f, 0.5f}, Case{1.0f, 2.5f, 1.0f, 2.0f}, Case{0.0f, -1.0f, 0.0f, 0.0f}}) {
    car.thrustWanted = c.thrust;
    car.rpmWanted = c.rpmShare * 6000.0f;
    const NetworkMessageRef sent = Written(car, NMCUpdatePosition);
    const NetworkMessageRef read = OverTheWire(*sent, 69);
    EXPECT_NEAR(Position(read).thrustWanted, c.thrustRead, 1e-5f) << c.thrust;
    EXPECT_NEAR(Position(read).rpmWantedPct, c.rpmShareRead, 4e-3f) << c.rpmShare;
  }
  // 0.2 is the byte 152: (0.2 + 1) x 127 rounded.
  car.thrustWanted = 0.2f;
  // Speed and turn are pinned to zero so that the two records encoded below differ in thrust
  // alone.
  car.rpmWanted = 0.0f;
  car.turnWanted = 0.0f;
  const NetworkMessageRef low = Written(car, NMCUpdatePosition);
  car.thrustWanted = 0.0f;
  const NetworkMessageRef none = Written(car, NMCUpdatePosition);
  NetworkMessageWriter a;
  NetworkMessageWriter b;
  ASSERT_TRUE(EncodeMessage(a, *low, *GetRegisteredFormat(69)));
  ASSERT_TRUE(EncodeMessage(b, *none, *GetRegisteredFormat(69)));
  ASSERT_EQ(a.Size(), b.Size());
  std::vector<std::pair<int, int>> differing;
  for (int i = 0; i < static_cast<int>(a.Size()); ++i) {
    if (a.Data()[i] != b.Data()[i]) differing.emplace_back(a.Data()[i], b.Data()[i]);
  }
  // Zero thrust is (0 + 1) x 127 = 127. A single differing pair shows that the control fills one
  // byte and disturbs no other.
  EXPECT_EQ(differing, (std::vector<std::pair<int, int>>{{152, 127}}));
}

TEST_F(CarMessagesTest, AClientTakesTheControlsAndTheGearTheServerNeither) {
  Car& server = MakeCar("TestCar");
  server.thrustWanted = 0.5f;
  server.turnWanted = -0.25f;
  server.rpmWanted = 1200.0f;
  server.plateNumber = "VORN 1";
  // Command asks for the shift and Step acts on it, so each check of TargetGear in this test comes
  // after a Step.
  server.transmission->Command(ManualTransmission::kShiftUp);
  server.transmission->Step(0.01f);
  ASSERT_EQ(server.transmission->TargetGear(), 1);
  const NetworkMessageRef position = Written(server, NMCUpdatePosition);
  const NetworkMessageRef update = Written(server, NMCUpdateGeneric);
  EXPECT_EQ(Position(position).gearLevel, 1);

  // Another server copy takes none of the controls.
  Car& otherServer = MakeCar("TestCar");
  Apply(otherServer, *position, NMCUpdatePosition);
  EXPECT_FLOAT_EQ(otherServer.thrustWanted, 0.0f);
  // The step gives a gear wrongly taken from the update the chance to show; the box must still be
  // in neutral.
  otherServer.transmission->Step(0.01f);
  EXPECT_EQ(otherServer.transmission->TargetGear(), 0);

  // From here to the end of the test the current network is a client's, so the same two records
  // are now accepted.
  ClientNetwork client;
  Car& copy = MakeCar("TestCar");
  Apply(copy, *update, NMCUpdateGeneric);
  // Set by hand, so that both the holding at rest and the later release can be seen.
  copy.pilotBrake = true;
  Apply(copy, *position, NMCUpdatePosition);
  EXPECT_FLOAT_EQ(copy.thrustWanted, 0.5f);
  EXPECT_FLOAT_EQ(copy.turnWanted, -0.25f);
  // Travels as a share of the maximum, 1200 / 6000 = 0.2, and is multiplied back by the receiver.
  EXPECT_FLOAT_EQ(copy.rpmWanted, 1200.0f);
  EXPECT_STREQ(copy.plateNumber.CStr(), "VORN 1");
  // At rest the brake holds.
  EXPECT_TRUE(copy.pilotBrake);
  copy.transmission->Step(0.01f);
  EXPECT_EQ(copy.transmission->TargetGear(), 1);
  // A gear the box does not have is refused.
  Position(position).gearLevel = 12;
  Apply(copy, *position, NMCUpdatePosition);
  copy.transmission->Step(0.01f);
  EXPECT_EQ(copy.transmission->TargetGear(), 1);
  // Moving faster than 2 m/s, the brake lets go.
  copy.CarState().SetModelSpeed(Vector3(0.0f, 0.0f, 3.0f));
  // Back to a gear the box has, so the speed is what this update tests.
  Position(position).gearLevel = 1;
  Apply(copy, *position, NMCUpdatePosition);
  EXPECT_FALSE(copy.pilotBrake);
}

// A client keeps the owner's controls beside the owner's state of the same
// time; the server keeps no history to file them in.
TEST_F(CarMessagesTest, AClientFilesTheOwnersControlsAtTheReceivedStatesTime) {
  Car& owner = MakeCar("TestCar");
  owner.thrustWanted = 0.5f;
  owner.turnWanted = -0.25f;
  NetworkMessageRef position = Written(owner, NMCUpdatePosition);
  // The owner has not been stepped, so the times are written by hand to give the entry a known
  // place in the history.
  Position(position).simulationLength = 700;
  Position(position).time = 700;
  // The owner's box is in neutral, which would make the engine force zero whatever the thrust.
  Position(position).gearLevel = 1;
  Apply(owner, *position, NMCUpdatePosition);
  EXPECT_EQ(owner.GetRemoteStatesHistory(), nullptr) << "the server replays nothing";

  ClientNetwork client;
  Car& copy = MakeCar("TestCar");
  ASSERT_NE(copy.GetRemoteStatesHistory(), nullptr);
  // Guards the unchecked cast that follows.
  ASSERT_TRUE(copy.GetRemoteStatesHistory()->IsKindOf(RemoteStatesHistory::Kind::CarData));
  const auto& history = static_cast<const CarDataHistory&>(*copy.GetRemoteStatesHistory());
  Apply(copy, *position, NMCUpdatePosition);
  OwnerControls controls;
  ASSERT_TRUE(OwnerControlsAt(history, 700, controls));
  // Half thrust is half the force ceiling. The tolerances here and for the steering leave room for
  // rounding to a byte.
  EXPECT_NEAR(controls.engineForce, 0.5f * copy.DriveForceCeiling(), 0.01f * copy.DriveForceCeiling());
  EXPECT_EQ(controls.brakeForce, 0.0f) << "thrust wished: no brake";
  EXPECT_NEAR(controls.steering, -0.25f, 1.0f / 127.0f);

  // In reverse the owner pushes back.
  Position(position).gearLevel = ManualTransmission::kReverse;
  Position(position).simulationLength = 800;
  Position(position).time = 800;
  Apply(copy, *position, NMCUpdatePosition);
  ASSERT_TRUE(OwnerControlsAt(history, 800, controls));
  EXPECT_LT(controls.engineForce, 0.0f);

  // A state with no time starts the history afresh and files nothing.
  Position(position).time = NetworkMessageUpdatePositionVehicle::kNoTime;
  Position(position).simulationLength = 900;
  Apply(copy, *position, NMCUpdatePosition);
  EXPECT_EQ(history.CarDataCount(), 0u);
}

// Engine force is thrust times the ceiling, signed by the gear: 0.5 x 4000 = 2000, and -4000 at
// full thrust in reverse. The brake is all or nothing: 9000 without thrust, none with it, even in
// neutral. A NaN counts as zero, so a NaN thrust brakes fully and a NaN turn steers straight.
TEST(CarOwnerControls, AnUpdatesWishesStandForTheOwnersForcesAsTheGearDrives) {
  struct Case {
    const char* what;
    float thrust;
    float turn;
    int32_t gear;
    float engine;
    float brake;
    float steering;
  };
  // A ceiling of 4000 N, a full brake of 9000 N.
  const Case cases[] = {
      {"half thrust ahead", 0.5f, 0.3f, 1, 2000.0f, 0.0f, 0.3f},
      {"full thrust in reverse pushes back", 1.0f, 0.0f, -1, -4000.0f, 0.0f, 0.0f},
      {"neutral: no push", 1.0f, 0.0f, 0, 0.0f, 0.0f, 0.0f},
      {"no thrust: the full brake", 0.0f, -1.0f, 1, 0.0f, 9000.0f, -1.0f},
      {"no number: nothing wished", std::nanf(""), std::nanf(""), 1, 0.0f, 9000.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const OwnerControls controls = OwnerControlsOfUpdate(c.thrust, c.turn, c.gear, 4000.0f, 9000.0f);
    EXPECT_FLOAT_EQ(controls.engineForce, c.engine) << c.what;
    EXPECT_FLOAT_EQ(controls.brakeForce, c.brake) << c.what;
    EXPECT_FLOAT_EQ(controls.steering, c.steering) << c.what;
  }
}

TEST_F(CarMessagesTest, AReceivedPlateIsCutAndLosesItsControlCharacters) {
  ClientNetwork client;
  Car& car = MakeCar("TestCar");
  NetworkMessageRef update = CreateNetworkMessage(68);
  // 46 characters: AB, two control characters, CD and 40 digits.
  static_cast<NetworkMessageUpdateCar&>(*update).plateNumber = "AB\x01\nCD0123456789012345678901234567890123456789";
  Apply(car, *update, NMCUpdateGeneric);
  EXPECT_EQ(car.plateNumber.GetLength(), 32);
  // Each control character turns into one space instead of being removed, so the text behind it
  // keeps its place.
  EXPECT_EQ(std::string(car.plateNumber.CStr()).substr(0, 6), "AB  CD");
}

TEST_F(CarMessagesTest, ErrorsWeighThePlateTheControlsAndTheGear) {
  Car& car = MakeCar("TestCar");
  const NetworkMessageRef first = Written(car, NMCUpdateGeneric);
  NetworkMessageRef second = Written(car, NMCUpdateGeneric);
  // The error of two records of the same state, subtracted below so that only the plate's part is
  // compared.
  const float base = second->CalculateError(*first);
  static_cast<NetworkMessageUpdateCar&>(*second).plateNumber = "xxxxxxxx";
  // Both plates are set, so that they differ in nothing but case.
  static_cast<NetworkMessageUpdateCar&>(*const_cast<NetworkMessage*>(first.Get())).plateNumber = "XXXXXXXX";
  EXPECT_FLOAT_EQ(second->CalculateError(*first), base) << "the case does not count";
  static_cast<NetworkMessageUpdateCar&>(*second).plateNumber = "OTHER";
  EXPECT_FLOAT_EQ(second->CalculateError(*first) - base, 10.0f);

  const NetworkMessageRef sent = Written(car, NMCUpdatePosition);
  // Measured before the car changes, as the starting point for the difference below.
  const float against = car.CalculateKindError(*sent, NMCUpdatePosition);
  car.thrustWanted = 0.5f;
  car.turnWanted = -0.5f;
  car.transmission->Command(ManualTransmission::kShiftUp);
  car.transmission->Step(0.01f);
  // Thrust and turn each moved by 0.5 at a weight of 10, which gives 5 apiece; the shift from
  // neutral to first adds 100.
  EXPECT_NEAR(car.CalculateKindError(*sent, NMCUpdatePosition) - against, 5.0f + 5.0f + 100.0f, 1e-4f);
  const NetworkMessageRef later = Written(car, NMCUpdatePosition);
  // Comparing record with record must weigh the changes exactly as comparing the car with a record
  // does.
  EXPECT_NEAR(later->CalculateError(*sent) - sent->CalculateError(*sent), 5.0f + 5.0f + 100.0f, 1e-4f);
}

// Each level of the car weighs its own fields of the general update once,
// whether the record is the car's own or a base's (which a car's error
// measure is also asked against): a level left out or counted twice shows.
TEST_F(CarMessagesTest, TheGeneralErrorWeighsEveryLevelsFieldsOnce) {
  Car& car = MakeCar("TestCar");
  using Transport = NetworkMessageUpdateTransport;
  using Land = NetworkMessageUpdateCar;
  // Each case sets one of the two functions. A change to the transport record also works on the
  // car's record, which derives from it; the land fields need the second function.
  struct Case {
    const char* level;
    void (*change)(Transport&);  // null: a field only the land vehicle's record has
    void (*changeLand)(Land&);
    float weight;
  };
  const Case cases[] = {
      {"entity", [](Transport& m) { m.simulationIsDisabled = !m.simulationIsDisabled; }, nullptr,
       10.0f},
      {"AI entity", [](Transport& m) { m.pilotLight = !m.pilotLight; }, nullptr, 10.0f},
      {"crewed vehicle", [](Transport& m) { m.lock += 1; }, nullptr, 10000.0f},
      {"crewed vehicle's hiding", [](Transport& m) { m.driverHiddenWanted += 0.5f; }, nullptr,
       5.0f},
      {"land vehicle", nullptr, [](Land& m) { m.pilotBrake = !m.pilotBrake; }, 100.0f},
      {"car", nullptr, [](Land& m) { m.plateNumber = "OTHER"; }, 10.0f},
  };
  const NetworkMessageRef unchanged = Written(car, NMCUpdateGeneric);
  // Starting from exactly zero lets the cases below compare whole weights without subtracting a
  // base.
  ASSERT_EQ(car.CalculateKindError(*unchanged, NMCUpdateGeneric), 0.0f);
  Transport base;
  // The car fills a record that ends at the transport level, so its transfer has to leave out the
  // land vehicle's and the car's own fields.
  NetworkMessageContext sending(&base, nullptr, NMCUpdateGeneric,
                                NetworkTransferDirection::ObjectToRecord);
  ASSERT_LE(car.TransferMsg(sending), 1);
  ASSERT_EQ(car.CalculateKindError(base, NMCUpdateGeneric), 0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // A fresh record for each case keeps the changes from adding up.
    const NetworkMessageRef own = Written(car, NMCUpdateGeneric);
    auto& record = static_cast<Land&>(*own);
    if (c.change != nullptr) c.change(record);
    if (c.changeLand != nullptr) c.changeLand(record);
    // Compared exactly: a level counted twice would give 20 where 10 is due, and one left out
    // would give 0.
    EXPECT_EQ(car.CalculateKindError(record, NMCUpdateGeneric), c.weight);
    // The crewed vehicle's record alone, which a car is also weighed against.
    if (c.change == nullptr) continue;
    // The same change in the shorter record must weigh the same, although the upper levels find no
    // fields of theirs in it.
    Transport older;
    NetworkMessageContext again(&older, nullptr, NMCUpdateGeneric,
                                NetworkTransferDirection::ObjectToRecord);
    ASSERT_LE(car.TransferMsg(again), 1);
    c.change(older);
    EXPECT_EQ(car.CalculateKindError(older, NMCUpdateGeneric), c.weight);
  }
}

}  // namespace
