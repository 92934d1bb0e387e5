// The land vehicle's generic update: the server writes its brake, drowning,
// alternator, fluids and charge behind the crewed vehicle's items, a
// client's copy takes them over, and the error measures weigh them.

#include "vehicles/ground/tank_or_car_messages.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "entities/entity_messages.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "tests/vehicles/ground/tank_or_car_fixtures.h"
#include "vehicles/ground/tank_or_car.h"

namespace {

using ground_test::TankOrCarTest;

// Plays both ends of the land vehicle's generic update in one process: one vehicle writes a
// record, a second one of the same class takes it over, and no bytes are encoded between them.
// Tests alter the record in the middle to see what a receiver refuses and what a difference costs
// in the error measures. The network has to be installed before the vehicles are made and outlives
// them, so it is the first local of the tests that use it.
class ServerNetwork final : public ObjectNetwork {
 public:
  ServerNetwork() { InstallObjectNetwork(this); }
  // Leaves no network installed instead of bringing back an earlier one, so two of these must not
  // be nested.
  ~ServerNetwork() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

class TankOrCarMessagesTest : public TankOrCarTest {
 protected:
  TankOrCarMessagesTest() { UseLandVehicles(" class Jeep : TankOrCarBase { scope = 2; };"); }
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterTransportMessageFormats();
    RegisterTankOrCarMessageFormats();
  }

  // The type chooses the record while the update class stays generic; passing the crewed vehicle's
  // type gives a record without the land fields.
  static NetworkMessageRef Written(TankOrCar& vehicle,
                                   int32_t type = NetworkMessageUpdateTankOrCar::kType) {
    NetworkMessageRef message = CreateNetworkMessage(type);
    NetworkMessageContext sending(message.Get(), nullptr, NMCUpdateGeneric,
                                  NetworkTransferDirection::ObjectToRecord);
    EXPECT_LE(vehicle.TransferMsg(sending), 1);
    return message;
  }
  // The update class is given apart from the record, so a test can offer a generic record under
  // another class.
  static void Apply(TankOrCar& vehicle, NetworkMessage& message,
                    int32_t updateClass = NMCUpdateGeneric) {
    NetworkMessageContext receiving(&message, nullptr, updateClass,
                                    NetworkTransferDirection::RecordToObject);
    EXPECT_LE(vehicle.TransferMsg(receiving), 1);
  }
  // An unchecked cast, right for records of the land type alone. It gives access to the record
  // itself, so a test can change a field before applying it.
  static NetworkMessageUpdateTankOrCar& Record(const NetworkMessageRef& message) {
    return static_cast<NetworkMessageUpdateTankOrCar&>(*message);
  }
};

TEST_F(TankOrCarMessagesTest, TheFormatAppendsTheEightItemsToTheCrewedVehiclesEachBound) {
  const Ref<TankOrCar> jeep = MakeLand("Jeep");
  ASSERT_TRUE(jeep);
  EXPECT_EQ(jeep->GetNMType(NMCUpdateGeneric), 64);
  EXPECT_EQ(jeep->GetNMType(NMCUpdateDamage), 83) << "the entity's for the other classes";
  const NetworkMessageFormat* const format = GetRegisteredFormat(64);
  const NetworkMessageFormat* const base = GetRegisteredFormat(60);
  ASSERT_TRUE(format != nullptr && base != nullptr);
  const std::vector<std::string> expected = {
      "pilotBrake", "waterDrown", "alternatorOn",  "brakeFluid",
      "oil",        "coolant",    "electricPower", "electricCapacity"};
  // Stops the test on a mismatch, since the loops below index both formats by these counts.
  ASSERT_EQ(format->NItems(), base->NItems() + static_cast<int>(expected.size()));
  for (int i = 0; i < base->NItems(); ++i) {
    EXPECT_EQ(format->Item(i).name, base->Item(i).name);
    EXPECT_NE(format->Item(i).offset, NetworkMessageFormatItem::kUnbound)
        << format->Item(i).name.CStr();
  }
  // The land items start right behind the inherited ones, so item i of the list stands at
  // base->NItems() + i. The order is checked as well as the names.
  for (size_t i = 0; i < expected.size(); ++i) {
    const NetworkMessageFormatItem& item = format->Item(base->NItems() + static_cast<int>(i));
    EXPECT_STREQ(item.name.CStr(), expected[i].c_str());
    EXPECT_NE(item.offset, NetworkMessageFormatItem::kUnbound) << expected[i];
  }
}

TEST_F(TankOrCarMessagesTest, AClientsCopyTakesOverTheBrakeFluidsAndChargeTheServerWrote) {
  ServerNetwork network;
  const Ref<TankOrCar> server = MakeLand("Jeep");
  const Ref<TankOrCar> client = MakeLand("Jeep");
  ASSERT_TRUE(server && client);
  server->pilotBrake = true;
  server->AddOil(3.0f);
  server->AddCoolant(2.0f);
  // Taken from a full charge of 1, which leaves the 0.75 expected of the client below.
  server->ConsumePower(0.25f);
  const NetworkMessageRef message = Written(*server);
  // Checked in the record before it is applied, which tells a fault in writing from one in
  // reading.
  EXPECT_TRUE(Record(message).pilotBrake);
  EXPECT_FLOAT_EQ(Record(message).oil, 3.0f);
  Apply(*client, *message);
  EXPECT_TRUE(client->pilotBrake);
  EXPECT_FLOAT_EQ(client->GetOil(), 3.0f);
  EXPECT_FLOAT_EQ(client->GetCoolant(), 2.0f);
  EXPECT_FLOAT_EQ(client->GetElectricPower(), 0.75f);
  EXPECT_FLOAT_EQ(client->GetElectricCapacity(), 1.0f);
  // Once the client has taken everything over, the land vehicle's own terms must add nothing, so
  // its error equals that of its base exactly.
  EXPECT_EQ(client->CalculateKindError(*message, NMCUpdateGeneric),
            client->Transport::CalculateKindError(*message, NMCUpdateGeneric));

  // No number keeps the receiver's own.
  Record(message).oil = std::numeric_limits<float>::quiet_NaN();
  Apply(*client, *message);
  EXPECT_FLOAT_EQ(client->GetOil(), 3.0f);
}

TEST_F(TankOrCarMessagesTest, AnotherClassOrAPlainVehicleRecordNeverTouchesTheLandFields) {
  ServerNetwork network;
  const Ref<TankOrCar> server = MakeLand("Jeep");
  const Ref<TankOrCar> client = MakeLand("Jeep");
  ASSERT_TRUE(server && client);
  server->pilotBrake = true;
  server->AddOil(3.0f);
  const NetworkMessageRef message = Written(*server);
  // An amount of its own, neither the server's 3 nor an empty tank, so both an overwrite and a
  // reset would be noticed.
  client->AddOil(1.0f);
  // The record is a land one, but under the position class it must not be read as a generic
  // update.
  Apply(*client, *message, NMCUpdatePosition);
  EXPECT_FALSE(client->pilotBrake);
  EXPECT_FLOAT_EQ(client->GetOil(), 1.0f);
  // This record belongs to the base and has no land fields; treating it as a land record would
  // read beyond it.
  const NetworkMessageRef plain = Written(*server, NetworkMessageUpdateTransport::kType);
  Apply(*client, *plain);
  EXPECT_FALSE(client->pilotBrake);
  EXPECT_FLOAT_EQ(client->GetOil(), 1.0f);
}

TEST_F(TankOrCarMessagesTest, ErrorsWeighFlagsFluidsAndCapacity) {
  ServerNetwork network;
  const Ref<TankOrCar> jeep = MakeLand("Jeep");
  ASSERT_TRUE(jeep);
  const NetworkMessageRef first = Written(*jeep);
  const NetworkMessageRef second = Written(*jeep);
  // Two records of the same state give the part of the error that the changes below do not cause.
  const float base = second->CalculateError(*first);
  Record(second).electricCapacity += 0.5f;
  // Capacity weighs 10: 10 x 0.5 is 5.
  EXPECT_FLOAT_EQ(second->CalculateError(*first) - base, 5.0f);
  Record(second).alternatorOn = true;
  Record(second).oil += 2.0f;
  // On top of the capacity's 5, a differing alternator flag costs 100 and 2 of oil cost 0.1 x 2.
  EXPECT_FLOAT_EQ(second->CalculateError(*first) - base, 5.0f + 100.0f + 0.2f);

  // Against the vehicle the alternator weighs 10.
  const float against = jeep->CalculateKindError(*first, NMCUpdateGeneric);
  Record(first).alternatorOn = true;
  Record(first).pilotBrake = true;
  Record(first).electricCapacity += 0.5f;
  // 10 for the alternator, 100 for the brake and 10 x 0.5 for the capacity. The alternator thus
  // costs a tenth of what it does between two records.
  EXPECT_FLOAT_EQ(jeep->CalculateKindError(*first, NMCUpdateGeneric) - against,
                  10.0f + 100.0f + 5.0f);
}

}  // namespace
