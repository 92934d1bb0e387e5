// A muzzle's fire sounds as bookkeeping: the tail count of a series and
// the times its tails play at, the classic shot sound (nothing and no count
// without a sound, a continuous sound extended without a count), and the
// environment values of a place, kept while the muzzle barely moves and
// faded out high above the ground.

#include "game/weapons/fire_sound_state.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/readers/sound_pars.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "entities/weapons_state.h"
#include "game/weapons/weapon_mode_type.h"
#include "objects/sound_scene.h"

namespace fire_sound_state_test {
namespace {

// A scene that starts every sound and keeps what it started.
class StartingScene final : public SoundScene {
 public:
  // Never reports itself finished, so a loop started once still counts as playing at the next
  // shot.
  class Started final : public PlayingSound {
   public:
    bool IsFinished() const override { return false; }
    void SetMode(int32_t) override {}
    void MoveTo(const Vector3&, const Vector3&) override {}
    void Stop() override {}
  };
  // The scene installs itself for as long as it lives, so a test creates it before any sound is
  // played and has only one at a time.
  StartingScene() { InstallSoundScene(this); }
  ~StartingScene() override { InstallSoundScene(nullptr); }
  bool IsAudible(const Vector3&, float) const override { return true; }
  // The name and place are noted for the test, while the returned sound belongs to the caller.
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    names.emplace_back(start.name);
    positions.push_back(start.position);
    return std::make_unique<Started>();
  }
  std::vector<std::string> names;
  std::vector<Vector3> positions;
};

// A flat meadow at height 0 with a little forest.
class MeadowEnvironment final : public SoundEnvironment {
 public:
  // Kind 2 is the meadow share and kind 1 the forest share; all other kinds are 0. Each call is
  // counted, so a test can tell whether values were read again or kept.
  float Value(const Vector3&, int32_t kind) const override {
    ++reads;
    return kind == 2 ? 0.75f : kind == 1 ? 0.25f : 0.0f;
  }
  float Trees(const Vector3&) const override { return 0.0f; }
  float SurfaceY(float, float) const override { return 0.0f; }
  mutable int reads = 0;
};

// The result has exactly one begin sound. A default WeaponModeType has none, which is the silent
// case.
WeaponModeType ModeWithShot(const char* name, bool continuous) {
  WeaponModeType record;
  record.reloadTime = 0.1f;
  record.soundContinuous = continuous;
  SoundChoices choices;
  SoundPars pars;
  pars.name = name;
  pars.volume = 1.0f;
  pars.frequency = 1.0f;
  choices.sounds.Add({pars, 1.0f});
  record.soundBegin.push_back(choices);
  return record;
}

TEST(FireSoundStateTest, ASeriesOfElevenShotsLeavesTenTailsThatBeginHalfASecondAfterTheFirst) {
  FireSoundState state;
  state.reloadTime = 0.1f;
  const Time start(100000);
  // The shots fall between 0 and 0.1 s. Tails are capped at ten: two shots leave two in the tests
  // below, while the eleventh here adds nothing.
  for (int32_t shot = 0; shot < 11; ++shot) state.CountShot(start.AddSeconds(0.01f * static_cast<float>(shot)));
  EXPECT_EQ(state.tailCount, 10);
  // Without a shooter or a sound the call still does the bookkeeping, which is all this test looks
  // at.
  state.PlayTail(start.AddSeconds(0.4f), nullptr, nullptr, 0.5f);
  EXPECT_EQ(state.tailCount, 10) << "no tail before half a second";
  // Past the half second, one tail is spent. The draw of 0 gives the shortest wait, 10 % of 0.1 s,
  // so the next is due at 0.61 s.
  state.PlayTail(start.AddSeconds(0.6f), nullptr, nullptr, 0.0f);
  EXPECT_EQ(state.tailCount, 9);
  // The next waits 10 % of the reload time with a draw of 0, all of it with 1.
  EXPECT_EQ(state.nextTail, start.AddSeconds(0.6f).AddSeconds(0.01f));
  // 0.605 s is before 0.61 s, so neither the count nor the due time changes; the next call at 0.62
  // s is late enough.
  state.PlayTail(start.AddSeconds(0.605f), nullptr, nullptr, 1.0f);
  EXPECT_EQ(state.tailCount, 9) << "too soon after the last";
  state.PlayTail(start.AddSeconds(0.62f), nullptr, nullptr, 1.0f);
  EXPECT_EQ(state.tailCount, 8);
  EXPECT_EQ(state.nextTail, start.AddSeconds(0.62f).AddSeconds(0.1f));
}

TEST(FireSoundStateTest, AModeWithoutSoundsPlaysNothingAndAContinuousSoundIsExtendedUncounted) {
  StartingScene scene;
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<EntityAI> shooter(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  const Time now(5000);
  // Place, time and draw are the same for each call, so the results differ only by the mode and by
  // what the state already holds.
  const auto shoot = [&](FireSoundState& on, const WeaponModeType& record) {
    on.PlayShot(*shooter, record, 0, Vector3(1, 2, 3), Vector3(), now, 0.5f);
  };
  FireSoundState silent;
  shoot(silent, WeaponModeType{});
  EXPECT_EQ(silent.tailCount, 0) << "neither sound sets nor a sound list";
  EXPECT_TRUE(scene.names.empty());

  FireSoundState looping;
  const WeaponModeType continuous = ModeWithShot("loop", true);
  shoot(looping, continuous);
  // The state still holds the first loop, which is not finished, so no second start reaches the
  // scene.
  shoot(looping, continuous);
  EXPECT_EQ(scene.names, std::vector<std::string>{"loop"}) << "the playing loop goes on";
  EXPECT_EQ(looping.tailCount, 0) << "continuous fire counts no shot";

  FireSoundState single;
  const WeaponModeType once = ModeWithShot("shot", false);
  shoot(single, once);
  shoot(single, once);
  EXPECT_EQ(single.tailCount, 2);
  EXPECT_EQ(scene.names.size(), 2u) << "the second shot plays the same sound again";
  single.ReleaseSounds();
  // The scene's sounds never finish by themselves, so the state keeps its wave until it is told to
  // let go.
  EXPECT_EQ(single.shotWave, nullptr);
}

TEST(FireSoundStateTest, EnvironmentValuesAreKeptNearTheLastPlaceAndFadeOutHighAboveTheGround) {
  MeadowEnvironment meadow;
  FireSoundState state;
  state.UpdateEnvironment(Vector3(10, 0, 10), meadow, 0.0f);
  // The checks below index up to 5, so a shorter list has to stop the test here.
  ASSERT_EQ(state.envValues.size(), 6u);
  // The raw values 0.75 and 0.25 add up to 1, and each is divided by that sum plus 0.001, which
  // gives about 0.749 and 0.250.
  EXPECT_NEAR(state.envValues[1], 0.75f / 1.001f, 1e-5f) << "meadows";
  EXPECT_NEAR(state.envValues[2], 0.25f / 1.001f, 1e-5f) << "forest";
  const int readsThere = meadow.reads;
  state.UpdateEnvironment(Vector3(10.3f, 0, 10), meadow, 0.0f);
  EXPECT_EQ(meadow.reads, readsThere) << "moved 0.3 m: kept";
  // At 165 m the place is also far from the last one, so the values are worked out anew and the
  // height brings entries 1 to 5 to zero.
  state.UpdateEnvironment(Vector3(10, 165, 10), meadow, 0.0f);
  for (size_t i = 1; i < 6; ++i) EXPECT_FLOAT_EQ(state.envValues[i], 0.0f) << FireSoundState::kEnvironmentNames[i];
}

// A gunner whose class has its own tail sound.
class TailedGunner final : public Person {
 public:
  using Person::Person;
  // Returned by reference, so a name the test sets later is seen by the next tail.
  const SoundPars& GetWeaponSoundPars(const TurretContextEx&, const WeaponModePtr&) const override { return tail; }
  SoundPars tail;
};

// A bridge deck 4 m up under every place.
class BridgeEnvironment final : public SoundEnvironment {
 public:
  float RoadY(float, float) const override { return 4.0f; }
};

TEST(FireSoundStateTest, ATailSoundsFromTheRoadUnderTheMuzzleWithTheGunnersOwnSound) {
  StartingScene scene;
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<TailedGunner> gunner(new TailedGunner(nullptr, type.Get(), CreationRecord{}));
  FireSoundState state;
  state.reloadTime = 0.1f;
  // The muzzle is 30 m up, well away from the deck at 4 m, so the height of the sound shows which
  // of the two was used.
  state.position = Vector3(10.0f, 30.0f, 20.0f);
  const Time start(100000);
  state.CountShot(start);
  state.CountShot(start);
  TurretContextEx slot;
  const BridgeEnvironment bridge;
  // The slot has no gunner yet. With a draw of 0 the next tail is due at 0.61 s, so the call at
  // 0.7 s below is not too soon.
  state.PlayTailOf(start.AddSeconds(0.6f), slot, WeaponModePtr(), 0.0f, bridge);
  EXPECT_EQ(state.tailCount, 1) << "without a gunner no sound, but the tail is spent";
  EXPECT_TRUE(scene.names.empty());
  slot.gunner = gunner.Get();
  state.PlayTailOf(start.AddSeconds(0.7f), slot, WeaponModePtr(), 0.0f, bridge);
  EXPECT_EQ(state.tailCount, 0);
  EXPECT_TRUE(scene.names.empty()) << "an armed entity's tail is empty";
  // Until now the gunner's tail had no name, so the second tail was spent in silence as well.
  gunner->tail.name = "tail";
  // The count was back at 0, so this shot begins a new series; its tail may sound from 1.5 s, and
  // 1.6 s is past that.
  state.CountShot(start.AddSeconds(1.0f));
  state.PlayTailOf(start.AddSeconds(1.6f), slot, WeaponModePtr(), 0.0f, bridge);
  ASSERT_EQ(scene.names, std::vector<std::string>{"tail"});
  // x and z are the muzzle's, and only the height is replaced by the road's.
  EXPECT_EQ(scene.positions.back(), Vector3(10.0f, 4.0f, 20.0f));
}

}  // namespace
}  // namespace fire_sound_state_test
