// The small answers of a character: a hidden corpse has no visible size,
// its own pipe bombs within 300 m go off, the head's wound level follows
// the damage and the "blood" setting, and a refused step's contact state
// comes back.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "entities/camera_shake.h"
#include "entities/entity_fsm_functions.h"
#include "entities/lights/light_reflector.h"
#include "entities/lights/scene_lights.h"
#include "game/characters/man/man_head_object.h"
#include "game/characters/man/man_pipe_bombs.h"
#include "game/characters/man/man_voice_relay.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_type.h"
#include "tests/game/characters/animation/man_animation_fixture.h"

namespace man_small_operations_test {
namespace {

using man_type_test::ManAnimationTest;

// The size is scaled by 1 - hideBody and held at zero: 0.5 leaves half, 1.0 nothing, and 1.5 would
// otherwise give minus half the size. The first size has to be above zero, or the later
// comparisons with zero would prove nothing.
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

// Stands in for the game's knowledge of pipe bombs. It installs itself on construction and takes
// itself out on destruction, so it answers for exactly as long as the local variable lives. An
// entity counts as a bomb when it is in the set, and one placer is given for whichever bomb is
// asked about.
class KnownPipeBombs final : public ManPipeBombs {
 public:
  KnownPipeBombs() { InstallManPipeBombs(this); }
  ~KnownPipeBombs() override { InstallManPipeBombs(nullptr); }
  bool IsPipeBomb(const Entity& entity) const override { return bombs.count(&entity) != 0; }
  const Object* PlacedBy(const Entity& bomb) const override { return placer; }
  void Trigger(Entity& bomb) override { triggered.push_back(&bomb); }
  std::set<const Entity*> bombs;
  const Object* placer = nullptr;
  std::vector<const Entity*> triggered;
};

// A bomb goes off when it is of the right kind, placed by this character and near enough. The list
// is tidied in the same pass: 299 m is triggered and removed, 301 m stays, and the non-bomb and
// the empty entry are dropped without a trigger.
TEST_F(ManAnimationTest, OwnPipeBombsWithin300MetresGoOffAndFartherOnesStayListed) {
  UseSurvivor();
  KnownPipeBombs known;
  known.placer = man_.Get();
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  // Puts the entity straight into the character's list, without AddPipeBomb and its limit, so the
  // list can also hold things that are no bombs. The caller gets a second reference, which keeps
  // the entity alive after the list lets go of it.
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
  // An empty reference is what a bomb that no longer exists looks like in the list. The walk has
  // to pass over it before asking for its kind or position.
  man_->pipeBombs.Add(Ref<EntityAI>());
  man_->TouchOffPipeBombs();
  EXPECT_EQ(known.triggered, std::vector<const Entity*>{near.Get()});
  ASSERT_EQ(man_->pipeBombs.Size(), 1);
  EXPECT_EQ(man_->pipeBombs[0].Get(), far.Get()) << "gone entries and non-bombs leave the list";

  // Someone else's bomb is never set off from here.
  known.placer = nullptr;
  known.triggered.clear();
  man_->pipeBombs.Clear();
  // At 5 m and of the right kind, this bomb meets the other two conditions, so the placer alone
  // can hold it back. The list is emptied first so that the far bomb plays no part.
  bombAt(5.0f, true);
  man_->TouchOffPipeBombs();
  EXPECT_TRUE(known.triggered.empty());
}

// The limit is enforced when a bomb is added: the list stays at 64, the refusal is logged and the
// caller gets false. Ownership is simply membership in the list, so the refused bomb is not owned.
TEST_F(ManAnimationTest, ACharacterKeepsAtMostSixtyFourPipeBombsAndForgetsOneItDeactivated) {
  UseSurvivor();
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  std::vector<Ref<EntityAI>> bombs;
  // The upper bound is inclusive to make one bomb more than the limit. With a limit of 64, indexes
  // 0 to 63 are accepted and the last one is the 65th.
  for (int32_t i = 0; i <= Man::kMaxPipeBombs; ++i) bombs.emplace_back(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  for (int32_t i = 0; i < Man::kMaxPipeBombs; ++i) ASSERT_TRUE(man_->AddPipeBomb(*bombs[i])) << i;
  // Nothing here sets this flag directly. Adding bombs turns it on.
  EXPECT_TRUE(man_->canTouchOff);
  EXPECT_FALSE(man_->CanPlacePipeBomb());
  EXPECT_FALSE(man_->AddPipeBomb(*bombs.back())) << "the 65th is refused";
  EXPECT_TRUE(Logged("a further pipe bomb refused"));
  EXPECT_EQ(man_->pipeBombs.Size(), Man::kMaxPipeBombs);
  EXPECT_TRUE(man_->OwnsPipeBomb(*bombs[3]));
  EXPECT_FALSE(man_->OwnsPipeBomb(*bombs.back()));
  // Removing one bomb leaves 63, which both ends its ownership and opens a place for another.
  man_->RemovePipeBomb(*bombs[3]);
  EXPECT_FALSE(man_->OwnsPipeBomb(*bombs[3]));
  EXPECT_EQ(man_->pipeBombs.Size(), Man::kMaxPipeBombs - 1);
  EXPECT_TRUE(man_->CanPlacePipeBomb());
  // The character belongs to the fixture and outlives this test's locals, so its list is emptied
  // before the bombs and their type go.
  man_->pipeBombs.Clear();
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

// Each saved value differs from the live one set after it, so a field that RestoreGroundContact
// left out would show.
TEST_F(ManAnimationTest, ARestoredContactStateIsTheOneSavedBeforeTheStep) {
  UseSurvivor();
  man_->hideBodySaved = 0.25f;
  man_->waterDepthSaved = 0.4f;
  man_->touchingGroundSaved = true;
  man_->touchingWaterSaved = true;
  man_->speedSaved = Vector3(1, 0, 2);
  // This remembers which moves the last potential check was made for. While it equals the current
  // moves state, the restore leaves the check result alone.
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
  // Playing another move makes the current moves state differ from the remembered one, so the
  // second restore discards 0.3 as belonging to the old move.
  Play("Guarded");
  man_->RestoreGroundContact();
  EXPECT_EQ(man_->potentialCheckResult, Man::kNoPotentialResult) << "other moves need a new check";
}

// UpdateJoinedRegistration brings the frame listening into line with the light. It registers the
// character while a light is held. For a dead one it drops the light, clears the wish for one and
// ends the registration, all in a single call.
TEST_F(ManAnimationTest, ACharacterWithALightListensToTheFramesAndLeavesThemWhenItGoesOut) {
  UseSurvivor();
  // A bare counted object is enough here, because registering depends on whether a light is held
  // and not on what it is.
  man_->lightSource = Ref<RefCount>(new RefCount());
  man_->UpdateJoinedRegistration();
  EXPECT_TRUE(man_->joinedRegistered);
  EXPECT_TRUE(man_->IsFrameListenerRegistered());
  man_->SetDamageRaw(1.0f);
  // Set on purpose just before the update, to show that death overrides a light that is still
  // wanted.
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

// Three updates are made but two are recorded. The one before a player is set reports nothing, and
// the other two carry player 7, first with the real position and then with the one used for the
// dead.
TEST_F(ManAnimationTest, AnotherPlayersVoiceFollowsItsCharacterAndADeadOnesComesFromNowhere) {
  UseSurvivor();
  RecordedVoiceRelay relay;
  man_->UpdateVoicePosition(Vector3(1, 2, 3), Vector3());
  EXPECT_TRUE(relay.told.empty()) << "no player";
  man_->SetRemotePlayer(7);
  // The next step but one writes the life state through the brain, so the test has to stop here if
  // there is none.
  ASSERT_NE(man_->Brain(), nullptr);
  man_->UpdateVoicePosition(Vector3(1, 2, 3), Vector3());
  man_->Brain()->lifeState = static_cast<int32_t>(LifeState::Dead);
  man_->UpdateVoicePosition(Vector3(1, 2, 3), Vector3());
  ASSERT_EQ(relay.told.size(), 2u);
  EXPECT_EQ(relay.told[0].first, 7);
  EXPECT_EQ(relay.told[0].second, Vector3(1, 2, 3));
  // The lowest finite float: a dead character's voice is still reported, but from a height so far
  // below the world that no listener is near it.
  EXPECT_EQ(relay.told[1].second.y, -3.4028235e38f);
}

// Both sides of each comparison are lookups by the same name, one in the character type and one in
// the entity's own table. The type therefore has to offer the very same functions, not others
// under equal names. Actions are looked up twice because entering and leaving a state have
// separate tables.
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

// Items whose "animClass" the moves list or not, and characters whose
// noise drops at the default rate and at a slower one, on moves of two
// "limitGunMovement" values.
class ManUpkeepTest : public man_type_test::ManTypeTest {
 protected:
  // The subclass list gives "injuredlight" index 0 and "Rifle" index 1. Gun says "rifle", so it
  // finds index 1 only if case is ignored. Knife names a class the list lacks and Can names none.
  // Plain and Quiet differ in their noise drop rate, and Stand and Aim in the two values that the
  // blending test mixes.
  ManUpkeepTest() {
    RegisterInventoryItemTypes();
    moveMembers = R"(animationSubclasses[] = {"injuredlight", "Rifle"};)";
    UseMen(R"(class Plain: ManBase {};
              class Quiet: ManBase { alertDropSpeed = 5; };
              class Gun { scope = 2; simulation = "inventoryitem"; model = ""; autoQuickbar = 0; armor = 10;
                          animClass = "rifle"; };
              class Knife: Gun { animClass = "Bayonet"; };
              class Can: Gun { animClass = ""; };)",
           "",
           R"(class Stand: Default { limitGunMovement = 0.2; leaningFactorBeg = 0.5; leaningFactorEnd = 0.5; };
              class Aim: Default { limitGunMovement = 1; leaningFactorBeg = 1; leaningFactorEnd = 1; };)");
    man_ = MakeMan("Plain");
  }
  // The item is let go first and the character second, both before the base fixture's destructor
  // runs.
  ~ManUpkeepTest() override {
    if (man_) man_->SetItemInHands(nullptr);
    man_.Free();
  }
  // The moves are put on the type before the character is made from it. The type is shared, so a
  // second character of the same class gets the same moves.
  Ref<man_test::TestMan> MakeMan(const char* className) {
    ManType& type = *static_cast<ManType*>(BoundType(className));
    type.moveType = TheMovesTypeManBank().Get("TestMoves");
    return man_test::MakeTestMan(type);
  }
  // The cast is unchecked, so the name must be that of an item class such as Gun, not of a
  // character.
  Ref<EntityAI> Item(const char* className) {
    return Ref<EntityAI>(new InventoryItem(static_cast<EntityAIType*>(BoundType(className))));
  }
  int32_t Move(const char* name) const { return man_->Type().moveType->GetMoveId(name); }

  Ref<man_test::TestMan> man_;
};

// An item whose class is not in the list, one with an empty class and empty hands all give -1. The
// index kept by the character and the one in its moves layer must agree after each update.
TEST_F(ManUpkeepTest, TheHandItemsAnimationClassSelectsTheMovesSubclassWithoutRegardToCase) {
  struct Case {
    const char* item;  // null: empty hands
    int32_t subclass;
  };
  // Each row follows the one before, so a subclass left from the last item
  // would show.
  for (const Case c : {Case{"Gun", 1}, Case{"Knife", -1}, Case{"Gun", 1}, Case{nullptr, -1}, Case{"Can", -1},
                       Case{"Gun", 1}}) {
    const Ref<EntityAI> item = c.item != nullptr ? Item(c.item) : Ref<EntityAI>();
    man_->SetItemInHands(item.Get());
    man_->UpdateHandItemVariant();
    EXPECT_EQ(man_->handItemVariantIndex, c.subclass) << (c.item != nullptr ? c.item : "no item");
    EXPECT_EQ(man_->movesLayer.AnimSubclass(), c.subclass) << (c.item != nullptr ? c.item : "no item");
  }
  // The last row left Gun in the hands, so a class name is remembered at this point. Emptying the
  // hands has to clear the name as well as the index.
  man_->SetItemInHands(nullptr);
  man_->UpdateHandItemVariant();
  EXPECT_TRUE(man_->handItemVariantName.IsNull() || man_->handItemVariantName.IsEmpty());
}

// UpdateHandItemVariant is not called here. AdvanceMoves must notice the new item by itself, or
// the character would go on moving with the subclass of what it held before.
TEST_F(ManUpkeepTest, TheMovesStepTakesTheSubclassOfTheItemNowInTheHands) {
  // The layer needs a current move before it can be advanced, so it is started in Stand.
  man_->movesLayer.Reset(man_->ManState().movesState, *man_->Type().moveType, MoveRequest(Move("Stand")));
  const Ref<EntityAI> gun = Item("Gun");
  man_->SetItemInHands(gun.Get());
  int32_t events = 0;
  float x = 0.0f;
  float z = 0.0f;
  float turn = 0.0f;
  man_->AdvanceMoves(events, x, z, turn, 0.1f, 0);
  EXPECT_EQ(man_->movesLayer.AnimSubclass(), 1);
}

// The drop is rate times seconds. Quiet loses 5 in one second, 50 to 45, and Plain loses 20 at the
// default rate, 50 to 30. From 10 the result would be -10 and is held at 0. The row with -3 and no
// time passed shows that the floor applies even when nothing is subtracted.
TEST_F(ManUpkeepTest, OwnNoiseFallsByTheTypesRateAndNeverBelowNothing) {
  const Ref<man_test::TestMan> quiet = MakeMan("Quiet");
  struct Case {
    ::Man* man;
    float noise;
    float deltaT;
    float after;
  };
  for (const Case c : {Case{man_.Get(), 50.0f, 1.0f, 30.0f}, Case{quiet.Get(), 50.0f, 1.0f, 45.0f},
                       Case{man_.Get(), 10.0f, 1.0f, 0.0f}, Case{man_.Get(), 0.0f, 0.5f, 0.0f},
                       Case{man_.Get(), -3.0f, 0.0f, 0.0f}}) {
    c.man->ownNoise = c.noise;
    EXPECT_FLOAT_EQ(c.man->DecayOwnNoise(c.deltaT), c.after) << c.noise << " over " << c.deltaT;
    EXPECT_FLOAT_EQ(c.man->ownNoise, c.after);
  }
}

// The value is factor times the primary plus the rest times the secondary. With 0.25, the limit is
// 0.25 * 1 + 0.75 * 0.2 = 0.4 and the leaning is 0.25 * 1 + 0.75 * 0.5 = 0.625. At factor 0 the
// partner's values come through unmixed.
TEST_F(ManUpkeepTest, ABlendedMoveValueIsThePrimarysAloneFromAlmostFullBlend) {
  struct Case {
    float factor;
    float limit;
    float leaning;
  };
  // Stand (0.2, 0.5) is the partner of Aim (1, 1).
  for (const Case c : {Case{1.0f, 1.0f, 1.0f}, Case{0.9999995f, 1.0f, 1.0f}, Case{0.25f, 0.4f, 0.625f},
                       Case{0.0f, 0.2f, 0.5f}}) {
    MoveState& moves = man_->ManState().movesState;
    moves.primary.move = Move("Aim");
    moves.secondary.move = Move("Stand");
    moves.primaryFactor = c.factor;
    const ManVisualState& state = man_->ManState();
    // The same blending takes a plain field here and a getter function below, chosen at compile
    // time by the template argument.
    EXPECT_NEAR(man_->GetBlendedMoveDouble<&MoveInfoMan::limitGunMovement>(state, -1.0f), c.limit, 1e-6f)
        << c.factor;
    EXPECT_NEAR(man_->GetBlendedMoveDouble<&MoveInfoMan::GetLeaningFactor>(state, -1.0f), c.leaning, 1e-6f)
        << c.factor;
  }
}

// The scene's lights as a scene would keep them.
class KeptSceneLights final : public SceneLights {
 public:
  // Makes this the current scene until the variable goes out of scope. The lights are kept as
  // plain pointers and not owned, so an entry is valid only while the character holds its light.
  KeptSceneLights() { InstallSceneLights(this); }
  ~KeptSceneLights() override { InstallSceneLights(nullptr); }
  bool HasScene() const override { return true; }
  void AddLight(Light& light) override { lights.push_back(&light); }
  std::vector<Light*> lights;
};

// SwitchLightOn does nothing without a record, builds a reflector and hands it to the scene on the
// first real call, and leaves a light that is already there untouched.
TEST_F(ManUpkeepTest, ALightIsMadeFromItsRecordOnceAndNotWithoutOne) {
  KeptSceneLights scene;
  man_->SwitchLightOn(nullptr);
  EXPECT_FALSE(man_->lightSource);
  Ref<FlashLigthInfo> record(new FlashLigthInfo());
  record->color = ConfigColor{1.0f, 0.5f, 0.25f, 1.0f};
  record->ambient = ConfigColor{0.1f, 0.1f, 0.1f, 1.0f};
  record->position = Vector3(0.1f, 0.0f, 0.4f);
  // The length is 2 on purpose. The finished light's direction must come out with length 1, which
  // shows that it is normalised.
  record->direction = Vector3(0.0f, 0.0f, 2.0f);
  record->radius = 30.0f;
  record->angle = 60.0f;
  record->angleInnerRatio = 0.3f;
  // Starts away from zero so that the reset made by switching on can be seen.
  man_->lightRangeTarget = 12.0f;
  man_->SwitchLightOn(record.Get());
  auto* const light = dynamic_cast<LightReflector*>(man_->lightSource.Get());
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->Diffuse().g, 0.5f);
  EXPECT_EQ(light->Ambient().r, 0.1f);
  EXPECT_EQ(light->Radius(), 30.0f);
  EXPECT_NEAR(light->InvRadius(), 1.0f / 30.0f, 1e-7f);
  EXPECT_EQ(light->Cone().angle, 60.0f);
  EXPECT_EQ(light->Frame().Position(), Vector3(0.1f, 0.0f, 0.4f));
  EXPECT_NEAR(light->Frame().Orientation().Direction().z, 1.0f, 1e-6f);
  EXPECT_EQ(man_->lightRangeTarget, 0.0f);
  ASSERT_EQ(scene.lights.size(), 1u);
  EXPECT_EQ(scene.lights[0], light);
  // The second call must neither replace the light nor report it to the scene again, or the scene
  // would list two lights for one character.
  man_->SwitchLightOn(record.Get());
  EXPECT_EQ(man_->lightSource.Get(), light) << "a carried light is kept";
  EXPECT_EQ(scene.lights.size(), 1u);
}

// Fixes the blood setting for the lifetime of the variable and removes itself afterwards.
class FixedBlood final : public ManBloodSetting {
 public:
  explicit FixedBlood(int32_t value) : value_(value) { InstallManBloodSetting(this); }
  ~FixedBlood() override { InstallManBloodSetting(nullptr); }
  int32_t Blood() const override { return value_; }

 private:
  int32_t value_;
};

// CreateHeadObject joins three sources: the head type and wound textures of the character, the
// damage of the head hit point, and the current blood setting. Without a head type it makes
// nothing.
TEST_F(ManUpkeepTest, TheHeadIsDrawnWithTheFaceAndWoundedByTheHeadAndTheBloodSetting) {
  EXPECT_FALSE(man_->CreateHeadObject()) << "no head type, no head";
  ManType& type = const_cast<ManType&>(man_->Type());
  type.hitHeadIndex = type.AddHitPointByName("head", 1.0f, -1);
  // The first character was built from the type before it had a head hit point. A new one is made
  // so that there is a head to damage.
  man_ = MakeMan("Plain");
  man_->headType = Ref<HeadType>(new HeadType());
  man_->woundedFaceA = LoadTexture("faces\\hurt.paa");
  struct Case {
    float damage;
    int32_t blood;
    int32_t wound;
  };
  for (const Case c : {Case{0.95f, 1, 1}, Case{0.95f, 2, 2}, Case{0.5f, 2, 1}, Case{0.4f, 2, 0}}) {
    // Lives for one turn of the loop, so each row's setting is taken out before the next one is
    // installed.
    const FixedBlood blood(c.blood);
    // The damage falls from row to row and the wound falls with it, so the call sets the value and
    // does not add to it.
    man_->ChangeHit(nullptr, type.hitHeadIndex, c.damage, false);
    const Ref<HeadObject> head = man_->CreateHeadObject();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->WoundIndex(), c.wound) << "damage " << c.damage << " blood " << c.blood;
    EXPECT_EQ(head->HeadType().Get(), man_->headType.Get());
    EXPECT_EQ(head->Textures().woundedA.Get(), man_->woundedFaceA.Get());
  }
}

TEST(ManWoundLevels, EachPartIsWoundedByItsOwnThresholdsAndNotAtAllWithoutBlood) {
  struct Case {
    float damage;
    int32_t blood;
    Man::WoundLevels levels;  // head, body, hands, legs
  };
  for (const Case c : {Case{0.95f, 2, {2, 2, 2, 2}}, Case{0.95f, 1, {1, 1, 1, 1}}, Case{0.95f, 0, {0, 0, 0, 0}},
                       Case{0.75f, 2, {1, 1, 2, 2}}, Case{0.4f, 2, {0, 0, 1, 1}}, Case{0.3f, 2, {0, 0, 0, 0}}}) {
    const Man::WoundLevels levels = Man::WoundLevelsOf(c.damage, c.damage, c.damage, c.damage, c.blood);
    const std::string what = "damage " + std::to_string(c.damage) + " blood " + std::to_string(c.blood);
    EXPECT_EQ(levels.head, c.levels.head) << what;
    EXPECT_EQ(levels.body, c.levels.body) << what;
    EXPECT_EQ(levels.hands, c.levels.hands) << what;
    EXPECT_EQ(levels.legs, c.levels.legs) << what;
  }
}

}  // namespace
}  // namespace man_small_operations_test
