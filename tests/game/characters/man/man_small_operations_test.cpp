// The small answers of a character: a hidden corpse has no visible size,
// its own pipe bombs within 300 m go off, the head's wound level follows
// the damage and the "blood" setting, and a refused step's contact state
// comes back.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "entities/entity_fsm_functions.h"
#include "game/characters/man/man_pipe_bombs.h"
#include "game/characters/man/man_voice_relay.h"
#include "tests/game/characters/animation/man_animation_fixture.h"

namespace man_small_operations_test {
namespace {

using man_type_test::ManAnimationTest;

TEST_F(ManAnimationTest, AHiddenCorpseHasNoVisibleSize) {
  UseSurvivor();
  const ObjectVisualState& state = man_->GetVisualState();
  const float whole = man_->VisibleSize(state);
  ASSERT_GT(whole, 0.0f);
  man_->hideBody = 0.5f;
  EXPECT_NEAR(man_->VisibleSize(state), whole * 0.5f, 1e-5f);
  man_->hideBody = 1.0f;
  EXPECT_EQ(man_->VisibleSize(state), 0.0f);
  man_->hideBody = 1.5f;
  EXPECT_EQ(man_->VisibleSize(state), 0.0f) << "never negative";
}

class KnownPipeBombs final : public ManPipeBombs {
 public:
  KnownPipeBombs() { InstallManPipeBombs(this); }
  ~KnownPipeBombs() override { InstallManPipeBombs(nullptr); }
  bool IsPipeBomb(const EntityAI& entity) const override { return bombs.count(&entity) != 0; }
  const Object* PlacedBy(const EntityAI& bomb) const override { return placer; }
  void Trigger(EntityAI& bomb) override { triggered.push_back(&bomb); }
  std::set<const EntityAI*> bombs;
  const Object* placer = nullptr;
  std::vector<const EntityAI*> triggered;
};

TEST_F(ManAnimationTest, OwnPipeBombsWithin300MetresGoOffAndFartherOnesStayListed) {
  UseSurvivor();
  KnownPipeBombs known;
  known.placer = man_.Get();
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  auto bombAt = [&](float x, bool isBomb) {
    Ref<EntityAI> bomb(new EntityAI(nullptr, type.Get(), CreationRecord{}));
    Matrix4 at = kIdentityMatrix4;
    at.position = Vector3(x, 0, 0);
    bomb->Move(at);
    if (isBomb) known.bombs.insert(bomb.Get());
    man_->pipeBombs.Add(bomb);
    return bomb;
  };
  const Ref<EntityAI> near = bombAt(299.0f, true);
  const Ref<EntityAI> far = bombAt(301.0f, true);
  const Ref<EntityAI> notBomb = bombAt(10.0f, false);
  man_->pipeBombs.Add(Ref<EntityAI>());
  man_->TouchOffPipeBombs();
  EXPECT_EQ(known.triggered, std::vector<const EntityAI*>{near.Get()});
  ASSERT_EQ(man_->pipeBombs.Size(), 1);
  EXPECT_EQ(man_->pipeBombs[0].Get(), far.Get()) << "gone entries and non-bombs leave the list";

  // Someone else's bomb is never set off from here.
  known.placer = nullptr;
  known.triggered.clear();
  man_->pipeBombs.Clear();
  bombAt(5.0f, true);
  man_->TouchOffPipeBombs();
  EXPECT_TRUE(known.triggered.empty());
}

TEST(ManHeadWound, TheWoundLevelFollowsTheDamageAndTheBloodSetting) {
  struct Case {
    float damage;
    int32_t blood;
    int32_t index;
  };
  const Case cases[] = {{0.95f, 1, 1}, {0.95f, 2, 2}, {0.9f, 2, 2}, {0.89f, 2, 1},
                        {0.45f, 1, 1}, {0.44f, 2, 0}, {0.0f, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Man::HeadWoundIndex(c.damage, c.blood), c.index) << c.damage << " blood " << c.blood;
  }
}

TEST_F(ManAnimationTest, ARestoredContactStateIsTheOneSavedBeforeTheStep) {
  UseSurvivor();
  man_->hideBodySaved = 0.25f;
  man_->waterDepthSaved = 0.4f;
  man_->touchingGroundSaved = true;
  man_->touchingWaterSaved = true;
  man_->speedSaved = Vector3(1, 0, 2);
  man_->lastPrimaryState = man_->ManState().movesState;
  man_->potentialCheckResult = 0.3f;
  man_->hideBody = 0.9f;
  man_->waterDepth = 0.0f;
  man_->SetLandContact(false);
  man_->ManState().SetSpeed(Vector3(0, -5, 0));
  man_->RestoreGroundContact();
  EXPECT_EQ(man_->hideBody, 0.25f);
  EXPECT_EQ(man_->waterDepth, 0.4f);
  EXPECT_TRUE(man_->IsOnLand());
  EXPECT_EQ(man_->ManState().Speed().z, 2.0f);
  EXPECT_EQ(man_->potentialCheckResult, 0.3f) << "the same moves keep the last check";
  Play("Guarded");
  man_->RestoreGroundContact();
  EXPECT_EQ(man_->potentialCheckResult, Man::kNoPotentialResult) << "other moves need a new check";
}

TEST_F(ManAnimationTest, ACharacterWithALightListensToTheFramesAndLeavesThemWhenItGoesOut) {
  UseSurvivor();
  man_->lightSource = Ref<RefCount>(new RefCount());
  man_->UpdateJoinedRegistration();
  EXPECT_TRUE(man_->joinedRegistered);
  EXPECT_TRUE(man_->IsFrameListenerRegistered());
  man_->SetDamageRaw(1.0f);
  man_->lightWanted = true;
  man_->UpdateJoinedRegistration();
  EXPECT_FALSE(man_->joinedRegistered) << "a corpse shines no light";
  EXPECT_FALSE(man_->IsFrameListenerRegistered());
  EXPECT_FALSE(man_->lightSource);
  EXPECT_FALSE(man_->lightWanted);
}

class RecordedVoiceRelay final : public ManVoiceRelay {
 public:
  RecordedVoiceRelay() { InstallManVoiceRelay(this); }
  ~RecordedVoiceRelay() override { InstallManVoiceRelay(nullptr); }
  void SetVoicePosition(int32_t player, const Vector3& position, const Vector3&) override {
    told.push_back({player, position});
  }
  std::vector<std::pair<int32_t, Vector3>> told;
};

TEST_F(ManAnimationTest, AnotherPlayersVoiceFollowsItsCharacterAndADeadOnesComesFromNowhere) {
  UseSurvivor();
  RecordedVoiceRelay relay;
  man_->UpdateVoicePosition(Vector3(1, 2, 3), Vector3());
  EXPECT_TRUE(relay.told.empty()) << "no player";
  man_->SetRemotePlayer(7);
  ASSERT_NE(man_->Brain(), nullptr);
  man_->UpdateVoicePosition(Vector3(1, 2, 3), Vector3());
  man_->Brain()->lifeState = static_cast<int32_t>(LifeState::Dead);
  man_->UpdateVoicePosition(Vector3(1, 2, 3), Vector3());
  ASSERT_EQ(relay.told.size(), 2u);
  EXPECT_EQ(relay.told[0].first, 7);
  EXPECT_EQ(relay.told[0].second, Vector3(1, 2, 3));
  EXPECT_EQ(relay.told[1].second.y, -3.4028235e38f);
}

TEST_F(ManAnimationTest, ACharactersStateMachinesKnowTheEntitysFunctions) {
  UseSurvivor();
  const ManType& type = man_->Type();
  for (const char* name : {"true", "false", "const", "fsmFinished"}) {
    EXPECT_EQ(type.GetFSMConditionFactory().Find(name), EntityFSMConditions().Find(name)) << name;
  }
  for (const char* name : {"nothing", "createFSM", "deleteFSM"}) {
    EXPECT_EQ(type.GetFSMActionInFactory().Find(name), EntityFSMActionsIn().Find(name)) << name;
    EXPECT_EQ(type.GetFSMActionOutFactory().Find(name), EntityFSMActionsOut().Find(name)) << name;
  }
}

}  // namespace
}  // namespace man_small_operations_test
