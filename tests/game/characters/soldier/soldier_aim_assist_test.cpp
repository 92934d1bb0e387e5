// The soldier's aim assistance over the sample island with the sample's
// own creatures: a soldier of the sample configuration raises his weapon
// with target snapping switched on, and the helper looks along his view
// through the island's landscape, finds the creature standing there by
// its geometry, reads the creature's bones (the deer's from its
// animation-physics mesh, the infected's from its figure) and snaps onto
// them; a dead one or one beside the view is no target.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "config/param_class.h"
#include "game/characters/light_ai/animal.h"
#include "game/characters/man/resource_character_anim.h"
#include "game/characters/soldier/soldier.h"
#include "game/characters/soldier/soldier_aim_assist.h"
#include "landscape/landscape.h"
#include "landscape/object_list.h"
#include "tests/animation/animation_test_log.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/game/characters/light_ai/light_ai_fixture.h"
#include "tests/game/characters/sample_island_ground.h"
#include "tests/support/source_tree.h"

namespace soldier_aim_assist_test {
namespace {

// Where the soldier stands on the island, looking north (+z).
const Vector3 kSoldierAt(450.0f, 0.0f, 330.0f);

struct SampleCreatureScene {
  zrn::animation_test::LogLines log;
  gamelib::anim_phys_test::AnimPhysSampleScene scene;
};

class SoldierAimAssistTest : protected SampleCreatureScene, public light_ai_test::LightAITest {
 protected:
  // The infected's figure comes from the resource manager, as on the
  // server.
  SoldierAimAssistTest() : previousAnimResources_(InstallCharacterAnimResources(&animResources_)) {
    const std::string text = vorn::test::ReadSourceFile("data/sample/models/config.cpp");
    EXPECT_FALSE(text.empty());
    entities_test::ParseConfig(global_.Config(), vorn::test::WithoutLineComments(text));
    // Snapping on, along the spine and head of both kinds of creature.
    ParamClass* const parameters = global_.Config().AddClass("CfgAimHelperParameters");
    ParamClass* const snapping = parameters->AddClass("TargetSnapping");
    snapping->Add("enabled", "1");
    snapping->Add("framesPerSnapAnim", "4");
    for (const char* pairs : {"animalBonePairs", "humanBonePairs"}) {
      const ParamEntryPtr bones = snapping->AddArray(pairs);
      for (const char* bone : {"pelvis", "spine2", "head"}) bones->AddValue(bone);
    }
    bank_.SetConfig(&global_.Config());
    // Without a fire geometry of its own the survivor's shots and looks
    // meet its geometry, as when the server reads the model's file.
    if (LODShape* const survivor = EnterSurvivorModel("structures\\survivor_sample")) {
      survivor->ApplyGeometryProperties();
    }
  }
  ~SoldierAimAssistTest() override { InstallCharacterAnimResources(previousAnimResources_); }

  float Surface(const Vector3& at) const { return island_.Surface(at); }
  static Matrix4 OnGroundFacingNorth(const Vector3& at, float ground) {
    Matrix4 frame = kIdentityMatrix4;
    frame.position = Vector3(at.x, ground, at.z);
    return frame;
  }

  Ref<Soldier> MakeSoldier() {
    auto* const type = dynamic_cast<ManType*>(BoundType("SurvivorSoldier_Sample"));
    EXPECT_NE(type, nullptr);
    if (type == nullptr) return Ref<Soldier>();
    Ref<Soldier> soldier(static_cast<Soldier*>(CreateSoldier(*type, true, CreationRecord{})));
    soldier->SetTransform(OnGroundFacingNorth(kSoldierAt, Surface(kSoldierAt)));
    return soldier;
  }

  // A creature of the class standing on the ground at the point, in the
  // island's landscape, its pose evaluated once.
  LightAI* Place(const char* className, const Vector3& at) {
    if (const auto* const animal = dynamic_cast<const AnimalType*>(&TypeOf(className))) {
      if (animal->AgentType() != nullptr) scene.WaitForClips(*animal->AgentType(), {"idle"});
    }
    Ref<LightAI> creature = Make(className);
    EXPECT_TRUE(creature) << className;
    if (!creature) return nullptr;
    creature->SetTransform(OnGroundFacingNorth(at, Surface(at)));
    creature->Simulate(0.05f, 0);
    island_.landscape->AddObject(*creature, nullptr, nullptr, false);
    RefreshCellBounds();
    creatures_.push_back(creature);
    return creature.Get();
  }
  void RefreshCellBounds() {
    Landscape& landscape = *island_.landscape;
    for (int z = 0; z <= landscape.GetScenery()._landRangeMask; ++z) {
      for (int x = 0; x <= landscape.GetScenery()._landRangeMask; ++x) {
        if (ObjectListFull* const list = landscape._objectGrid.Get(x, z)) list->RecomputeBounds();
      }
    }
  }

  ResourceCharacterAnimResources animResources_;
  CharacterAnimResources* previousAnimResources_;
  SampleIslandGround island_;
  std::vector<Ref<LightAI>> creatures_;
};

TEST_F(SoldierAimAssistTest, RaisingTheWeaponSnapsOntoTheSampleCreatureAheadAndNotOntoADeadOrAsideOne) {
  const struct {
    const char* what;
    const char* className;
    Vector3 offset;  // from the soldier
    bool dead;
    bool target;
    // The deer's agent evaluates its graph as it steps; the infected's
    // graph is driven by its controller, which the test's brains leave
    // still, so its bones stand at its feet.
    bool posed;
  } cases[] = {
      {"a deer 12 m ahead", "Deer_Sample", {0.0f, 0.0f, 12.0f}, false, true, true},
      {"an infected 20 m ahead", "ZombieM_Sample", {0.0f, 0.0f, 20.0f}, false, true, false},
      {"a dead deer ahead", "Deer_Sample", {0.0f, 0.0f, 12.0f}, true, false, true},
      {"a deer 4 m beside the view", "Deer_Sample", {4.0f, 0.0f, 12.0f}, false, false, true},
      {"a deer beyond the 45 m reach", "Deer_Sample", {0.0f, 0.0f, 60.0f}, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LightAI* const creature = Place(c.className, kSoldierAt + c.offset);
    ASSERT_NE(creature, nullptr);
    if (c.dead) creature->SetDead(true);
    Ref<Soldier> soldier = MakeSoldier();
    ASSERT_TRUE(soldier);
    auto* const assist = dynamic_cast<SoldierAimAssist*>(soldier->aimHelper.get());
    ASSERT_NE(assist, nullptr) << "a soldier's helper is the aim assistance";

    assist->Arm(WeaponModePtr());
    EXPECT_EQ(assist->Helper().Target(), c.target ? creature : nullptr);
    if (c.target) {
      // The snap point lies on the creature's body, between its pelvis and
      // head, and the helper turns the aim in steps.
      const Vector3 point = assist->Helper().ClosestBonePoint(*creature, true);
      const Vector3 feet = creature->GetTransform().position;
      EXPECT_LT(std::hypot(point.x - feet.x, point.z - feet.z), 0.6f);
      if (c.posed) {
        EXPECT_GT(point.y, feet.y + 0.5f);
        EXPECT_LT(point.y, feet.y + 2.0f);
      }
      EXPECT_TRUE(assist->Helper().IsSnapping());
      float pitch = 0.0f, yaw = 0.0f;
      assist->Correct(pitch, yaw);
      EXPECT_TRUE(std::isfinite(pitch) && std::isfinite(yaw));
      EXPECT_EQ(assist->Helper().SnapFramesDone(), 1);
    }
    assist->StopLock();
    island_.landscape->RemoveObject(*creature);
  }
}

}  // namespace
}  // namespace soldier_aim_assist_test
