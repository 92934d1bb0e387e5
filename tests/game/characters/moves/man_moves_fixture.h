#pragma once
// Character moves classes written as configuration text: a "Default" move
// with every key the character's move records read, blend sets over a
// small skeleton, and capsule models answered by a fake model.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "game/characters/moves/collision_capsule_bank.h"
#include "game/characters/moves/moves_type_man.h"
#include "tests/modelanim/moves/moves_fixture.h"
#include "tests/modelanim/skeletal/fake_model_view.h"

namespace man_moves_test {

// The keys of a character move (common flags, move values, blend sets).
inline constexpr const char* kManMoveKeys = R"(
    disableWeapons = 0; enableOptics = 1; showWeaponAim = 1; forceAim = 0; enableMissile = 0;
    enableBinocular = 0; showItemInHand = 0; showItemInRightHand = 0; showHandGun = 0; canPullTrigger = 1;
    headBobStrength = 0; headBobMode = 0; rightHandIKCurve[] = {}; leftHandIKCurve[] = {};
    collisionShape = "capsule.p3d"; hasCollShapeSafe = 0; collisionShapeSafe = "";
    disableWeaponsLong = 0; enableAutoActions = 0; enableDirectControl = 1; onLandBeg = 1; onLandEnd = 1;
    onLadder = 0; duty = 0.1; aiming = "aimingDefault"; aimingBody = "aimingDefault"; leaning = "aimingDefault";
    legs = "aimingDefault"; head = "aimingDefault"; leaningFactorBeg = 1; leaningFactorEnd = 1;
    leaningFactorZeroPoint = -1; variantAfter[] = {5, 10, 20}; boundingSphere = 1.5; limitGunMovement = 0.2;
    aimPrecision = 1; visibleSize = 1; weaponIK = 0; canBlendStep = 0;
    variantsPlayer[] = {}; variantsAI[] = {""};
    mask = "aimingDefault";
)";

// A moves class of the states and further members; actions Stop, Default,
// Die (and more when `actions` names them); blend sets aimingDefault and
// aimingNo over the bone "spine".
inline std::string ManMovesClassText(const std::string& states, const std::string& members = "",
                                     const std::string& className = "TestMoves",
                                     const std::string& actions = "Stop = \"\"; Default = \"\"; Die = \"\";",
                                     const std::string& actionMaps = "") {
  std::string text = moves_test::MovesClassText(states, members + R"(
    class BlendAnims { aimingDefault[] = {"spine", 1}; aimingNo[] = {}; shakeLegs[] = {"spine", 0.5}; };
  )", actionMaps);
  // The base text's move defaults gain the character's keys.
  const std::string base = "connectAs = \"\";";
  const size_t at = text.find(base);
  if (at != std::string::npos) text.insert(at + base.size(), kManMoveKeys);
  if (className != "TestMoves") text.replace(text.find("class TestMoves"), 15, "class " + className);
  const std::string plainActions = "class ManActions { Stop = \"\"; Default = \"\"; Die = \"\"; };";
  const size_t actionsAt = text.find(plainActions);
  if (actionsAt != std::string::npos) text.replace(actionsAt, plainActions.size(), "class ManActions { " + actions + " };");
  return text;
}

// Capsule models by name; a name it does not know has no model.
class FakeCapsuleModels final : public CapsuleModelSource {
 public:
  FakeCapsuleModels() : previous_(InstallCapsuleModels(this)) {}
  ~FakeCapsuleModels() override { InstallCapsuleModels(previous_); }
  std::unique_ptr<AnimatedModelView> Load(const RString& name) override {
    ++loads[name.CStr()];
    const auto found = models.find(name.CStr());
    if (found == models.end()) return nullptr;
    return std::make_unique<model_view_test::FakeModelView>(found->second);
  }
  bool IsReady(const RString& name) override { return !stalled; }

  std::map<std::string, model_view_test::FakeModelView> models;
  std::map<std::string, int> loads;
  bool stalled = false;

 private:
  CapsuleModelSource* previous_;
};

// The moves text in a fresh global configuration, loaded as a character's
// moves through their bank.
class LoadedManMoves {
 public:
  explicit LoadedManMoves(const std::string& text) : skeletons({"spine", "head"}) {
    moves_test::ParseInto(global.Config(), text);
    TheMovesTypeManBank().SetAnimations(&animations);
    TheMovesTypeGestureManBank().SetAnimations(&animations);
  }
  ~LoadedManMoves() {
    TheMovesTypeManBank().SetAnimations(nullptr);
    TheMovesTypeGestureManBank().SetAnimations(nullptr);
  }
  Ref<MovesTypeMan> Load(const char* name = "TestMoves") { return TheMovesTypeManBank().Get(name); }

  vorn::test::GlobalConfigScope global;
  moves_test::FixedSkeletonBank skeletons;
  moves_test::FakeAnimations animations;
  FakeCapsuleModels capsules;
};

}  // namespace man_moves_test
