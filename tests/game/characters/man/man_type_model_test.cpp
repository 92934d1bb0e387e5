// A character type bound to its model: memory points with their
// fallbacks, the pilot level, the moves and their skeleton, the collision
// mapping, the limb chains with the weapon bone, the action maps of the
// moves, and what the release gives back.

#include <gtest/gtest.h>

#include <string>

#include "game/characters/man/man_type.h"
#include "tests/game/characters/man/man_type_fixture.h"

namespace man_type_test {
namespace {

// The survivor's limb chains and memory points as the sample configures
// them.
inline constexpr const char* kSurvivorKeys = R"(
    weaponBone = "Weapon";
    leftArmToElbow[] = {"leftarm", 1}; leftArmFromElbow[] = {"leftforearm", 1}; leftHand[] = {"lefthand"};
    leftWrist = "lefthand"; leftShoulder = "leftarm"; leftArmPoints[] = {"l_shoulder", "l_elbow", "l_elbow_axis", "l_wrist"};
    rightArmToElbow[] = {"rightarm", 1}; rightArmFromElbow[] = {"rightforearm", 1}; rightHand[] = {"righthand"};
    rightWrist = "righthand"; rightShoulder = "rightarm";
    rightArmPoints[] = {"r_shoulder", "r_elbow", "r_elbow_axis", "r_wrist"};
    leftLegToKnee[] = {"leftupleg", 1}; leftLegFromKnee[] = {"leftleg", 1}; leftFoot[] = {"leftfoot"};
    leftHeel = "leftfoot"; leftHip = "leftupleg"; leftLegPoints[] = {"l_hip", "l_knee", "l_knee_axis", "l_ankle"};
)";

// A model without a memory level and without a pilot level.
inline constexpr const char* kBareModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-0.2, 0, -0.2], "max": [0.2, 1.8, 0.2], "selection": "body"}]},
    {"resolution": 2.0, "boxes": [{"min": [-0.2, 0, -0.2], "max": [0.2, 1.8, 0.2], "selection": "body"}]}
  ]
})";

// The constructor sets moveMembers and moveActionMaps, which UseMen splices into the moves class
// text, so both must be filled before a test calls UseSurvivors or UseMen. A test that changes
// them afterwards changes nothing in the configuration already parsed.
class ManTypeModelTest : public ManTypeTest {
 protected:
  ManTypeModelTest() {
    // "nowhere" and 5 are chosen to have no counterpart in the survivor model, so each mapping has
    // one entry that fails to resolve next to entries that do. "injuredlight" has to match the
    // class of that name inside Stand.
    moveMembers = R"(collisionVertexPattern[] = {"head_top", "feet", "nowhere", "hand_r"};
                     collisionGeomCompPattern[] = {1, 2, 5}; animationSubclasses[] = {"injuredlight"};)";
    // The two maps differ in their Stop action, and Stand uses one for itself and the other for
    // its injured subclass, so a lookup that ignores the subclass returns the wrong map.
    moveActionMaps = R"(class StandActions: NoActions { Stop = "Stand"; };
                        class LimpActions: NoActions { Stop = "Idle"; };)";
  }
  // The model goes into the bank under the name the Survivor class asks for; EnterSampleModel adds
  // the ".p3d" ending. The extra classes are placed after Survivor in the text, so they can derive
  // from it and override single keys.
  void UseSurvivors(const std::string& classes) {
    EnterSurvivorModel("test\\survivor");
    UseMen(std::string("class Survivor: ManBase { model = \"test\\survivor\";") + kSurvivorKeys + "};" + classes, "",
           R"(class Stand: Default { Actions = "StandActions"; class injuredlight { Actions = "LimpActions"; }; };
              class Idle: Default {};)");
  }
};

TEST_F(ManTypeModelTest, TheSurvivorBindsItsPointsMovesSkeletonCollisionAndLimbs) {
  UseSurvivors("");
  const ManType* const man = Man("Survivor");
  ASSERT_NE(man, nullptr);
  const LODShape* const model = man->GetShape();
  ASSERT_NE(model, nullptr);
  for (const int32_t point : {man->pilotPointIndex, man->stepLPointIndex, man->stepRPointIndex, man->aimPointIndex,
                              man->cameraTargetPointIndex, man->aimingAxisPointIndex, man->leaningAxisPointIndex,
                              man->headAxisPointIndex, man->handGrenadePointIndex, man->leftHandPointIndex,
                              man->rightHandPointIndex, man->commonDamagePointIndex}) {
    EXPECT_GE(point, 0);
  }
  // Distinct indices show that each point was found under its own name. When the head axis or the
  // camera target is missing, it takes the index of the other point in its pair, and the check for
  // a non-negative index alone would still pass.
  EXPECT_NE(man->headAxisPointIndex, man->aimingAxisPointIndex);
  EXPECT_NE(man->cameraTargetPointIndex, man->aimPointIndex);
  EXPECT_EQ(man->pilotLevel, 1) << "the level of resolution 1100";

  ASSERT_TRUE(man->moveType);
  // The bank finds the type under the lower case name although the class is written "TestMoves".
  EXPECT_EQ(man->moveType.Get(), TheMovesTypeManBank().Find("testmoves"));
  EXPECT_NE(model->skeleton.Get(), nullptr) << "the model took a use of the skeleton";
  EXPECT_GE(man->boneHeadIndex, 0);
  EXPECT_EQ(man->boneLEyeIndex, -1) << "an empty bone name";

  // The mapping keeps one entry for each pattern entry, so positions stay aligned with the
  // pattern: "nowhere" stands third and leaves -1 at index 2, while "hand_r" after it still lands
  // at index 3.
  ASSERT_EQ(man->collisionVertexIndex.Size(), 4);
  EXPECT_GE(man->collisionVertexIndex[0], 0);
  EXPECT_GE(man->collisionVertexIndex[1], 0);
  EXPECT_EQ(man->collisionVertexIndex[2], -1);
  EXPECT_GE(man->collisionVertexIndex[3], 0);
  // The component mapping keeps its places in the same way: the pattern {1, 2, 5} gives two found
  // components and -1 for number 5.
  ASSERT_EQ(man->collisionComponentIndex.Size(), 3);
  EXPECT_GE(man->collisionComponentIndex[0], 0);
  EXPECT_GE(man->collisionComponentIndex[1], 0);
  EXPECT_EQ(man->collisionComponentIndex[2], -1);
  EXPECT_EQ(man->mainComponentIndex.Size(), 1);
  EXPECT_EQ(LoggedCount("Wrong vertex mapping for person collision geometry found in test\\survivor.p3d. "
                        "Selection nowhere not found"),
            1);
  // The two spaces before "for" are part of the expected message, so tidying them here alone would
  // make the count miss.
  EXPECT_EQ(LoggedCount("Wrong geometry convex component mapping  for person collision geometry found in "
                        "test\\survivor.p3d. Convex component number 5. not found"),
            1);

  // Both arms and the left leg have full chains in kSurvivorKeys. The right leg keys keep the
  // empty values of ManBase, and its chain therefore gets no rest pose.
  EXPECT_TRUE(man->ikHandLeft.HasRestPose());
  EXPECT_TRUE(man->ikHandRight.HasRestPose());
  EXPECT_TRUE(man->ikLegsLeft.HasRestPose());
  EXPECT_FALSE(man->ikLegsRight.HasRestPose()) << "no right leg configured";
  EXPECT_EQ(man->weaponBoneIndex, man->moveType->GetSkeleton()->FindBoneNoCase("weapon")) << "mixed case found";
  // Two failed lookups would both give -1 and compare equal above, so the index must also be shown
  // to be a real one.
  EXPECT_GE(man->weaponBoneIndex, 0);
}

// Both classes derive from Survivor and override one or two keys, so each difference from the full
// survivor comes from those keys alone.
TEST_F(ManTypeModelTest, AnArmWithoutWristOrAMissingHeadAxisFallsBack) {
  UseSurvivors(R"(
    class OneArmed: Survivor { rightWrist = ""; };
    class Stiff: Survivor { memoryPointHeadAxis = "no_such_point"; memoryPointCameraTarget = "nor_this"; };)");
  // The class still inherits weaponBone = "Weapon", a bone the skeleton has. The -1 therefore
  // comes from the empty right wrist: without a complete right arm the weapon bone stays unset.
  EXPECT_EQ(Man("OneArmed")->weaponBoneIndex, -1);
  const ManType* const stiff = Man("Stiff");
  // This has to hold first, since two unresolved axes would also be equal to each other.
  EXPECT_GE(stiff->aimingAxisPointIndex, 0);
  EXPECT_EQ(stiff->headAxisPointIndex, stiff->aimingAxisPointIndex);
  EXPECT_EQ(stiff->cameraTargetPointIndex, stiff->aimPointIndex);
}

TEST_F(ManTypeModelTest, AModelWithoutMemoryOrPilotLevelLeavesPointsUnresolvedAndTakesTheLastLevel) {
  EnterModel("test\\bare", kBareModel);
  // In the raw string the single backslash is literal, so this is the same name that EnterModel
  // received with an escaped one.
  UseMen(R"(class Bare: ManBase { model = "test\bare"; };)");
  const ManType* const bare = Man("Bare");
  for (const int32_t point : {bare->pilotPointIndex, bare->stepLPointIndex, bare->aimPointIndex,
                              bare->cameraTargetPointIndex, bare->headAxisPointIndex, bare->leftHandPointIndex,
                              bare->commonDamagePointIndex, bare->handsProxyIndex}) {
    EXPECT_EQ(point, -1);
  }
  // The bare model has two levels, indices 0 and 1, so the last one is 1. The survivor also
  // reports 1, but there because of the level's resolution.
  EXPECT_EQ(bare->pilotLevel, 1);
  EXPECT_EQ(bare->collisionVertexIndex.Size(), 0) << "no geometry level, no mapping";
}

TEST_F(ManTypeModelTest, ActionMapsComeFromTheSubclassTheMoveOrTheMovesDefault) {
  UseSurvivors("");
  const ManType* const man = Man("Survivor");
  ASSERT_TRUE(man->moveType);
  const MovesTypeMan& moves = *man->moveType;
  const int32_t stand = moves.GetMoveId("stand");
  const int32_t light = moves.InjurySubclass(MoveInjuryState::Light);
  // A subclass of -1 asks for the move's own map, here StandActions, while the light injury
  // subclass leads to LimpActions. Both lookups use the same move, so the differing pointers come
  // from the subclass.
  const ActionMap* const own = man->GetActionMap(stand, -1);
  const ActionMap* const limp = man->GetActionMap(stand, light);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(limp, nullptr);
  EXPECT_NE(own, limp);
  EXPECT_EQ(limp, moves.GetMoveActionMap(stand, light));
  // Without a valid move there is no state to ask, and the type answers with the default map of
  // its moves instead of null.
  EXPECT_EQ(man->GetActionMap(-1, -1), moves.NoActions().Get());
}

TEST_F(ManTypeModelTest, ReleasingTheModelDropsTheMovesAndTheSkeletonUse) {
  UseSurvivors("");
  // Man hands out a const pointer, but DeinitShape changes the type, so the test has to cast the
  // const away.
  ManType* const man = const_cast<ManType*>(Man("Survivor"));
  // This raw pointer stays valid after DeinitShape because the fixture's models_ list holds its
  // own reference to the model. The use count read below depends on that.
  LODShape* const model = man->GetShape();
  ASSERT_NE(model, nullptr);
  ASSERT_TRUE(model->skeleton);
  // The entity type holds a use of its own while it holds the model.
  const int32_t uses = model->skeletonUses;
  man->DeinitShape();
  EXPECT_FALSE(man->moveType);
  EXPECT_EQ(TheMovesTypeManBank().Find("testmoves"), nullptr) << "the last holder went";
  EXPECT_EQ(model->skeletonUses, uses - 1) << "the character type's own use was given back";
  EXPECT_FALSE(Logged("released more often than it was taken"));
}

}  // namespace
}  // namespace man_type_test
