// A transmitter's client step: a switched-on transmitter notices the local
// camera within 5 m (kept up to 6 m) of its carrier, makes its voice once
// and moves it after the transmitter, or to the sound listener when the
// player carries it; any change goes to the World's transmitter update.

#include "entities/transmitter_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "entities/device_listener.h"
#include "entities/entity_ai.h"
#include "tests/entities/entity_support.h"

namespace transmitter_state_test {

class TransmitterListener final : public DeviceListener {
 public:
  bool RunsClientSteps() const override { return true; }
  std::optional<Vector3> CameraPosition() const override { return camera; }
  const Entity* PlayerEntity() const override { return player; }
  std::optional<Vector3> SoundListenerPosition() const override { return ears; }
  bool MakeTransmitterVoice(Entity&, const Vector3& position, float range) override {
    // The position is noted before the answer is given, so a refused voice counts as an attempt
    // too.
    made.push_back(position);
    madeRange = range;
    return soundSystem;
  }
  void MoveTransmitterVoice(Entity&, const Vector3& position) override { moved.push_back(position); }
  void ReleaseTransmitterVoice(Entity&) override { ++released; }
  void UpdateTransmitter(Entity&, TransmitterState& state) override {
    ++updates;
    // Taking the change also clears it, as the later check that Changed() is false relies on.
    state.ClearChanged();
  }

  std::optional<Vector3> camera;
  const Entity* player = nullptr;
  std::optional<Vector3> ears;
  bool soundSystem = true;
  std::vector<Vector3> made;
  float madeRange = 0.0f;
  std::vector<Vector3> moved;
  int released = 0;
  int updates = 0;
};

// Serves as carrier, player and carried item alike: an entity built with null pointers, of which
// the tests use only the position.
Ref<EntityAI> MakeCarrier(const Vector3& at) {
  Ref<EntityAI> entity(new EntityAI(nullptr, nullptr, CreationRecord{}));
  Matrix4 transform = kIdentityMatrix4;
  transform.position = at;
  entity->SetTransform(transform);
  return entity;
}

class TransmitterStepTest : public entities_test::EntityTest {};

TEST_F(TransmitterStepTest, TheCameraComesNearWithin5MAndStaysUpTo6MOnlyWhileSwitchedOn) {
  TransmitterListener listener;
  const Ref<EntityAI> carrier = MakeCarrier({0, 0, 0});
  const Ref<EntityAI> item = MakeCarrier({40, 0, 0});
  item->SetCarriedBy(carrier.Get());
  TransmitterState state(300.0f);
  listener.camera = Vector3(0, 0, 4);
  state.Simulate(*item, listener);
  EXPECT_FALSE(state.ListenerNear()) << "a transmitter that is off notices nobody";
  EXPECT_EQ(listener.updates, 0);

  // Switching on is a change in itself: the first step below finds nobody near at 5.5 m and still
  // sends an update.
  state.SetOn(true);
  struct Step {
    float distance;
    bool near;
  };
  // Measured from the carrier, not from where the item itself stands.
  const Step steps[] = {{5.5f, false}, {5.0f, true}, {5.9f, true}, {6.1f, false}, {1.0f, true}};
  // The order matters, because 5.9 m counts as near only after 5.0 m was reached. Nearness changes
  // at 5.0, 6.1 and 1.0 m, which with the switching on makes the four updates checked below.
  for (const Step& step : steps) {
    listener.camera = Vector3(0, 0, step.distance);
    state.Simulate(*item, listener);
    EXPECT_EQ(state.ListenerNear(), step.near) << step.distance;
  }
  // Switching on, then every change of nearness, went to the World.
  EXPECT_EQ(listener.updates, 4);
  EXPECT_FALSE(state.Changed());

  state.SetOn(false);
  listener.camera.reset();
  state.Simulate(*item, listener);
  EXPECT_TRUE(state.ListenerNear()) << "switched off, it keeps its nearness";
  item->SetCarriedBy(nullptr);
}

TEST_F(TransmitterStepTest, TheVoiceIsMadeOnceAtTheCarrierAndFollowsTheSoundListenerOnThePlayer) {
  TransmitterListener listener;
  const Ref<EntityAI> player = MakeCarrier({10, 0, 0});
  const Ref<EntityAI> item = MakeCarrier({0, 0, 0});
  item->SetCarriedBy(player.Get());
  TransmitterState state(300.0f);
  state.SetOn(true);
  listener.camera = Vector3(10, 0, 1);
  // The ears stand 2 m above the carrier, so the recorded position tells which of the two was
  // used.
  listener.ears = Vector3(10, 2, 0);
  state.Simulate(*item, listener);
  ASSERT_EQ(listener.made.size(), 1u);
  EXPECT_EQ(listener.made[0], Vector3(10, 0, 0));
  EXPECT_EQ(listener.madeRange, 300.0f);
  // The voice exists by now, so this step moves it instead of making another.
  state.Simulate(*item, listener);
  ASSERT_EQ(listener.moved.size(), 1u);
  EXPECT_EQ(listener.moved[0], Vector3(10, 0, 0)) << "someone else's carrier";
  listener.player = player.Get();
  state.Simulate(*item, listener);
  ASSERT_EQ(listener.moved.size(), 2u);
  EXPECT_EQ(listener.moved[1], Vector3(10, 2, 0)) << "the player's own: the sound listener";
  EXPECT_EQ(listener.made.size(), 1u);
  state.ReleaseVoice(*item, listener);
  // A second release finds no voice left and does not reach the listener, so the count stays at 1.
  state.ReleaseVoice(*item, listener);
  EXPECT_EQ(listener.released, 1);

  // Without a sound system nothing is made, moved or released.
  TransmitterListener silent;
  silent.soundSystem = false;
  silent.camera = Vector3(10, 0, 0);
  TransmitterState quiet(300.0f);
  quiet.SetOn(true);
  quiet.Simulate(*item, silent);
  // A refused voice is not remembered as made: the second step asks again instead of moving, which
  // gives two attempts and no move.
  quiet.Simulate(*item, silent);
  EXPECT_EQ(silent.made.size(), 2u);
  EXPECT_TRUE(silent.moved.empty());
  quiet.ReleaseVoice(*item, silent);
  EXPECT_EQ(silent.released, 0);
  item->SetCarriedBy(nullptr);
}

}  // namespace transmitter_state_test
