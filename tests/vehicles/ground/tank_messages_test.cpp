// The tank's updates: 65 is the land vehicle's generic update under its
// own number, 66 carries the wanted rpm and thrusts in one byte each; a
// server takes no controls, and the brake lets go only of a tank driven
// hard while it moves.

#include "vehicles/ground/tank_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "tests/vehicles/ground/tank_fixtures.h"
#include "vehicles/ground/car_messages.h"
#include "vehicles/transport/transport_messages.h"

namespace {

using ground_test::TankTest;

// Takes a tank's updates through the whole message path: TransferMsg fills a record from the tank,
// the registered format turns it into bytes and back, and TransferMsg in the other direction
// applies it to a second tank. The formats are registered once for the suite, because encoding
// looks them up by number. Which network is installed decides whether a receiver takes the
// controls, so the client network here is created in the middle of a test and takes effect from
// that line on.
class TankClientNetwork final : public ObjectNetwork {
 public:
  // The initializer list runs before the body, so previous_ holds the network found here and not
  // this one; the destructor can then put it back.
  TankClientNetwork() : previous_(&CurrentObjectNetwork()) { InstallObjectNetwork(this); }
  ~TankClientNetwork() override { InstallObjectNetwork(previous_); }
  bool IsServer() const override { return false; }
  void CreateLocalObject(NetworkObject&) override {}

 private:
  ObjectNetwork* previous_;
};

class TankMessagesTest : public TankTest {
 protected:
  TankMessagesTest() { UseTanks(" class TestTank : TankBase { scope = 2; model = \"data\\tank\"; };"); }
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterTransportMessageFormats();
    RegisterTankOrCarMessageFormats();
    RegisterTankMessageFormats();
  }

  // With type left at -1 the tank names its own record for the update class. A given type fills
  // another kind of record from the same tank, which is how 65 is compared with 64.
  static NetworkMessageRef Written(Tank& tank, int32_t updateClass, int32_t type = -1) {
    NetworkMessageRef message = CreateNetworkMessage(type >= 0 ? type : tank.GetNMType(updateClass));
    NetworkMessageContext sending(message.Get(), nullptr, updateClass, NetworkTransferDirection::ObjectToRecord);
    // EXPECT rather than ASSERT, as this function returns a value; a result above 1 fails the
    // test, but the record is still handed back.
    EXPECT_LE(tank.TransferMsg(sending), 1);
    return message;
  }
  static void Apply(Tank& tank, NetworkMessage& message, int32_t updateClass) {
    NetworkMessageContext receiving(&message, nullptr, updateClass, NetworkTransferDirection::RecordToObject);
    EXPECT_LE(tank.TransferMsg(receiving), 1);
  }
  static std::vector<uint8_t> Encoded(NetworkMessage& record, int32_t type) {
    NetworkMessageWriter writer;
    EXPECT_TRUE(EncodeMessage(writer, record, *GetRegisteredFormat(type)));
    // The bytes are copied out because the writer ends with this function.
    return std::vector<uint8_t>(writer.Data(), writer.Data() + writer.Size());
  }
  // Reads into a new record, so a value found in it can have come from the bytes alone. The type
  // must be registered, as its format is dereferenced unchecked.
  static NetworkMessageRef Decoded(const std::vector<uint8_t>& bytes, int32_t type) {
    NetworkMessageRef read = CreateNetworkMessage(type);
    NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(DecodeItems(*read, reader, *GetRegisteredFormat(type), type));
    return read;
  }
  // The cast is unchecked and holds for records of type 66. The reference points into the record,
  // so assigning through it changes what is applied next.
  static NetworkMessageUpdatePositionTank& Position(const NetworkMessageRef& message) {
    return static_cast<NetworkMessageUpdatePositionTank&>(*message);
  }
};

TEST_F(TankMessagesTest, TheGenericUpdateIsTheLandVehiclesAndThePositionAddsThreeBoundItems) {
  Tank& tank = MakeTank("TestTank");
  EXPECT_EQ(tank.GetNMType(NMCUpdateGeneric), 65);
  EXPECT_EQ(tank.GetNMType(NMCUpdatePosition), 66);
  const NetworkMessageFormat* const position = GetRegisteredFormat(66);
  const NetworkMessageFormat* const vehicle = GetRegisteredFormat(46);
  ASSERT_TRUE(position != nullptr && vehicle != nullptr);
  ASSERT_EQ(position->NItems(), vehicle->NItems() + 3);
  const char* const names[] = {"rpmWanted", "thrustLWanted", "thrustRWanted"};
  for (int i = 0; i < position->NItems(); ++i) {
    EXPECT_NE(position->Item(i).offset, NetworkMessageFormatItem::kUnbound) << position->Item(i).name.CStr();
  }
  // The three items come last and in this order, which lets the byte test find rpm, left and right
  // thrust at the end of the message.
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(position->Item(vehicle->NItems() + i).name.CStr(), names[i]);
  // The same tank state gives the same bytes as 65 and as 64.
  tank.pilotBrake = true;
  tank.LandState().oil = 2.5f;
  const NetworkMessageRef tankUpdate = Written(tank, NMCUpdateGeneric);
  const NetworkMessageRef landUpdate = Written(tank, NMCUpdateGeneric, 64);
  // Equal bytes show that the two numbers share one layout, not merely the same item names.
  EXPECT_EQ(Encoded(*tankUpdate, 65), Encoded(*landUpdate, 64));
}

TEST_F(TankMessagesTest, ThrustsAndRpmTravelInOneByteEach) {
  Tank& tank = MakeTank("TestTank");
  struct Case {
    float thrust;
    int byte;
  };
  // A byte is (thrust + 1) x 127: -1 gives 0, 0 gives 127 and 1 gives 254. All three convert back
  // exactly.
  for (const Case& c : {Case{-1.0f, 0}, Case{0.0f, 127}, Case{1.0f, 254}}) {
    tank.thrustLWanted = c.thrust;
    // The right track gets the opposite thrust, so left and right swapped on the way would show:
    // for 1 the bytes are 254 and 0.
    tank.thrustRWanted = -c.thrust;
    tank.rpmWanted = 1.0f;
    const NetworkMessageRef sent = Written(tank, NMCUpdatePosition);
    const std::vector<uint8_t> bytes = Encoded(*sent, 66);
    // The indices below count back from the end and would wrap around on a shorter message.
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes[bytes.size() - 2], c.byte) << c.thrust;
    EXPECT_EQ(bytes[bytes.size() - 1], 254 - c.byte) << c.thrust;
    EXPECT_EQ(bytes[bytes.size() - 3], 127) << "rpm 1 is byte 127";
    const NetworkMessageRef read = Decoded(bytes, 66);
    EXPECT_FLOAT_EQ(Position(read).thrustLWanted, c.thrust);
    EXPECT_FLOAT_EQ(Position(read).thrustRWanted, -c.thrust);
    // The byte 255 reads back a little beyond full thrust.
    std::vector<uint8_t> beyond = bytes;
    beyond[beyond.size() - 1] = 255;
    EXPECT_NEAR(Position(Decoded(beyond, 66)).thrustRWanted, 255.0f / 127.0f - 1.0f, 1e-6f);
  }
}

TEST_F(TankMessagesTest, OnlyAClientTakesTheControlsAndOnlyAHardDriveWhileMovingLetsTheBrakeGo) {
  Tank& server = MakeTank("TestTank");
  server.thrustLWanted = 0.6f;
  server.thrustRWanted = 0.4f;
  server.rpmWanted = 1.2f;
  const NetworkMessageRef position = Written(server, NMCUpdatePosition);
  Tank& otherServer = MakeTank("TestTank");
  Apply(otherServer, *position, NMCUpdatePosition);
  EXPECT_FLOAT_EQ(otherServer.thrustLWanted, 0.0f) << "a server drives from its drivers' input alone";

  // Installed until the end of the test: the tank above received the record under the fixture's
  // own network, the copy below receives it as a client.
  TankClientNetwork client;
  Tank& copy = MakeTank("TestTank");
  struct Case {
    float rpm;
    float thrustL;
    float thrustR;
    float speed;
    bool released;
  };
  // The first row lets go. The refusals then lower the rpm to 0.4 in spite of full thrust,
  // forwards and backwards, the right thrust to 0.1, or the speed to 1.5. The last row drives
  // backwards at -3 with thrusts of -0.5 and lets go again, so size counts and not sign.
  const Case cases[] = {
      {1.2f, 0.6f, 0.4f, 3.0f, true},   {0.4f, 1.0f, 1.0f, 3.0f, false}, {0.4f, -1.0f, -1.0f, -6.0f, false},
      {1.2f, 0.6f, 0.1f, 3.0f, false},  {1.2f, 0.6f, 0.4f, 1.5f, false}, {1.2f, -0.5f, -0.5f, -3.0f, true},
  };
  for (const Case& c : cases) {
    Position(position).rpmWanted = c.rpm;
    Position(position).thrustLWanted = c.thrustL;
    Position(position).thrustRWanted = c.thrustR;
    // Set again for every row; a row that released it would otherwise make the next one look
    // released too.
    copy.pilotBrake = true;
    copy.LandState().SetModelSpeed(Vector3(0.0f, 0.0f, c.speed));
    Apply(copy, *position, NMCUpdatePosition);
    EXPECT_FLOAT_EQ(copy.thrustLWanted, c.thrustL);
    EXPECT_FLOAT_EQ(copy.rpmWanted, c.rpm);
    EXPECT_EQ(copy.pilotBrake, !c.released) << c.rpm << " " << c.thrustR << " " << c.speed;
  }
  // What is no number or out of range is not taken as it is.
  Position(position).thrustLWanted = std::nanf("");
  Position(position).thrustRWanted = 3.0f;
  Apply(copy, *position, NMCUpdatePosition);
  // The left thrust of the last row, kept because the record holds no number; the right one's 3 is
  // cut to 1. Another last row would change this value.
  EXPECT_FLOAT_EQ(copy.thrustLWanted, -0.5f);
  EXPECT_FLOAT_EQ(copy.thrustRWanted, 1.0f);
}

TEST_F(TankMessagesTest, ThePositionErrorWeighsEachControlByTen) {
  Tank& tank = MakeTank("TestTank");
  const NetworkMessageRef first = Written(tank, NMCUpdatePosition);
  // The error against an unchanged tank, subtracted below so that the added controls alone are
  // measured.
  const float still = tank.CalculateKindError(*first, NMCUpdatePosition);
  tank.thrustLWanted = 0.5f;
  tank.rpmWanted += 0.25f;
  // 10 x 0.5 of thrust and 10 x 0.25 of rpm make 7.5.
  EXPECT_NEAR(tank.CalculateKindError(*first, NMCUpdatePosition) - still, 7.5f, 1e-4f);
  const NetworkMessageRef second = Written(tank, NMCUpdatePosition);
  const NetworkMessageRef same = Written(tank, NMCUpdatePosition);
  // The measure between two records must weigh the controls as the one against the tank does; two
  // records of one state give the part to subtract.
  EXPECT_NEAR(second->CalculateError(*first) - same->CalculateError(*second), 7.5f, 1e-4f);
}

}  // namespace
