// The two-wheeler's updates: 77 carries the plate and the rider's wishes
// (one byte each) behind the land vehicle's items, 78 is the vehicle's
// position; plates differing in case are the same plate, and a server
// never takes a client's wishes.

#include "vehicles/motorcycle/motorcycle_messages.h"

#include <gtest/gtest.h>

#include <vector>

#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "tests/vehicles/motorcycle/motorcycle_fixtures.h"
#include "vehicles/transport/transport_messages.h"

namespace {

using motorcycle_test::MotorcycleTest;

// The helpers form a round trip: a bike is transferred into a record, the record is encoded to
// bytes with the registered format of its type, and the bytes are decoded into a new record whose
// fields the tests compare with the bike's.
class MotorcycleMessagesTest : public MotorcycleTest {
 protected:
  // Runs once, before the first test of the suite. The helpers dereference the looked-up formats
  // without a check, so each type they encode or decode has to be registered here.
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterTransportMessageFormats();
    RegisterTankOrCarMessageFormats();
    RegisterMotorcycleMessageFormats();
  }
  static NetworkMessageRef Written(Motorcycle& bike, int32_t updateClass) {
    NetworkMessageRef message = CreateNetworkMessage(bike.GetNMType(updateClass));
    NetworkMessageContext sending(message.Get(), nullptr, updateClass, NetworkTransferDirection::ObjectToRecord);
    EXPECT_LE(bike.TransferMsg(sending), 1);
    return message;
  }
  static std::vector<uint8_t> Encoded(NetworkMessage& record, int32_t type) {
    NetworkMessageWriter writer;
    EXPECT_TRUE(EncodeMessage(writer, record, *GetRegisteredFormat(type)));
    return std::vector<uint8_t>(writer.Data(), writer.Data() + writer.Size());
  }
  static NetworkMessageRef Decoded(const std::vector<uint8_t>& bytes, int32_t type) {
    NetworkMessageRef read = CreateNetworkMessage(type);
    NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(DecodeItems(*read, reader, *GetRegisteredFormat(type), type));
    return read;
  }
  // The cast is unchecked, so the message must be of type 77; any other record would be read
  // through the wrong type.
  static NetworkMessageUpdateMotorcycle& Update(const NetworkMessageRef& message) {
    return static_cast<NetworkMessageUpdateMotorcycle&>(*message);
  }
};

TEST_F(MotorcycleMessagesTest, TheUpdateAddsThePlateAndTheWishesAndThePositionIsTheVehicles) {
  Motorcycle& bike = MakeBike();
  EXPECT_EQ(bike.GetNMType(NMCUpdateGeneric), 77);
  EXPECT_EQ(bike.GetNMType(NMCUpdatePosition), 78);
  const NetworkMessageFormat* const update = GetRegisteredFormat(77);
  const NetworkMessageFormat* const land = GetRegisteredFormat(64);
  const NetworkMessageFormat* const position = GetRegisteredFormat(78);
  const NetworkMessageFormat* const vehicle = GetRegisteredFormat(46);
  ASSERT_TRUE(update != nullptr && land != nullptr && position != nullptr && vehicle != nullptr);
  // Fatal on a mismatch, because the loop below indexes the three items that follow the inherited
  // ones.
  ASSERT_EQ(update->NItems(), land->NItems() + 3);
  const char* const names[] = {"plateNumber", "thrustWanted", "turnWanted"};
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(update->Item(land->NItems() + i).name.CStr(), names[i]);
  // Runs over the inherited items too: each one needs a field offset in the record.
  for (int i = 0; i < update->NItems(); ++i) {
    EXPECT_NE(update->Item(i).offset, NetworkMessageFormatItem::kUnbound) << update->Item(i).name.CStr();
  }
  EXPECT_EQ(position->NItems(), vehicle->NItems());
  // A fresh update holds the default plate.
  EXPECT_STREQ(Update(CreateNetworkMessage(77)).plateNumber.CStr(), "XXXXXXXX");
}

TEST_F(MotorcycleMessagesTest, WishesTravelInOneByteEach) {
  Motorcycle& bike = MakeBike();
  struct Case {
    float wish;
    int byte;
  };
  // The byte is (wish + 1) * 127, so a wish of 0 gives 127 and a wish of 1 gives 254. The turn
  // gets the opposite wish, so at -1 and 1 swapped fields would show.
  for (const Case& c : {Case{-1.0f, 0}, Case{0.0f, 127}, Case{1.0f, 254}}) {
    bike.thrustWanted = c.wish;
    bike.turnWanted = -c.wish;
    const std::vector<uint8_t> bytes = Encoded(*Written(bike, NMCUpdateGeneric), 77);
    // The size is unsigned: with fewer than two bytes the index below would wrap around.
    ASSERT_GE(bytes.size(), 2u);
    // Thrust and turn are the format's last two items, one byte each, so they are found from the
    // end whatever the length of the plate.
    EXPECT_EQ(bytes[bytes.size() - 2], c.byte) << c.wish;
    EXPECT_EQ(bytes[bytes.size() - 1], 254 - c.byte) << c.wish;
    const NetworkMessageRef read = Decoded(bytes, 77);
    // Exact equality holds because the three wishes fall on whole byte steps; one between steps of
    // 1/127 would come back rounded.
    EXPECT_FLOAT_EQ(Update(read).thrustWanted, c.wish);
    EXPECT_FLOAT_EQ(Update(read).turnWanted, -c.wish);
  }
}

TEST_F(MotorcycleMessagesTest, PlatesDifferingInCaseAreOnePlate) {
  Motorcycle& bike = MakeBike();
  bike.SetPlateText(RString("AB-123"));
  // Taken before the loop, so this record keeps AB-123 while the bike's plate changes.
  const NetworkMessageRef sent = Written(bike, NMCUpdateGeneric);
  struct Case {
    const char* plate;
    float error;
  };
  for (const Case& c : {Case{"AB-123", 0.0f}, Case{"ab-123", 0.0f}, Case{"AB-124", 10.0f}}) {
    bike.SetPlateText(RString(c.plate));
    // The qualified call bypasses the override and gives the land vehicle's share alone; the
    // difference left is what the motorcycle adds, 10 for another plate.
    EXPECT_FLOAT_EQ(bike.CalculateKindError(*sent, NMCUpdateGeneric) -
                        static_cast<const TankOrCar&>(bike).TankOrCar::CalculateKindError(*sent, NMCUpdateGeneric),
                    c.error)
        << c.plate;
    // The same comparison between two records, instead of between the bike and a record.
    const NetworkMessageRef now = Written(bike, NMCUpdateGeneric);
    EXPECT_FLOAT_EQ(Update(now).CalculateError(*sent) - Update(now).NetworkMessageUpdateTankOrCar::CalculateError(*sent),
                    c.error)
        << c.plate;
  }
}

TEST_F(MotorcycleMessagesTest, AServerTakesNoClientsWishes) {
  Motorcycle& sender = MakeBike();
  // Both wishes differ from the receiver's zeros, so taking over either one would be seen.
  sender.thrustWanted = 0.8f;
  sender.turnWanted = -0.5f;
  const NetworkMessageRef sent = Written(sender, NMCUpdateGeneric);
  Motorcycle& server = MakeBike();
  // The record is handed over directly, without encoding, so byte rounding plays no part in the
  // result.
  NetworkMessageContext receiving(sent.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
  EXPECT_LE(server.TransferMsg(receiving), 1);
  EXPECT_FLOAT_EQ(server.thrustWanted, 0.0f);
  EXPECT_FLOAT_EQ(server.turnWanted, 0.0f);
}

}  // namespace
