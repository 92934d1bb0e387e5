// The boat's updates: the five items behind the land vehicle's, their
// defaults in a fresh record, the wanted thrusts in one byte each, the
// error of a sinking wreck, and the receiver's limits.

#include "vehicles/water/ship_messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "tests/vehicles/water/ship_fixtures.h"
#include "vehicles/transport/transport_messages.h"

namespace {

using water_test::ShipTest;

// Takes a boat's state through the stages of an update: Written fills a record from a boat,
// OverTheWire encodes and decodes it, and Apply puts it into another boat. Tests can edit the
// record between stages.
class ShipMessagesTest : public ShipTest {
 protected:
  ShipMessagesTest() { UseBoats(); }
  // Runs once, before the first test's fixture is built. The boat's formats come last because its
  // update holds the land vehicle's items with its own behind them.
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterTransportMessageFormats();
    RegisterTankOrCarMessageFormats();
    RegisterShipMessageFormats();
  }
  static NetworkMessageRef Written(ShipWithAI& boat, int32_t updateClass) {
    NetworkMessageRef message = CreateNetworkMessage(boat.GetNMType(updateClass));
    NetworkMessageContext sending(message.Get(), nullptr, updateClass, NetworkTransferDirection::ObjectToRecord);
    EXPECT_LE(boat.TransferMsg(sending), 1);
    return message;
  }
  static void Apply(ShipWithAI& boat, NetworkMessage& message, int32_t updateClass) {
    NetworkMessageContext receiving(&message, nullptr, updateClass, NetworkTransferDirection::RecordToObject);
    EXPECT_LE(boat.TransferMsg(receiving), 1);
  }
  // The result has the precision of the wire and not of the sender. `type` has to be the record's
  // own, since it picks the format for both directions; the reader works on the writer's bytes, so
  // both stay in this scope.
  static NetworkMessageRef OverTheWire(NetworkMessage& record, int32_t type) {
    NetworkMessageWriter writer;
    EXPECT_TRUE(EncodeMessage(writer, record, *GetRegisteredFormat(type)));
    NetworkMessageRef read = CreateNetworkMessage(type);
    NetworkMessageReader reader(writer.Data(), static_cast<int>(writer.Size()));
    EXPECT_TRUE(DecodeItems(*read, reader, *GetRegisteredFormat(type), type));
    return read;
  }
  // An unchecked cast: the message has to be a boat's generic update, type 75. A position record
  // (76) passed here would be undefined behaviour.
  static NetworkMessageUpdateShip& Update(const NetworkMessageRef& message) {
    return static_cast<NetworkMessageUpdateShip&>(*message);
  }
};

TEST_F(ShipMessagesTest, TheUpdateAppendsFiveBoundItemsAndAFreshOneDecodesToTheDefaults) {
  ShipWithAI& boat = MakeBoat();
  EXPECT_EQ(boat.GetNMType(NMCUpdateGeneric), 75);
  EXPECT_EQ(boat.GetNMType(NMCUpdatePosition), 76);
  const NetworkMessageFormat* const format = GetRegisteredFormat(75);
  const NetworkMessageFormat* const base = GetRegisteredFormat(64);
  ASSERT_TRUE(format != nullptr && base != nullptr);
  const std::vector<std::string> items = {"thrustLWanted", "thrustRWanted", "stopPosition", "stopState", "sink"};
  ASSERT_EQ(format->NItems(), base->NItems() + static_cast<int>(items.size()));
  for (int i = 0; i < format->NItems(); ++i) {
    // An item left unbound has no place in the record, so its value could not reach the boat.
    EXPECT_NE(format->Item(i).offset, NetworkMessageFormatItem::kUnbound) << format->Item(i).name.CStr();
  }
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_STREQ(format->Item(base->NItems() + static_cast<int>(i)).name.CStr(), items[i].c_str());
  }
  const NetworkMessageFormat* const position = GetRegisteredFormat(76);
  const NetworkMessageFormat* const vehiclePosition = GetRegisteredFormat(46);
  ASSERT_TRUE(position != nullptr && vehiclePosition != nullptr);
  EXPECT_EQ(position->NItems(), vehiclePosition->NItems());

  const NetworkMessageRef fresh = CreateNetworkMessage(75);
  // No boat fills this record, so what comes back are the defaults. Zero thrust survives the byte
  // exactly: (0 + 1) * 127 = 127, and 127 / 127 - 1 = 0.
  const NetworkMessageRef read = OverTheWire(*fresh, 75);
  EXPECT_EQ(Update(read).thrustLWanted, 0.0f);
  EXPECT_EQ(Update(read).thrustRWanted, 0.0f);
  EXPECT_EQ(Update(read).stopPosition, Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(Update(read).stopState, ShipWithAI::kStopNone);
  EXPECT_EQ(Update(read).sink, 0.0f);
}

TEST_F(ShipMessagesTest, TheWantedThrustsTravelInOneByteAndTheRestAsThemselves) {
  ShipWithAI& sender = MakeBoat();
  ShipWithAI& receiver = MakeBoat();
  sender.thrustLWanted = -0.5f;
  sender.thrustRWanted = 0.2f;
  sender.stopPosition = Vector3(1.0f, 2.0f, 3.0f);
  sender.stopState = ShipWithAI::kStopStop;
  sender.sink = 1.25f;
  const NetworkMessageRef read = OverTheWire(*Written(sender, NMCUpdateGeneric), 75);
  // 0.2 is the byte 152: 152 / 127 - 1.
  EXPECT_NEAR(Update(read).thrustRWanted, 152.0f / 127.0f - 1.0f, 1e-6f);
  // -0.5 falls between two bytes, 63.5: 63 reads back as -0.504 and 64 as -0.496, and the
  // tolerance of one byte step takes either.
  EXPECT_NEAR(Update(read).thrustLWanted, -0.5f, 1.0f / 127.0f);
  Apply(receiver, *read, NMCUpdateGeneric);
  EXPECT_NEAR(receiver.thrustRWanted, 0.19685f, 1e-5f);
  EXPECT_EQ(receiver.stopPosition, Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(receiver.stopState, ShipWithAI::kStopStop);
  EXPECT_EQ(receiver.sink, 1.25f);

  // A received record outside what a boat holds is kept within it.
  Update(read).thrustLWanted = 5.0f;
  // The record is edited after decoding, as a byte cannot carry a thrust of 5. The thrust is cut
  // to its limit, while an unknown state and a NaN sink are dropped, so the receiver keeps
  // kStopStop and 1.25 from the first Apply.
  Update(read).stopState = 9;
  Update(read).sink = std::nanf("");
  Apply(receiver, *read, NMCUpdateGeneric);
  EXPECT_EQ(receiver.thrustLWanted, 1.0f);
  EXPECT_EQ(receiver.stopState, ShipWithAI::kStopStop);
  EXPECT_EQ(receiver.sink, 1.25f);
}

TEST_F(ShipMessagesTest, OnlySinkingAddsToTheUpdatesError) {
  ShipWithAI& boat = MakeBoat();
  const NetworkMessageRef before = Written(boat, NMCUpdateGeneric);
  const NetworkMessageRef after = Written(boat, NMCUpdateGeneric);
  // Both records come from the same unchanged boat, so this is the error without any of the edits
  // below, and the later checks compare against it instead of assuming 0.
  const float baseError = Update(after).CalculateError(*before);
  Update(after).thrustLWanted = 1.0f;
  Update(after).stopPosition = Vector3(100.0f, 0.0f, 0.0f);
  Update(after).stopState = ShipWithAI::kStopMove;
  EXPECT_FLOAT_EQ(Update(after).CalculateError(*before), baseError);
  // Changed last, after the other fields have been shown to add nothing. Half a metre of sinking
  // adds 5, enough to tell it from the base error.
  Update(after).sink = 0.5f;
  EXPECT_FLOAT_EQ(Update(after).CalculateError(*before), baseError + 5.0f);
}

}  // namespace
