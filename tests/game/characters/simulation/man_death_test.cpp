// A character's death, its coming back when repaired and its hit screams.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/characters/network/man_messages.h"
#include "game/characters/man/man_voice_relay.h"
#include "game/characters/simulation/man_world_steps.h"
#include "network/messages/network_transfer.h"
#include "objects/sound_scene.h"
#include "tests/entities/entity_support.h"
#include "tests/game/characters/actions/man_actions_fixture.h"

namespace man_death_test {
namespace {

// Kills, revives and hurts a character and reads the outcome from its state and from recorders.
// The recorders put themselves into global slots for sound, world steps and voice when constructed
// and leave them when destroyed. The fixture first adds hit points and a scream to the character's
// type, then makes a new character of that type. Time moves only through Advance, and the table
// tests undo their changes by hand between cases because one character serves them all.
class CountingSoundScene final : public SoundScene {
 public:
  CountingSoundScene() { InstallSoundScene(this); }
  ~CountingSoundScene() override { InstallSoundScene(nullptr); }
  // Distance never silences a sound here, so a missing scream is the character's own decision.
  bool IsAudible(const Vector3&, float) const override { return true; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    names.emplace_back(start.name);
    volumes.push_back(start.volume);
    return nullptr;
  }
  std::vector<std::string> names;
  std::vector<float> volumes;
};

// Remembers the steps that were installed before and puts them back, so installs must be undone in
// reverse order.
class RecordingWorldSteps final : public ManWorldSteps {
 public:
  RecordingWorldSteps() : previous_(InstallManWorldSteps(this)) {}
  ~RecordingWorldSteps() override { InstallManWorldSteps(previous_); }
  // The base version is not called, so its silencing of the voice does not run while this recorder
  // is installed. The relay test swaps in a plain ManWorldSteps for that reason.
  void NotifyPlayerDied(int32_t player, const Vector3& position, const Vector3&) override {
    notices.push_back(player);
    noticeX = position.x;
  }
  void StartRagdoll(Man&) override { ++ragdolls; }
  std::vector<int32_t> notices;
  float noticeX = 0.0f;
  int32_t ragdolls = 0;

 private:
  ManWorldSteps* previous_;
};

// Nests like the world steps recorder: the relay found at construction returns when this one is
// destroyed.
class RecordingVoiceRelay final : public ManVoiceRelay {
 public:
  RecordingVoiceRelay() : previous_(InstallManVoiceRelay(this)) {}
  ~RecordingVoiceRelay() override { InstallManVoiceRelay(previous_); }
  void SetVoicePosition(int32_t player, const Vector3& position, const Vector3&) override {
    players.push_back(player);
    lastX = position.x;
  }
  std::vector<int32_t> players;
  float lastX = 0.0f;

 private:
  ManVoiceRelay* previous_;
};

// A character with a head and a body hit point and one scream.
class ManDeathTest : public man_actions_test::ManActionsTest {
 protected:
  ManDeathTest() {
    InstallEntityWorld(&world_);
    // The base fixture's character already has a type; it is edited in place, which needs the
    // const cast.
    ManType& type = const_cast<ManType&>(man_->Type());
    type.hitHeadIndex = type.AddHitPointByName("head", 1.0f, -1);
    type.hitBodyIndex = type.AddHitPointByName("body", 1.0f, -1);
    type.hitDamageSounds.Resize(1);
    WeightedSound scream;
    scream.pars.name = RString("scream");
    scream.pars.volume = 1.0f;
    scream.pars.frequency = 1.0f;
    // The only sound in the list has probability 1, so the choice of scream cannot vary between
    // runs.
    scream.probability = 1.0f;
    type.hitDamageSounds[0].probabilities.Add(scream);
    // Replaces the base fixture's character, which was made before the type had these hit points.
    // The new one needs Stand again to have a move.
    man_ = Ref<man_test::TestMan>(new man_test::TestMan(type));
    Stand();
  }
  // Empties the slot in the destructor body, before the member world_ is destroyed.
  ~ManDeathTest() override { InstallEntityWorld(nullptr); }

  // Moves the clock alone; no simulation runs in between.
  void Advance(float seconds) { world_.gameTime = world_.gameTime.AddSeconds(seconds); }
  int32_t Head() const { return man_->Type().hitHeadIndex; }
  int32_t PlayingMove() { return Moves().primary.move; }

  entities_test::RecordingEntityWorld world_;
  CountingSoundScene sounds_;
  RecordingWorldSteps steps_;
};

TEST_F(ManDeathTest, ResurrectionTakesAUnitAndOtherwiseReportsAndStaysDead) {
  struct Case {
    const char* name;
    bool withUnit;
    bool aliveAfter;
  };
  // The case with a unit has to come first, as ReleaseLinks is not undone for the next round.
  for (const Case& c : {Case{"with a unit", true, true}, Case{"without a unit", false, false}}) {
    SCOPED_TRACE(c.name);
    // The person's links go with its unit.
    if (!c.withUnit) man_->ReleaseLinks();
    man_->SetDamage(1.0f, true);
    ASSERT_TRUE(man_->IsDead());
    // Set by hand so that finding Alive afterwards proves the resurrection wrote it. Without links
    // there is no brain, hence the null check.
    if (man_->Brain() != nullptr) man_->Brain()->lifeState = static_cast<int32_t>(LifeState::Dead);
    // Damage going back to 0 on a dead character is what asks for the resurrection.
    man_->SetDamage(0.0f, true);
    EXPECT_EQ(man_->IsDead(), !c.aliveAfter);
    EXPECT_EQ(Reported("Cannot resurrect"), !c.withUnit);
    if (c.withUnit) {
      EXPECT_EQ(man_->Brain()->lifeState, static_cast<int32_t>(LifeState::Alive));
      EXPECT_EQ(PlayingMove(), Id("Stand")) << "the default move plays again";
    }
    Stand();
    man_->SetDamage(0.0f, true);
  }
}

TEST_F(ManDeathTest, AHeadOrBodyHitPointAboveNineTenthsKills) {
  struct Case {
    const char* name;
    bool head;
    float hit;
    bool dies;
  };
  for (const Case& c : {Case{"head 0.91", true, 0.91f, true}, Case{"head 0.9", true, 0.9f, false},
                        Case{"body 0.95", false, 0.95f, true}, Case{"body 0.5", false, 0.5f, false}}) {
    SCOPED_TRACE(c.name);
    man_->SetDamage(0.0f, true);
    // Clears the dead state directly, so a case that killed does not decide the next one.
    man_->SetDead(false);
    const int32_t index = c.head ? man_->Type().hitHeadIndex : man_->Type().hitBodyIndex;
    man_->SetHitValueRaw(index, c.hit);
    // The raw hit value is only stored; this call makes the character judge it. A total damage of
    // 0.1 would not kill, so a death can only come from the hit point.
    man_->SetDamage(0.1f, true);
    EXPECT_EQ(man_->IsDead(), c.dies);
    if (c.dies) {
      EXPECT_EQ(man_->turnSpeedWanted, 0.0f);
    }
    // A value left at 0.91 would kill in the following cases too.
    man_->SetHitValueRaw(index, 0.0f);
  }
}

TEST_F(ManDeathTest, TheDeathStartsTheRagdollOnceAndTellsThePlayersNetwork) {
  man_->SetRemotePlayer(7);
  // Starts from a turn in progress, so the zero at the end shows that the death stopped it.
  man_->turnSpeedWanted = 2.0f;
  man_->SetDamage(1.0f, true);
  // The second lethal damage meets a dead body and must add neither a ragdoll nor a notice.
  man_->SetDamage(1.0f, true);
  EXPECT_EQ(steps_.ragdolls, 1);
  ASSERT_EQ(steps_.notices.size(), 1u);
  EXPECT_EQ(steps_.notices[0], 7);
  // An x below -1e38 is close to the lowest float, so the notice carries a place far outside the
  // world and not the body's own.
  EXPECT_LT(steps_.noticeX, -1e38f);
  EXPECT_EQ(man_->turnSpeedWanted, 0.0f);
}

TEST_F(ManDeathTest, WithoutItsOwnNoticeAPlayersDeathSilencesItsVoiceThroughTheRelay) {
  ManWorldSteps plain;
  ManWorldSteps* const recording = InstallManWorldSteps(&plain);
  RecordingVoiceRelay relay;
  man_->SetRemotePlayer(7);
  man_->SetDamage(1.0f, true);
  // Put back before the assertions, because a failing ASSERT returns at once and would leave the
  // slot pointing at the local plain.
  InstallManWorldSteps(recording);
  ASSERT_FALSE(relay.players.empty());
  EXPECT_EQ(relay.players.front(), 7);
  EXPECT_LT(relay.lastX, -1e38f);
}

TEST_F(ManDeathTest, AKilledCharactersUnitIsDeadAndTheDeathMovePlays) {
  man_->SetDamage(1.0f, true);
  EXPECT_EQ(man_->Brain()->lifeState, static_cast<int32_t>(LifeState::Dead));
  NetworkMessageUpdateMan update;
  NetworkMessageContext context(&update, nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
  // Copies from the character into the record, so update then holds what would be sent.
  man_->TransferMsg(context);
  EXPECT_EQ(update.lifeState, static_cast<int32_t>(LifeState::Dead)) << "dead on the wire";
  // The test's moves have no way to "Dead": it is switched to at once.
  EXPECT_EQ(PlayingMove(), Id("Dead"));
}

TEST_F(ManDeathTest, ScreamsKeepThreeSecondsApartAndNoneWithTheHeadGone) {
  struct Case {
    const char* name;
    float gap;
    float head;
    size_t screams;
  };
  for (const Case& c : {Case{"2 s apart", 2.0f, 0.0f, 1}, Case{"4 s apart", 4.0f, 0.0f, 2},
                        Case{"head above 0.9", 4.0f, 0.95f, 0}}) {
    SCOPED_TRACE(c.name);
    sounds_.names.clear();
    // Forgets the previous case's scream, so the first hit of this case is not held back by it.
    man_->whenScreamed = Man::kTimeNever;
    man_->SetHitValueRaw(Head(), c.head);
    man_->OnHitPointDamaged(Head());
    // After 2 s the second hit is too early and one scream is counted; after 4 s both are heard.
    // With the head at 0.95 the gap does not matter.
    Advance(c.gap);
    man_->OnHitPointDamaged(Head());
    EXPECT_EQ(sounds_.names.size(), c.screams);
    man_->SetHitValueRaw(Head(), 0.0f);
    Advance(10.0f);
  }
}

TEST_F(ManDeathTest, AUnitThatCannotActDoesNotScream) {
  man_->Brain()->lifeState = static_cast<int32_t>(LifeState::Dead);
  man_->OnHitPointDamaged(Head());
  // Tries the second reason for silence, no unit at all. It comes last because the brain is needed
  // above.
  man_->ReleaseLinks();
  man_->OnHitPointDamaged(Head());
  EXPECT_TRUE(sounds_.names.empty());
}

}  // namespace
}  // namespace man_death_test
