/*
 * Checks a transmitter item and the state it carries: power, channel, range, receiving and a mark
 * that says the state changed. User actions and SwitchOn act on the item and reach that state, and
 * a network update carries it from one item to another. A fake listener counts how often the
 * player's chat channel is checked again. The channel index is stored as it is and wrapped only
 * when it is turned into a frequency, so both are tested.
 */
#include "game/inventory/item_transmitter.h"

#include <gtest/gtest.h>

#include <string>

#include "entities/device_listener.h"
#include "entities/entity_user_actions.h"
#include "network/messages/network_transfer.h"
#include "tests/entities/type_model_fixtures.h"

namespace item_transmitter_test {

// Walkie gives no range and gets the default one, while ShortWalkie sets its own.
constexpr const char* kTransmitterConfig = R"(
class CfgVehicles {
  class Walkie { scope = 2; simulation = "itemtransmitter"; model = ""; autoQuickbar = 0; };
  class ShortWalkie : Walkie { range = 300; };
};)";

class ItemTransmitterTest : public entities_test::TypeModelTest {
 protected:
  ItemTransmitterTest() {
    RegisterItemTransmitterTypes();
    UseConfig(kTransmitterConfig);
  }
  ~ItemTransmitterTest() override { VehicleTypeClasses().Register("itemtransmitter", nullptr); }
  Ref<ItemTransmitter> Make(const char* className = "Walkie") {
    return Ref<ItemTransmitter>(new ItemTransmitter(dynamic_cast<ItemTransmitterType*>(BoundType(className))));
  }
  static std::string Shown(ItemTransmitter& transmitter, int32_t type) {
    AutoArray<RString> texts;
    EXPECT_TRUE(transmitter.GetActionTexts(texts, ActionBasic(type, &transmitter), nullptr));
    // Copied into a std::string, since the array of texts ends with the function.
    return texts.Size() > 0 ? texts[0].CStr() : "";
  }
};

TEST_F(ItemTransmitterTest, AWornTransmitterStartsOffOnTheFirstChannelWithItsTypesRange) {
  const Ref<ItemTransmitter> walkie = Make();
  EXPECT_TRUE(walkie->IsKindOf(NetworkObjectKind::Clothing));
  EXPECT_TRUE(walkie->IsKindOf(NetworkObjectKind::ItemTransmitter));
  EXPECT_FALSE(walkie->State().IsOn());
  EXPECT_EQ(walkie->State().Channel(), 0);
  EXPECT_EQ(walkie->State().Range(), TransmitterState::kDefaultRange);
  EXPECT_EQ(Make("ShortWalkie")->State().Range(), 300.0f);
}

TEST_F(ItemTransmitterTest, TheTuningActionsNameTheWrappedFrequencyOfTheNeighbourChannel) {
  struct Case {
    int32_t channel;
    int32_t action;
    const char* shown;
  };
  // The text is a frequency and not a channel number. Previous from channel 0 asks for -1 and next
  // from 8 asks for 9; both lie outside the table and are wrapped into it, giving 102.5 and 89.5.
  // Switching on shows the current channel's 87.8.
  const Case cases[] = {
      {0, action_type::kTransmitterPrevChannel, "102.5"},  // channel -1
      {8, action_type::kTransmitterNextChannel, "89.5"},   // channel 9
      {0, action_type::kTransmitterOn, "87.8"},
  };
  for (const Case& c : cases) {
    const Ref<ItemTransmitter> walkie = Make();
    walkie->State().SetChannel(c.channel);
    EXPECT_EQ(Shown(*walkie, c.action), c.shown) << c.channel << " " << c.action;
  }
  const Ref<ItemTransmitter> walkie = Make();
  walkie->PerformAction(ActionBasic(action_type::kTransmitterPrevChannel, walkie.Get()), nullptr);
  // Code that reads the channel must therefore expect a negative index; the frequency is the
  // wrapped value.
  EXPECT_EQ(walkie->State().Channel(), -1) << "the index is not wrapped";
  EXPECT_FLOAT_EQ(walkie->State().Frequency(), 102.5f);
}

class ChatChannelListener final : public DeviceListener {
 public:
  // Only counts the calls, so a test can see which actions lead to one.
  void RevalidateChatChannel() override { ++revalidations; }
  int revalidations = 0;
};

TEST_F(ItemTransmitterTest, DroppingTheTransmitterRevalidatesThePlayersChatChannelFirst) {
  ChatChannelListener listener;
  DeviceListener* const previous = InstallDeviceListener(&listener);
  const Ref<ItemTransmitter> walkie = Make();
  walkie->PerformAction(ActionBasic(action_type::kTransmitterNextChannel, walkie.Get()), nullptr);
  walkie->PerformAction(ActionBasic(action_type::kTransmitterOn, walkie.Get()), nullptr);
  // Neither tuning nor switching on touches the chat channel, so the single call counted below
  // comes from the drop.
  EXPECT_EQ(listener.revalidations, 0);
  walkie->PerformAction(ActionBasic(action_type::kDropItem, walkie.Get()), nullptr);
  EXPECT_EQ(listener.revalidations, 1);
  EXPECT_TRUE(walkie->State().IsOn()) << "the drop itself is the entity's usual action";
  // The listener is a local object, so the former one is put back before it goes out of scope.
  InstallDeviceListener(previous);
}

TEST_F(ItemTransmitterTest, SwitchingMarksTheStateChangedOnlyWhenItFlips) {
  const Ref<ItemTransmitter> walkie = Make();
  walkie->SwitchOn(true);
  EXPECT_TRUE(walkie->State().IsOn());
  EXPECT_TRUE(walkie->State().Changed());
  // Clears the mark left by the first switch; otherwise the second check could not tell a new mark
  // from the old one.
  walkie->State().ClearChanged();
  walkie->SwitchOn(true);
  EXPECT_FALSE(walkie->State().Changed());
}

TEST_F(ItemTransmitterTest, ATransmitterStaysOnInACargoThoughItsTypeTurnsItemsOff) {
  const Ref<ItemTransmitter> walkie = Make();
  walkie->SwitchOn(true);
  walkie->OnEnteredCargo(nullptr);
  // The power is asked for twice, at the item and in its transmitter state, because the two must
  // still agree after entering the cargo.
  EXPECT_TRUE(walkie->IsOn());
  EXPECT_TRUE(walkie->State().IsOn());
}

TEST_F(ItemTransmitterTest, EveryReceivedUpdateMarksTheStateChanged) {
  const Ref<ItemTransmitter> sender = Make();
  // Channel 3 with receiving off differs from what a new transmitter has, so values that arrive
  // cannot be mistaken for defaults.
  sender->State().SetChannel(3);
  sender->State().EnableReceive(false);
  const Ref<NetworkMessage> record(NetworkMessageUpdateItemTransmitter::Create());
  NetworkMessageContext sending(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
  ASSERT_LE(sender->TransferMsg(sending), 1);
  // The sender compared with its own record has nothing left to send, so its error is zero.
  EXPECT_EQ(sender->CalculateKindError(*record, NMCUpdateGeneric), 0.0f);

  // The second round gives the receiver the same values beforehand. The update must set the mark
  // even then, so the mark means that an update came in and not that a value is new.
  for (const bool same : {false, true}) {
    const Ref<ItemTransmitter> receiver = Make();
    if (same) {
      receiver->State().SetChannel(3);
      receiver->State().EnableReceive(false);
    }
    // Removes a mark the preparation may have set, so that only the update can set it.
    receiver->State().ClearChanged();
    NetworkMessageContext receiving(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
    ASSERT_LE(receiver->TransferMsg(receiving), 1);
    EXPECT_TRUE(receiver->State().Changed()) << (same ? "nothing differed" : "the channel differed");
    EXPECT_EQ(receiver->State().Channel(), 3);
    EXPECT_FLOAT_EQ(receiver->State().Frequency(), 91.9f);
    EXPECT_FALSE(receiver->State().ReceiveEnabled());
  }
  const Ref<ItemTransmitter> other = Make();
  // The new transmitter is still on channel 0 while the record says 3, and such a difference
  // weighs at least 10000.
  EXPECT_GE(other->CalculateKindError(*record, NMCUpdateGeneric), 10000.0f);
}

}  // namespace item_transmitter_test
