// The World project's radio, worn-transmitter and public-address natives on
// the real item and station classes: a script's tuning and switching
// reaches the object's own state, the transmitter's changed flag is left
// for the world's handling, and the broadcaster's switch is announced.

#include <gtest/gtest.h>

#include <vector>

#include "entities/entity_creation.h"
#include "entities/pas_devices.h"
#include "game/inventory/item_radio.h"
#include "game/inventory/item_transmitter.h"
#include "bindings/scripting/world_natives.h"
#include "objects/object_network.h"
#include "tests/entities/type_model_fixtures.h"

namespace game {
namespace item_device_natives_test {

// Calls the natives straight from C++, with the object, an array of argument addresses and a
// result variable, then compares the object's own accessors with what the natives report. The
// fixture registers the two item type classes, puts this configuration in use and installs a
// counting network before a test body runs. Its factory methods look up a bound type by class
// name, build an entity from it and hold a reference until teardown. One result variable serves
// several calls within a test, so an expectation on it must directly follow the getter that filled
// it.
constexpr const char* kDeviceConfig = R"(
class CfgVehicles {
  class Walkie { scope = 2; simulation = "itemtransmitter"; model = ""; autoQuickbar = 0; };
  class ThreeRadio {
    scope = 2; simulation = "itemradio"; model = ""; autoQuickbar = 0;
    class Channels {
      class A { name = "A"; url = "stream:a"; };
      class B { name = "B"; url = "stream:b"; };
      class C { name = "C"; url = "stream:c"; };
    };
  };
  class Station { scope = 2; simulation = "pasbroadcaster"; model = ""; };
};)";

class AnnouncingServer final : public ObjectNetwork {
 public:
  bool IsServer() const override { return true; }
  // The object itself is ignored, so the count tells how many announcements were made in the whole
  // test, not which object they were for.
  void CreateLocalObject(NetworkObject&) override { ++announced; }
  int announced = 0;
};

// Only the kind is set before the call, so value may be read only once a native has written it,
// through the member that fits the kind: f for a float, i for an int.
zrn::Variable DeviceResult(zrn::ScriptKind kind) {
  zrn::Variable result;
  result.type = zrn::MakeTypeWord(kind, 0);
  return result;
}

class ItemDeviceNativesTest : public entities_test::TypeModelTest {
 protected:
  ItemDeviceNativesTest() {
    RegisterItemTransmitterTypes();
    RegisterItemRadioTypes();
    UseConfig(kDeviceConfig);
    InstallObjectNetwork(&network_);
  }
  // The order matters: the entities go first, while the network and the type classes they were
  // made with are still in place. The network pointer must be taken back here because network_ is
  // a member of this fixture and would otherwise stay installed after its destruction. The two
  // type classes registered by the constructor are then set to null.
  ~ItemDeviceNativesTest() override {
    made_.clear();
    InstallObjectNetwork(nullptr);
    VehicleTypeClasses().Register("itemtransmitter", nullptr);
    VehicleTypeClasses().Register("itemradio", nullptr);
  }
  // The returned reference stays good until teardown: made_ owns the entity through a Ref, and
  // growth of the vector moves the Refs, not the object. A further call gives a separate
  // transmitter.
  ItemTransmitter& Walkie() {
    auto* const walkie = new ItemTransmitter(dynamic_cast<ItemTransmitterType*>(BoundType("Walkie")));
    made_.emplace_back(walkie);
    return *walkie;
  }
  ItemRadio& Radio() {
    auto* const radio = new ItemRadio(dynamic_cast<ItemRadioType*>(BoundType("ThreeRadio")));
    made_.emplace_back(radio);
    return *radio;
  }
  // This constructor also takes a creation record, left at its defaults here, and the cast relies
  // on "Station" being bound to a PASBroadcasterType.
  PASBroadcaster& Broadcaster() {
    auto* const station = new PASBroadcaster(static_cast<PASBroadcasterType*>(BoundType("Station")), CreationRecord{});
    made_.emplace_back(station);
    return *station;
  }

  AnnouncingServer network_;
  std::vector<Ref<Entity>> made_;
};

TEST_F(ItemDeviceNativesTest, AWornTransmittersChannelStepsWithoutMarkingItsStateChanged) {
  ItemTransmitter& walkie = Walkie();
  zrn::Variable result = DeviceResult(zrn::kKindFloat);
  // Stepping back ends at -1, a channel index below zero, and the two steps forward below lead
  // from there through 0 to 1. The frequency is read at both ends: 102.5 at -1 and 89.5 at 1.
  ItemTransmitterSetPrevChannel(&walkie, nullptr, &result);
  EXPECT_EQ(walkie.State().Channel(), -1);
  TransmitterGetTunedFrequency(&walkie, nullptr, &result);
  EXPECT_FLOAT_EQ(result.value.f, 102.5f);
  ItemTransmitterSetNextChannel(&walkie, nullptr, &result);
  ItemTransmitterSetNextChannel(&walkie, nullptr, &result);
  EXPECT_EQ(walkie.State().Channel(), 1);
  EXPECT_FLOAT_EQ(walkie.State().Frequency(), 89.5f);
  EXPECT_FALSE(walkie.State().Changed()) << "a script's tuning leaves the flag to the world";
  EXPECT_EQ(network_.announced, 0) << "a worn transmitter is not announced";
}

TEST_F(ItemDeviceNativesTest, AWornTransmittersSwitchesAreStoredAndReadBack) {
  struct Case {
    int32_t broadcast;
    int32_t receive;
  };
  const Case cases[] = {{0, 1}, {1, 0}, {0, 0}, {1, 1}};
  for (const Case& c : cases) {
    // A fresh transmitter for each row, so a switch left by the row before cannot make this one
    // pass.
    ItemTransmitter& walkie = Walkie();
    zrn::Variable result = DeviceResult(zrn::kKindInt);
    int32_t value = c.broadcast;
    // The array holds the address of value, not a copy, so assigning value again below changes
    // what the second native reads without building a new array.
    void* arguments[] = {&value};
    TransmitterEnableBroadcast(&walkie, arguments, &result);
    value = c.receive;
    TransmitterEnableReceive(&walkie, arguments, &result);
    EXPECT_EQ(walkie.State().BroadcastEnabled(), c.broadcast != 0);
    EXPECT_EQ(walkie.State().ReceiveEnabled(), c.receive != 0);
    TransmitterIsBroadcasting(&walkie, nullptr, &result);
    EXPECT_EQ(result.value.i, c.broadcast);
    TransmitterIsReceiving(&walkie, nullptr, &result);
    EXPECT_EQ(result.value.i, c.receive);
    EXPECT_FALSE(walkie.State().Changed());
  }
}

TEST_F(ItemDeviceNativesTest, ARadioTunesRoundItsTypesChannelsAndTakesTheirAddresses) {
  ItemRadio& radio = Radio();
  zrn::Variable result = DeviceResult(zrn::kKindInt);
  // With the three channels A, B and C the indexes run from 0 to 2: one step back from 0 gives 2,
  // and one step on from 2 gives 0 again. The address and the direction flag are checked after
  // both steps, as each must follow the latest one.
  RadioTunePrev(&radio, nullptr, &result);
  EXPECT_EQ(radio.ChannelIndex(), 2) << "from channel 0 backwards to the last";
  EXPECT_STREQ(radio.Url().CStr(), "stream:c");
  EXPECT_TRUE(radio.TunedBackwards());
  RadioTuneNext(&radio, nullptr, &result);
  EXPECT_EQ(radio.ChannelIndex(), 0);
  EXPECT_STREQ(radio.Url().CStr(), "stream:a");
  EXPECT_FALSE(radio.TunedBackwards());
}

TEST_F(ItemDeviceNativesTest, ABroadcastersSwitchIsAnnouncedAndSwitchingOffForgetsTheListener) {
  PASBroadcaster& station = Broadcaster();
  zrn::Variable result = DeviceResult(zrn::kKindInt);
  int32_t on = 1;
  void* arguments[] = {&on};
  BroadcasterSwitchOn(&station, arguments, &result);
  EXPECT_TRUE(station.IsOn());
  BroadcasterIsOn(&station, nullptr, &result);
  EXPECT_EQ(result.value.i, 1);
  // Set by hand while the station is on, since otherwise the later check that no listener is near
  // would hold even if switching off left the flag alone.
  station.SetListenerNear(true);
  on = 0;
  BroadcasterSwitchOn(&station, arguments, &result);
  EXPECT_FALSE(station.IsOn());
  EXPECT_FALSE(station.ListenerNear());
  BroadcasterIsOn(&station, nullptr, &result);
  EXPECT_EQ(result.value.i, 0);
  // One announcement for switching on and one for switching off; the two reads through
  // BroadcasterIsOn and the call to SetListenerNear add none.
  EXPECT_EQ(network_.announced, 2);
}

}  // namespace item_device_natives_test
}  // namespace game
