#include "entities/pas_devices.h"

#include <gtest/gtest.h>

#include <vector>

#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "tests/entities/type_model_fixtures.h"

namespace pas_devices_test {

constexpr const char* kPASConfig = R"(
class CfgVehicles {
  class Station { scope = 2; simulation = "pasbroadcaster"; model = ""; };
  class Speaker { scope = 2; simulation = "pasreceiver"; model = ""; };
  class QuietSpeaker : Speaker { range = 250; gain = 0.5; };
};)";

class PASServerSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override { ++created; }
  int created = 0;
};

class PASDevicesTest : public entities_test::TypeModelTest {
 protected:
  PASDevicesTest() {
    UseConfig(kPASConfig);
    InstallObjectNetwork(&side_);
  }
  ~PASDevicesTest() override {
    made_.clear();
    InstallObjectNetwork(nullptr);
  }
  PASBroadcaster& Station(const Vector3& at) {
    auto* const station = new PASBroadcaster(static_cast<PASBroadcasterType*>(BoundType("Station")), CreationRecord{});
    made_.emplace_back(station);
    Place(*station, at);
    return *station;
  }
  PASReceiver& Speaker(const Vector3& at, const char* className = "Speaker") {
    auto* const speaker = new PASReceiver(static_cast<PASReceiverType*>(BoundType(className)), CreationRecord{});
    made_.emplace_back(speaker);
    Place(*speaker, at);
    return *speaker;
  }
  static void Place(Entity& entity, const Vector3& at) {
    Matrix4 transform = kIdentityMatrix4;
    transform.position = at;
    entity.SetTransform(transform);
  }

  PASServerSide side_;
  std::vector<Ref<Entity>> made_;
};

TEST_F(PASDevicesTest, ALoudspeakerHasRange1000AndGain1UnlessItsClassSaysOtherwise) {
  EXPECT_EQ(Speaker({0, 0, 0}).Range(), 1000.0f);
  EXPECT_EQ(Speaker({0, 0, 0}).Gain(), 1.0f);
  EXPECT_EQ(Speaker({0, 0, 0}, "QuietSpeaker").Range(), 250.0f);
  EXPECT_EQ(Speaker({0, 0, 0}, "QuietSpeaker").Gain(), 0.5f);
}

TEST_F(PASDevicesTest, ALoudspeakerBindsOnceToTheNearestAndTheFirstRegisteredOfEquals) {
  PASReceiver& early = Speaker({0, 0, 0});
  EXPECT_FALSE(early.BindToNearest()) << "no broadcaster yet";
  EXPECT_EQ(early.BroadcasterId(), -1);
  PASBroadcaster& west = Station({-10, 0, 0});
  PASBroadcaster& east = Station({10, 0, 0});
  EXPECT_EQ(east.BroadcasterId(), west.BroadcasterId() + 1) << "numbered in the order made";
  ASSERT_TRUE(early.BindToNearest());
  EXPECT_EQ(early.BroadcasterId(), west.BroadcasterId()) << "equal distances: the first registered";
  EXPECT_EQ(side_.created, 1);
  PASReceiver& eastern = Speaker({8, 0, 0});
  ASSERT_TRUE(eastern.BindToNearest());
  EXPECT_EQ(eastern.BroadcasterId(), east.BroadcasterId());
  Station({8, 0, 1});
  EXPECT_TRUE(eastern.BindToNearest());
  EXPECT_EQ(eastern.BroadcasterId(), east.BroadcasterId()) << "a bound loudspeaker keeps its number";
}

TEST_F(PASDevicesTest, ADestroyedBroadcasterLeavesItsPlaceToTheLastAndNoNumberChanges) {
  PASBroadcaster& first = Station({0, 0, 0});
  PASBroadcaster& second = Station({1, 0, 0});
  PASBroadcaster& third = Station({2, 0, 0});
  const int32_t secondId = second.BroadcasterId();
  const int32_t thirdId = third.BroadcasterId();
  ASSERT_EQ(PASBroadcaster::Registry().size(), 3u);
  made_.erase(made_.begin());  // the first
  (void)first;
  ASSERT_EQ(PASBroadcaster::Registry().size(), 2u);
  EXPECT_EQ(PASBroadcaster::Registry()[0], &third);
  EXPECT_EQ(PASBroadcaster::Registry()[1], &second);
  EXPECT_EQ(second.BroadcasterId(), secondId);
  EXPECT_EQ(third.BroadcasterId(), thirdId);
  EXPECT_EQ(PASBroadcaster::FindNearest({0, 0, 0}), secondId);
}

TEST_F(PASDevicesTest, AReceivedSwitchedOffStationForgetsItsListener) {
  PASBroadcaster& sender = Station({0, 0, 0});
  sender.SwitchOn(true);
  sender.SwitchOn(false);
  const Ref<NetworkMessage> record(NetworkMessageUpdatePASBroadcaster::Create());
  NetworkMessageContext sending(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
  ASSERT_LE(sender.TransferMsg(sending), 1);
  EXPECT_EQ(sender.CalculateKindError(*record, NMCUpdateGeneric), 0.0f);
  PASBroadcaster& receiver = Station({0, 0, 0});
  receiver.SwitchOn(true);
  receiver.SetListenerNear(true);
  NetworkMessageContext receiving(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
  ASSERT_LE(receiver.TransferMsg(receiving), 1);
  EXPECT_FALSE(receiver.IsOn());
  EXPECT_FALSE(receiver.ListenerNear());
  EXPECT_EQ(receiver.BroadcasterId(), sender.BroadcasterId());
}

}  // namespace pas_devices_test
