// What an explosion on the server tells the AI entities' scripts: the
// "Hit" handlers of an entity the blast damages run with [entity, shooter,
// damage] in the mission namespace; an entity out of its reach hears
// nothing.

#include <gtest/gtest.h>

#include <string>

#include "entities/entity_object_values.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "landscape/hit_info.h"
#include "landscape/network_explosion_world.h"
#include "objects/object_damage.h"
#include "tests/bindings/commands/registry/world_queries_fixture.h"
#include "world/world.h"

namespace vorn::test {
namespace {

// An AI entity that takes damage as a vehicle's engine does (the test's
// classes name no destruction).
class DamageableEntity final : public EntityAI {
 public:
  DamageableEntity(LODShape* shape, EntityAIType* type) : EntityAI(shape, type, CreationRecord{}) {
    SetDestructType(DestructType::Engine);
  }
};

class ExplosionEventsTest : public WorldQueriesTest {
 protected:
  void SetUp() override {
    WorldQueriesTest::SetUp();
    previous_ = InstallExplosionWorld(&explosions_);
    InstallEntityObjectValueHook(&GameValueFromWorldObject);
    near_ = Place("nearUnit", OnGround(100, 100));
    far_ = Place("farUnit", OnGround(400, 100));
  }
  void TearDown() override {
    // The World's lists let go of them with the World.
    for (EntityAI* entity : {near_.Get(), far_.Get()}) landscape_->RemoveObject(*entity);
    near_ = nullptr;
    far_ = nullptr;
    InstallExplosionWorld(previous_);
    InstallEntityObjectValueHook(nullptr);
    WorldQueriesTest::TearDown();
  }
  Ref<EntityAI> Place(const char* name, const Vector3& at) {
    auto* const type = dynamic_cast<EntityAIType*>(GVehicleTypeBank().New("Car"));
    EXPECT_NE(type, nullptr);
    Ref<EntityAI> entity(new DamageableEntity(box_.Get(), type));
    Matrix4 transform = kIdentityMatrix4;
    transform.position = at;
    entity->SetTransform(transform);
    landscape_->AddObject(*entity, nullptr, nullptr, false);
    world_->Vehicles()[0].AddEntity(*entity);
    Hold(name, entity.Get());
    return entity;
  }
  std::string Mission(const char* name) {
    GameValue value;
    if (!world_->MissionNamespace()->VarGet(name, value)) return "undefined";
    return value.GetText().CStr();
  }

  NetworkExplosionWorld explosions_;
  ExplosionWorld* previous_ = nullptr;
  Ref<EntityAI> near_;
  Ref<EntityAI> far_;
};

TEST_F(ExplosionEventsTest, AppliedDamageRunsTheHitHandlersWithTheEntityTheShooterAndTheDamage) {
  Run("nearUnit addEventHandler [\"Hit\", \"hitBy = _this\"]");
  ASSERT_EQ(Error(), EvalOK) << ErrorText();
  DoDamageResult result;
  result.damage = 0.25f;
  near_->ApplyDoDamage(result, far_.Get(), nullptr, HitContext{});
  EXPECT_EQ(Mission("hitBy"), "undefined") << "the event waits for the World's postponed events";
  world_->EvalPostponedEvents();
  EXPECT_EQ(Mission("hitBy"), "[" + std::string(near_->DebugName().CStr()) + "," + far_->DebugName().CStr() + ",0.25]");
}

TEST_F(ExplosionEventsTest, AnExplosionRaisesHitOnAnEntityInItsReachAndNotOnOneOutOfIt) {
  Run("nearUnit addEventHandler [\"Hit\", \"nearHit = true\"]; farUnit addEventHandler [\"Hit\", \"farHit = true\"]");
  ASSERT_EQ(Error(), EvalOK) << ErrorText();
  HitInfo hit;
  hit.indirectHit = 50.0f;
  hit.indirectHitRange = 5.0f;
  hit.position = near_->GetVisualState().Position() + Vector3(1.0f, 1.0f, 0.0f);
  landscape_->ExplosionDamage(nullptr, Vector3(), nullptr, Vector3(), hit, nullptr, -1, 1.0f, 1.0f, 0.0f);
  world_->EvalPostponedEvents();
  EXPECT_GT(near_->GetDamage(), 0.0f);
  EXPECT_EQ(far_->GetDamage(), 0.0f);
  EXPECT_EQ(Mission("nearHit"), "true");
  EXPECT_EQ(Mission("farHit"), "undefined");
}

}  // namespace
}  // namespace vorn::test
