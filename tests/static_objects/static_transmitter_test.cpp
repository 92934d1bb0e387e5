/*
 * Checks a radio transmitter built from a config class: its starting state, the actions that
 * change it, and how that state is compared and exchanged over the network. Local actions change
 * the state at once, while the same actions asked for by a client are refused and counted. Updates
 * arrive either directly through ApplyClientUpdate or inside a network record through TransferMsg,
 * and in both cases the sender's right to the object decides whether they are taken. The type bank
 * must hold the test's config before an object is made, and the message tests also need their
 * formats registered.
 */
#include "static_objects/static_transmitter.h"

#include <string>

#include <gtest/gtest.h>

#include "entities/entity_messages.h"
#include "entities/type_creation.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "static_objects/static_object_creation.h"
#include "tests/entities/type_model_fixtures.h"

namespace static_transmitter_test {
namespace {

// Mast leaves out range and so shows the default, while ShortMast overrides it with 300.
const char* const kConfig =
    "class CfgVehicles {"
    " class Mast { scope = 2; simulation = \"statictransmitter\"; model = \"\"; };"
    " class ShortMast { scope = 2; simulation = \"statictransmitter\"; model = \"\"; range = 300; }; };";

class StaticTransmitterTest : public entities_test::TypeModelTest {
 protected:
  // The bank is shared by the process, so it is cleared of old types before it gets this test's
  // config. UseConfig comes before CacheConfigClasses because the classes to be indexed have to be
  // there by then.
  StaticTransmitterTest() {
    InstallStaticObjectCreation();
    UseConfig(kConfig);
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(&config_);
    GVehicleTypeBank().CacheConfigClasses();
  }
  // Objects go before their types, and the bank drops its pointer to config_ before the fixture
  // that owns config_ is destroyed.
  ~StaticTransmitterTest() override {
    made_.clear();
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(nullptr);
  }
  // The reference stays valid across further calls, because made_ stores Refs and its growth moves
  // those, not the objects.
  StaticTransmitter& Make(const char* className = "Mast") {
    made_.push_back(Ref<Object>(NewVehicle(className, "", false, &GVehicleTypeBank())));
    auto* const transmitter = dynamic_cast<StaticTransmitter*>(made_.back().Get());
    EXPECT_NE(transmitter, nullptr);
    return *transmitter;
  }
  std::vector<Ref<Object>> made_;
};

TEST_F(StaticTransmitterTest, ItStartsOffOnTheFirstChannelWithTheTypesRange) {
  StaticTransmitter& mast = Make();
  EXPECT_FALSE(mast.State().IsOn());
  EXPECT_EQ(mast.State().Channel(), 0);
  EXPECT_FLOAT_EQ(mast.State().Frequency(), 87.8f);
  EXPECT_TRUE(mast.State().BroadcastEnabled());
  EXPECT_TRUE(mast.State().ReceiveEnabled());
  EXPECT_EQ(mast.State().Range(), TransmitterState::kDefaultRange);
  EXPECT_EQ(Make("ShortMast").State().Range(), 300.0f);
}

// The channel index is not wrapped, only the frequency.
TEST_F(StaticTransmitterTest, TheChannelsWrapInTheirFrequencyOnly) {
  StaticTransmitter& mast = Make();
  std::string text;
  // ActionText tells the frequency the action would lead to without switching: the eight steps
  // below end at channel 8, not 9.
  ASSERT_TRUE(mast.ActionText(kActionTransmitterNextChannel, text));
  EXPECT_EQ(text, "89.5");
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(mast.PerformTransmitterAction(kActionTransmitterNextChannel));
  EXPECT_EQ(mast.State().Channel(), 8);
  // Index 8 sounds like index 0, so the frequency repeats after eight channels while the index
  // keeps counting.
  EXPECT_FLOAT_EQ(mast.State().Frequency(), 87.8f);

  StaticTransmitter& back = Make();
  text.clear();
  ASSERT_TRUE(back.ActionText(kActionTransmitterPrevChannel, text));
  EXPECT_EQ(text, "102.5");
  back.PerformTransmitterAction(kActionTransmitterPrevChannel);
  // Stepping down from 0 gives a negative index. A plain C++ remainder of -1 stays negative, so
  // the frequency lookup has to wrap below zero too, here to 102.5.
  EXPECT_EQ(back.State().Channel(), -1);
  EXPECT_FLOAT_EQ(back.State().Frequency(), 102.5f);
  EXPECT_TRUE(back.State().Changed());

  back.PerformTransmitterAction(kActionTransmitterOn);
  EXPECT_TRUE(back.State().IsOn());
  text.clear();
  // An action number the transmitter does not handle gives false from both calls.
  EXPECT_FALSE(back.ActionText(12, text));
  EXPECT_FALSE(back.PerformTransmitterAction(12));
}

// A message differing in two items weighs 20000 against another message;
// the object's own error grows by 10000 once.
TEST_F(StaticTransmitterTest, TheUpdateWeighsEachItemAgainstAMessageButTheObjectOnce) {
  StaticTransmitter& mast = Make();
  // Works on a copy of the current state, so changing two items here leaves the mast alone until
  // ApplyUpdate.
  StaticTransmitterUpdate differing = mast.Update();
  differing.isOn = true;
  differing.chanIx = 3;
  EXPECT_EQ(differing.ErrorAgainst(mast.Update()), 20000.0f);
  EXPECT_EQ(mast.UpdateError(differing), 10000.0f);
  EXPECT_EQ(mast.UpdateError(mast.Update()), 0.0f);
  mast.ApplyUpdate(differing);
  EXPECT_TRUE(mast.State().IsOn());
  // The update was given a new index and no frequency; the frequency follows from the index.
  EXPECT_FLOAT_EQ(mast.State().Frequency(), TransmitterChannelFrequency(3));
  EXPECT_EQ(mast.UpdateError(differing), 0.0f);
}

}  // namespace
}  // namespace static_transmitter_test

namespace static_transmitter_test {
namespace {

// A client's switch or channel change waits for the server's check of the
// actions it offers that player; a stranger's update is not taken.
TEST_F(StaticTransmitterTest, AClientsActionsAreRefusedAndAStrangersUpdateDropped) {
  StaticTransmitter& mast = Make();
  for (const int32_t action : {kActionTransmitterOn, kActionTransmitterOff, kActionTransmitterNextChannel,
                               kActionTransmitterPrevChannel}) {
    EXPECT_FALSE(mast.PerformClientAction(action)) << action;
  }
  // Each of the four refusals counts, even switching off a mast that is already off.
  EXPECT_EQ(mast.RefusedClientActions(), 4u);
  EXPECT_FALSE(mast.State().IsOn());
  EXPECT_EQ(mast.State().Channel(), 0);
  EXPECT_FALSE(mast.State().Changed());

  StaticTransmitterUpdate update;
  update.isOn = true;
  update.chanIx = 3;
  // The flag says whether the sender may update this object. With false the update is dropped
  // whole and counted; with true the same update is applied and the count stays at 1.
  EXPECT_FALSE(mast.ApplyClientUpdate(update, false));
  EXPECT_EQ(mast.DroppedClientUpdates(), 1u);
  EXPECT_FALSE(mast.State().IsOn());
  EXPECT_TRUE(mast.ApplyClientUpdate(update, true));
  EXPECT_TRUE(mast.State().IsOn());
  EXPECT_FLOAT_EQ(mast.State().Frequency(), 91.9f);
  EXPECT_EQ(mast.DroppedClientUpdates(), 1u);
}

}  // namespace
}  // namespace static_transmitter_test

namespace static_transmitter_test {
namespace {

class StaticTransmitterMessageTest : public StaticTransmitterTest {
 protected:
  // GoogleTest runs this once, before the suite's first fixture is constructed, so the formats
  // exist by the time a test calls CreateNetworkMessage.
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterStaticTransmitterMessageFormats();
  }
};

// The general update is message 187: sent, it carries the radio state and
// weighs each differing item 10000; received, it is taken from the owner
// only.
TEST_F(StaticTransmitterMessageTest, TheRadioStateTravelsInMessage187FromItsOwnerOnly) {
  StaticTransmitter& mast = Make();
  EXPECT_EQ(mast.GetNMType(NMCUpdateGeneric), 187);
  // Moves three items off their defaults, so a record that was never filled in could not pass the
  // checks below. Broadcasting keeps its default.
  mast.SwitchOn(true);
  mast.SetNextChannel();
  mast.EnableReceive(false);
  NetworkMessageRef sent = CreateNetworkMessage(NetworkMessageUpdateStaticTransmitter::kType);
  NetworkMessageContext sending(sent.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
  EXPECT_LE(mast.TransferMsg(sending), 1);
  auto* const record = dynamic_cast<NetworkMessageUpdateStaticTransmitter*>(sent.Get());
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->state.isOn);
  EXPECT_EQ(record->state.chanIx, 1);
  EXPECT_TRUE(record->state.broadcastEnabled);
  EXPECT_FALSE(record->state.receiveEnabled);
  // Taking away the base class's share leaves the radio part, which is zero because the record was
  // just filled from this mast. The qualified call bypasses virtual dispatch; without it both
  // sides would run the same override and the difference would prove nothing.
  EXPECT_EQ(mast.CalculateKindError(*sent, NMCUpdateGeneric) -
                static_cast<const EntityAI&>(mast).EntityAI::CalculateKindError(*sent, NMCUpdateGeneric),
            0.0f);

  NetworkMessageRef other = CreateNetworkMessage(NetworkMessageUpdateStaticTransmitter::kType);
  auto* const changed = dynamic_cast<NetworkMessageUpdateStaticTransmitter*>(other.Get());
  ASSERT_NE(changed, nullptr);
  // Starting from the sent state leaves exactly two differences, on to off and channel 1 to 5,
  // hence 2 x 10000 once the base class's share is taken away.
  changed->state = record->state;
  changed->state.isOn = false;
  changed->state.chanIx = 5;
  EXPECT_EQ(changed->CalculateError(*sent) - static_cast<const NetworkMessageUpdateVehicle&>(*changed)
                                                 .NetworkMessageUpdateVehicle::CalculateError(*sent),
            20000.0f);

  struct Case {
    const char* name;
    bool local;
    bool taken;
  };
  // Both cases receive the same record on a fresh transmitter. A local one is owned here, so it
  // stays on channel 0 and counts one drop; a peer's takes channel 5 and counts none.
  for (const Case& c : {Case{"a transmitter of this process", true, false}, Case{"a peer's transmitter", false, true}}) {
    StaticTransmitter& target = Make();
    // Has to come before TransferMsg, which decides by it whether to take the state.
    target.SetLocal(c.local);
    NetworkMessageContext receiving(other.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
    EXPECT_LE(target.TransferMsg(receiving), 1) << c.name;
    EXPECT_EQ(target.State().Channel(), c.taken ? 5 : 0) << c.name;
    EXPECT_EQ(target.DroppedClientUpdates(), c.taken ? 0u : 1u) << c.name;
  }
}

}  // namespace
}  // namespace static_transmitter_test
