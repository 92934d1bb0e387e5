#pragma once
// Character classes of a test configuration made through a type bank: the
// "soldier" simulation makes character types, whose moves, skeleton and
// talk topics come from the same global configuration.

#include <cctype>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "entities/entity_creation.h"
#include "game/characters/character_types.h"
#include "game/characters/man/man_type.h"
#include "models/shape_bank.h"
#include "tests/config/readers/global_config_scope.h"
#include "tests/entities/type_model_fixtures.h"
#include "tests/game/characters/moves/man_moves_fixture.h"
#include "tests/support/source_tree.h"
#include "tools/model_builder/model_builder.h"

namespace man_type_test {

// Every key a character class reads, in a base class "ManBase" of the
// "soldier" simulation without a model, on the moves "TestMoves".
inline constexpr const char* kManBase = R"(
  class ManBase {
    scope = 2; simulation = "soldier"; model = ""; isMan = 1; audible = 1;
    minGunElev = -60; maxGunElev = 60; minGunTurn = -90; maxGunTurn = 90; minGunTurnAI = -30; maxGunTurnAI = 30;
    class HeadLimits { initAngleY = 0; minAngleY = -90; maxAngleY = 90; initAngleX = 0; minAngleX = -60;
                       maxAngleX = 60; minAngleZ = -30; maxAngleZ = 30; rotZRadius = 0.2; };
    minHeadTurnAI = -70; maxHeadTurnAI = 70; extCameraPosition[] = {0.3, 1.6, -2}; extCameraSpeedBound[] = {1, 5};
    canHideBodies = 1; canDeactivateMines = 0; useInternalLODInVehicles = 0;
    lyingLimitSpeedHiding = 0.8; crouchProbabilityHiding = 0.3; lyingLimitSpeedCombat = 1.8;
    crouchProbabilityCombat = 0.4; lyingLimitSpeedStealth = 2; maxTurnAngularVelocity = 5; costTurnCoef = 0.2;
    hitSounds[] = {}; vegetationSounds[] = {}; woman = 0; genericNames = "Men"; faceType = "Man";
    glassesEnabled = 0; identityTypes[] = {"Head", "Head", "Face"};
    boneHead = "head"; boneHeadCutScene = ""; boneLEye = ""; boneREye = ""; boneLEyelidUp = "";
    boneREyelidUp = ""; boneLEyelidDown = ""; boneREyelidDown = ""; boneLPupil = ""; boneRPupil = "";
    class TalkTopics {}; class SoundBreath {}; class HitDamage {};
    moves = "TestMoves"; weaponBone = ""; triggerAnim = ""; wounds[] = {};
    memoryPointPilot = "pilot"; memoryPointLStep = "footstepl"; memoryPointRStep = "footstepr";
    memoryPointAim = "aimpoint"; memoryPointCameraTarget = "camera"; memoryPointAimingAxis = "aiming_axis";
    memoryPointLeaningAxis = "leaning_axis"; memoryPointHeadAxis = "head_axis"; memoryPointHandGrenade = "granat";
    memoryPointCommonDamage = "damage";
    selectionHeadWound = ""; selectionBodyWound = ""; selectionLArmWound = ""; selectionRArmWound = "";
    selectionLLegWound = ""; selectionRLegWound = ""; selectionPersonality = ""; selectionHeadHide = "";
    leftArmToElbow[] = {}; leftArmFromElbow[] = {}; leftHand[] = {}; leftWrist = ""; leftShoulder = "";
    leftArmPoints[] = {}; rightArmToElbow[] = {}; rightArmFromElbow[] = {}; rightHand[] = {}; rightWrist = "";
    rightShoulder = ""; rightArmPoints[] = {}; leftLegToKnee[] = {}; leftLegFromKnee[] = {}; leftFoot[] = {};
    leftHeel = ""; leftHip = ""; leftLegPoints[] = {}; rightLegToKnee[] = {}; rightLegFromKnee[] = {};
    rightFoot[] = {}; rightHeel = ""; rightHip = ""; rightLegPoints[] = {};
  };
)";

inline constexpr const char* kPlainActions = "Stop = \"\"; Default = \"\"; Die = \"\";";

inline const std::vector<std::string> kHumanBones = {
    "pelvis", "spine", "spine1", "spine2", "spine3", "neck", "head", "leftshoulder", "leftarm", "leftforearm",
    "lefthand", "rightshoulder", "rightarm", "rightforearm", "righthand", "weapon", "leftupleg", "leftleg",
    "leftfoot", "lefttoebase", "rightupleg", "rightleg", "rightfoot", "righttoebase"};

class ManTypeTest : public entities_test::TypeModelTest {
 protected:
  ManTypeTest() : skeletons_(kHumanBones) {
    RegisterCharacterTypes();
    // A moves type another fixture still holds (a benchmark's scene kept
    // for its whole run) would be handed out for this one's moves class of
    // the same name, built from that fixture's configuration.
    TheMovesTypeManBank().Clear();
    TheMovesTypeGestureManBank().Clear();
    TheMovesTypeManBank().SetAnimations(&animations_);
    TheMovesTypeGestureManBank().SetAnimations(&animations_);
  }
  ~ManTypeTest() override {
    types_.clear();
    bank_.ReleaseCache();
    bank_.Clear();
    TheMovesTypeManBank().SetAnimations(nullptr);
    TheMovesTypeGestureManBank().SetAnimations(nullptr);
    for (const char* simulation : {"soldierold", "soldier"}) VehicleTypeClasses().Register(simulation, nullptr);
  }

  // The character classes (deriving from ManBase) with the moves and any
  // further root classes, all in the global configuration.
  void UseMen(const std::string& classes, const std::string& roots = "",
              const std::string& states = "class Stand: Default {};") {
    const std::string text = "class CfgVehicles {" + std::string(kManBase) + classes + "};" +
                             man_moves_test::ManMovesClassText(states, moveMembers, "TestMoves", kPlainActions, moveActionMaps) + roots;
    entities_test::ParseConfig(global_.Config(), text);
    bank_.SetConfig(&global_.Config());
  }

  const ManType* Man(const char* className) { return static_cast<const ManType*>(BoundType(className)); }

  // The sample's survivor model, built from its description, entered under
  // the name.
  LODShape* EnterSurvivorModel(const std::string& name) {
    return EnterSampleModel("data/sample/models/survivor_sample.json", name);
  }

  // A sample model built from its description (a path in the source tree)
  // and entered in the shape bank under the name, for the readers that ask
  // with those bank flags (a type's model: shadowed).
  LODShape* EnterSampleModel(const char* description, const std::string& name,
                             int32_t bankFlags = shape_bank_flags::kShadow) {
    const std::string path = (vorn::test::SourceTree() / description).string();
    std::string key = name + ".p3d";
    std::string error;
    Ref<LODShape> model = model_builder::BuildModelFromFile(path.c_str(), key.c_str(), error);
    EXPECT_TRUE(model) << error;
    if (!model) return nullptr;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    model->bankName = InternedString(key.c_str());
    model->bankFlags = bankFlags;
    GShapeBank().Names().Add(model.Get());
    models_.push_back(model);
    return model.Get();
  }

  // Members of the moves class beyond the states, and action maps of its
  // "Actions" class.
  std::string moveMembers;
  std::string moveActionMaps;
  vorn::test::GlobalConfigScope global_;
  moves_test::FixedSkeletonBank skeletons_;
  moves_test::FakeAnimations animations_;
  man_moves_test::FakeCapsuleModels capsules_;
};

}  // namespace man_type_test
