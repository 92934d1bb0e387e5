/*
 * Builds broadcaster stations and loudspeakers from a small config and checks how they pair up,
 * how a station's state travels through a network record, and how a moving camera makes a device
 * near or not. The fixture installs a server-side object network before a device is made and holds
 * the devices by reference in a vector, so erasing an element destroys that device. The listener
 * tests move the camera, call ListenerStep and compare the calls that were logged. Stations sit in
 * a registry reached without an instance, so devices left over from one test would upset the
 * counts and nearest searches of the next.
 */
#include "entities/pas_devices.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "entities/device_listener.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "tests/entities/type_model_fixtures.h"

namespace pas_devices_test {

// QuietSpeaker sets both values that Speaker leaves to the defaults. A destrType of 6 has to come
// out as DestructType::Building and 4 as Tent, while Station, which sets none, comes out as
// NoDestruct.
constexpr const char* kPASConfig = R"(
class CfgVehicles {
  class Station { scope = 2; simulation = "pasbroadcaster"; model = ""; };
  class Speaker { scope = 2; simulation = "pasreceiver"; model = ""; };
  class QuietSpeaker : Speaker { range = 250; gain = 0.5; };
  class SturdyStation : Station { destrType = 6; };
  class TentSpeaker : Speaker { destrType = 4; };
};)";

class PASServerSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return true; }
  // Counts calls without keeping the objects; the binding test expects a single call after one
  // failed and one successful bind.
  void CreateLocalObject(NetworkObject&) override { ++created; }
  int created = 0;
};

// A client's listener: a camera where the test puts it, voices and the
// World's calls recorded.
class RecordingListener final : public DeviceListener {
 public:
  bool RunsClientSteps() const override { return true; }
  std::optional<Vector3> CameraPosition() const override { return camera; }
  void SetActiveBroadcaster(Entity* station) override { active.push_back(station); }
  // The request is logged before the answer is given, so voices counts attempts, including those
  // refused because soundSystem is false.
  bool MakeMegaphoneVoice(Entity&, const Vector3&, float range, float gain) override {
    voices.push_back({range, gain});
    return soundSystem;
  }
  void ReleaseMegaphoneVoice(Entity&) override { ++released; }
  void SetPASReceiverActive(Entity&, bool on) override { heard.push_back(on); }

  // Empty means there is no camera at all, which differs from a camera that is far away.
  std::optional<Vector3> camera;
  bool soundSystem = true;
  std::vector<Entity*> active;
  std::vector<std::pair<float, float>> voices;
  std::vector<bool> heard;
  int released = 0;
};

class PASDevicesTest : public entities_test::TypeModelTest {
 protected:
  PASDevicesTest() {
    UseConfig(kPASConfig);
    InstallObjectNetwork(&side_);
  }
  // The devices go first, while the object network is still installed. Left to the member
  // destructors, they would be destroyed after it had been removed.
  ~PASDevicesTest() override {
    made_.clear();
    InstallObjectNetwork(nullptr);
  }
  // The reference stays valid while made_ holds the station; growth of the vector moves the Ref,
  // not the device. The cast is unchecked, so the class named must have the matching simulation.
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

TEST_F(PASDevicesTest, BothDevicesStandWithTheMapTakingTheirTypesDestructionWithTheDefaultReadAsABuildings) {
  // Station() is fixed to the plain class, so the sturdy one is made by hand and handed to made_
  // for cleanup.
  auto* const sturdy = new PASBroadcaster(static_cast<PASBroadcasterType*>(BoundType("SturdyStation")), CreationRecord{});
  made_.emplace_back(sturdy);
  struct Case {
    Entity* device;
    DestructType destruction;
  };
  const Case cases[] = {{&Station({0, 0, 0}), DestructType::NoDestruct},
                        {sturdy, DestructType::Building},
                        {&Speaker({0, 0, 0}, "TentSpeaker"), DestructType::Tent}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.device->GetObjectKind(), ObjectKind::Primary);
    EXPECT_EQ(c.device->GetDestructType(), c.destruction) << static_cast<int>(c.destruction);
  }
}

TEST_F(PASDevicesTest, ALoudspeakerBindsOnceToTheNearestAndTheFirstRegisteredOfEquals) {
  PASReceiver& early = Speaker({0, 0, 0});
  EXPECT_FALSE(early.BindToNearest()) << "no broadcaster yet";
  EXPECT_EQ(early.BroadcasterId(), -1);
  PASBroadcaster& west = Station({-10, 0, 0});
  PASBroadcaster& east = Station({10, 0, 0});
  EXPECT_EQ(east.BroadcasterId(), west.BroadcasterId() + 1) << "numbered in the order made";
  ASSERT_TRUE(early.BindToNearest());
  // Both stations are 10 m away, so the distance cannot decide and the order of registration does.
  EXPECT_EQ(early.BroadcasterId(), west.BroadcasterId()) << "equal distances: the first registered";
  EXPECT_EQ(side_.created, 1);
  // From x = 8 the east station is 2 m away and the west one 18 m.
  PASReceiver& eastern = Speaker({8, 0, 0});
  ASSERT_TRUE(eastern.BindToNearest());
  EXPECT_EQ(eastern.BroadcasterId(), east.BroadcasterId());
  // This station is 1 m from the loudspeaker, nearer than the bound one at 2 m, so a fresh search
  // would pick it.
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
  // Dropping the reference destroys the station, and `first` must not be used from here on. The
  // registry goes from first, second, third to third, second: the last entry fills the gap.
  made_.erase(made_.begin());  // the first
  (void)first;
  ASSERT_EQ(PASBroadcaster::Registry().size(), 2u);
  EXPECT_EQ(PASBroadcaster::Registry()[0], &third);
  EXPECT_EQ(PASBroadcaster::Registry()[1], &second);
  EXPECT_EQ(second.BroadcasterId(), secondId);
  EXPECT_EQ(third.BroadcasterId(), thirdId);
  // The second station is 1 m away and the third 2 m, so the answer is the nearest station's
  // number and not the entry at the front.
  EXPECT_EQ(PASBroadcaster::FindNearest({0, 0, 0}), secondId);
}

TEST_F(PASDevicesTest, AReceivedSwitchedOffStationForgetsItsListener) {
  PASBroadcaster& sender = Station({0, 0, 0});
  sender.SwitchOn(true);
  sender.SwitchOn(false);
  const Ref<NetworkMessage> record(NetworkMessageUpdatePASBroadcaster::Create());
  NetworkMessageContext sending(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
  ASSERT_LE(sender.TransferMsg(sending), 1);
  // The record was just filled from this station, so nothing differs and the error is zero.
  EXPECT_EQ(sender.CalculateKindError(*record, NMCUpdateGeneric), 0.0f);
  PASBroadcaster& receiver = Station({0, 0, 0});
  receiver.SwitchOn(true);
  // Both flags start true so that the record, which says off, has something to clear.
  receiver.SetListenerNear(true);
  NetworkMessageContext receiving(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
  ASSERT_LE(receiver.TransferMsg(receiving), 1);
  EXPECT_FALSE(receiver.IsOn());
  EXPECT_FALSE(receiver.ListenerNear());
  // The receiver had a number of its own from being made; the record replaces it with the
  // sender's.
  EXPECT_EQ(receiver.BroadcasterId(), sender.BroadcasterId());
}

TEST_F(PASDevicesTest, ASwitchedOnStationBecomesThePlayersWithin2MAcrossTheGroundAndStaysUpTo3M) {
  RecordingListener listener;
  PASBroadcaster& station = Station({0, 0, 0});
  // Across the ground this is about 1.41 m, within the 2 m limit, so being switched off is what
  // keeps the station silent.
  listener.camera = Vector3(1, 50, 1);
  station.ListenerStep(listener);
  EXPECT_TRUE(listener.active.empty()) << "a station that is off is nobody's";
  station.SwitchOn(true);
  struct Step {
    Vector3 camera;
    bool near;
  };
  // Height does not count; 2.5 m keeps a near listener but brings no new one.
  const Step steps[] = {{{2.5f, 0, 0}, false}, {{1, 50, 1}, true}, {{2.5f, 0, 0}, true}, {{0, 0, 3.1f}, false}};
  for (const Step& step : steps) {
    listener.camera = step.camera;
    station.ListenerStep(listener);
    EXPECT_EQ(station.ListenerNear(), step.near) << step.camera.x << " " << step.camera.z;
  }
  // Four steps give two calls: the station when the second step comes near, and null when the
  // fourth passes 3 m.
  EXPECT_EQ(listener.active, (std::vector<Entity*>{&station, nullptr})) << "told only when it changes";

  listener.camera.reset();
  station.ListenerStep(listener);
  EXPECT_FALSE(station.ListenerNear()) << "without a camera nobody is near";
}

TEST_F(PASDevicesTest, SwitchingOffWhereAListenerExistsClearsThePlayersStation) {
  RecordingListener listener;
  // SwitchOn takes no listener, so its call reaches the installed one. The previous listener is
  // put back before this local one goes out of scope.
  DeviceListener* const previous = InstallDeviceListener(&listener);
  PASBroadcaster& station = Station({0, 0, 0});
  station.SwitchOn(true);
  listener.camera = Vector3(0, 0, 0);
  station.ListenerStep(listener);
  station.SwitchOn(false);
  InstallDeviceListener(previous);
  EXPECT_FALSE(station.ListenerNear());
  EXPECT_EQ(listener.active, (std::vector<Entity*>{&station, nullptr}));
}

TEST_F(PASDevicesTest, ABoundLoudspeakerIsHeardWithinItsRangeKeptUpTo10MPastItAndVoicedOnce) {
  RecordingListener listener;
  PASReceiver& speaker = Speaker({0, 0, 0}, "QuietSpeaker");
  listener.camera = Vector3(0, 0, 100);
  speaker.ListenerStep(listener);
  EXPECT_TRUE(listener.heard.empty()) << "an unbound loudspeaker plays nothing";
  Station({0, 0, 0});
  ASSERT_TRUE(speaker.BindToNearest());
  struct Step {
    float distance;
    bool near;
  };
  // With a range of 250, a distance of 255 does not start the sound, 250 does, 259 keeps it
  // because it is under 260, 261 ends it and 100 starts it again.
  const Step steps[] = {{255, false}, {250, true}, {259, true}, {261, false}, {100, true}};
  for (const Step& step : steps) {
    // The distance is laid along the height axis, so height counts here, unlike for a station.
    listener.camera = Vector3(0, step.distance, 0);
    speaker.ListenerStep(listener);
    EXPECT_EQ(speaker.ListenerNear(), step.near) << step.distance;
  }
  EXPECT_EQ(listener.heard, (std::vector<bool>{true, false, true}));
  ASSERT_EQ(listener.voices.size(), 1u) << "a made voice is kept";
  EXPECT_EQ(listener.voices[0], std::make_pair(250.0f, 0.5f));

  // Without a sound system no voice is made, and it is asked again.
  RecordingListener silent;
  silent.soundSystem = false;
  silent.camera = Vector3(0, 0, 0);
  PASReceiver& quiet = Speaker({0, 0, 0});
  ASSERT_TRUE(quiet.BindToNearest());
  quiet.ListenerStep(silent);
  quiet.ListenerStep(silent);
  // Two steps make two requests because the refused voice is not remembered, yet the receiver is
  // reported active just once.
  EXPECT_EQ(silent.voices.size(), 2u);
  EXPECT_EQ(silent.heard, std::vector<bool>{true});
}

}  // namespace pas_devices_test
