/*
 * Checks an entity that exists to carry a point light, from the light's registration with the
 * scene to the entity's creation by name. KeptLights installs itself as the scene's lights, so
 * each test makes it before any entity. The entity's own place changes through Move() or an
 * attachment, and Simulate() then brings the light along, which is why each position is checked
 * after a step.
 */
#include "entities/lights/light_point_entity.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "entities/entity_creation.h"
#include "entities/type_creation.h"
#include "entities/lights/scene_lights.h"
#include "objects/object_variants.h"
#include "objects/object_visual_state.h"

namespace light_point_entity_test {
namespace {

// Scene lights that keep what they were given.
class KeptLights final : public SceneLights {
 public:
  // Installing returns the scene lights that were there before, and the destructor puts them back,
  // so these objects must be destroyed in the reverse order of their making.
  KeptLights() : previous_(InstallSceneLights(this)) {}
  ~KeptLights() override { InstallSceneLights(previous_); }
  // A copy would restore the earlier scene lights a second time.
  KeptLights(const KeptLights&) = delete;
  KeptLights& operator=(const KeptLights&) = delete;
  void AddLight(Light& light) override { lights.Add(light); }
  void AddLightSecondary(Light& light) override { secondary.Add(light); }

  SceneLightList lights;
  SceneLightList secondary;

 private:
  SceneLights* previous_;
};

Matrix4 At(const Vector3& position) {
  Matrix4 m = kIdentityMatrix4;
  m.position = position;
  return m;
}

TEST(LightPointEntityTest, ItsBlackLightIsInBothListsUntilTheEntityGoes) {
  KeptLights scene;
  {
    // The inner block ends the entity's life before the lists are read again; they report only
    // lights still alive.
    const Ref<LightPointEntity> entity(new LightPointEntity);
    ASSERT_NE(entity->Light(), nullptr);
    EXPECT_EQ(entity->Light()->Diffuse(), Color(0, 0, 0, 1));
    EXPECT_EQ(entity->Light()->Ambient(), Color(0, 0, 0, 1));
    EXPECT_EQ(scene.lights.Alive(), std::vector<Light*>{entity->Light()});
    EXPECT_EQ(scene.secondary.Alive(), std::vector<Light*>{entity->Light()});
  }
  EXPECT_TRUE(scene.lights.Alive().empty());
  EXPECT_TRUE(scene.secondary.Alive().empty());
}

TEST(LightPointEntityTest, ItFollowsTheObjectAtTheOffsetAndStaysWhenTheObjectIsGone) {
  KeptLights scene;
  const Ref<LightPointEntity> entity(new LightPointEntity);
  entity->Move(At(Vector3(1, 1, 1)));
  entity->Simulate(0.1f, 0);
  EXPECT_EQ(entity->Light()->Frame().Position(), Vector3(1, 1, 1));
  Ref<Object> carrier(new ObjectPlain(nullptr, CreationRecord{}));
  carrier->Move(At(Vector3(10, 0, 5)));
  entity->AttachTo(*carrier, Vector3(0, 2, 0));
  entity->Simulate(0.1f, 0);
  // The carrier's (10, 0, 5) plus the offset (0, 2, 0).
  EXPECT_EQ(entity->GetVisualState().Position(), Vector3(10, 2, 5));
  EXPECT_EQ(entity->Light()->Frame().Position(), Vector3(10, 2, 5));
  EXPECT_EQ(entity->Light()->WorldPosition(), Vector3(10, 2, 5));
  // Gives up the test's reference to the carrier. The next step must leave the entity at its last
  // place, not move it to the bare offset.
  carrier = nullptr;
  entity->Simulate(0.1f, 0);
  EXPECT_EQ(entity->GetVisualState().Position(), Vector3(10, 2, 5));
  entity->Detach();
  EXPECT_EQ(entity->AttachedTo(), nullptr);
}

// A script's createVehicle "#lightpoint" goes through the internal type's
// creation, which makes the entity once its row is registered.
TEST(LightPointEntityTest, TheInternalTypeMakesTheEntityOnceRegistered) {
  KeptLights scene;
  // Puts an empty row in place first, so the null result below does not depend on a registration
  // made earlier in the same process.
  InternalCreationRows().Register("lightpoint", nullptr);
  EXPECT_EQ(Ref<Object>(NewNonAIVehicle("#lightpoint", "", false)), nullptr);
  RegisterLightPointEntityCreation();
  const Ref<Object> made(NewNonAIVehicle("#lightpoint", "", false));
  ASSERT_NE(made, nullptr);
  // Compares the exact dynamic type, which a class derived from it would not match.
  EXPECT_EQ(typeid(*made), typeid(LightPointEntity));
  EXPECT_EQ(scene.lights.Alive().size(), 1u);
}

}  // namespace
}  // namespace light_point_entity_test
