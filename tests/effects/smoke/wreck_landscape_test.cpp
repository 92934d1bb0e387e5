// A burning wreck on a landscape of its own: the wreck smoke follows the
// wreck, its fuel explodes once, and on the server the objects within the
// blast's reach lose hit points while one far off keeps them all; a copy
// on a machine that does not own the wreck damages nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/global_config.h"
#include "config/param_file.h"
#include "core/time.h"
#include "effects/smoke/smoke_source_vehicle.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_type_classes.h"
#include "landscape/explosion_world.h"
#include "landscape/landscape.h"
#include "tests/effects/effects_test_support.h"
#include "src/base_world/base_world.h"

namespace wreck_landscape_test {
namespace {

using effects_test::EffectsTest;

// Only the tank has a secondaryExplosion, and both classes share one model. The string is raw, so
// its single backslash matches the escaped one in the name the fixture enters.
const std::string kWreckConfig = R"(
class CfgVehicles {
  class FuelTank { scope = 1; simulation = "scripted"; model = "test\effect_box"; secondaryExplosion = 400; armor = 20; };
  class Crate { scope = 1; simulation = "scripted"; model = "test\effect_box"; armor = 20; destrType = 6; };
};
class CfgDestroy { class EngineHit { sound[] = {"engine_hit", 1, 1, 900}; }; };
class CfgCloudlets {
  class DefaultSmoke {
    interval = 0.3; cloudletDuration = 2; cloudletAnimPeriod = 4; cloudletSize = 1; cloudletAlpha = 0.5;
    cloudletGrowUp = 0.4; cloudletFadeIn = 0; cloudletFadeOut = 3; cloudletAccY = 1; cloudletMinYSpeed = -1;
    cloudletMaxYSpeed = 2; cloudletColor[] = {1, 1, 1, 1}; initT = 0; deltaT = 0; cloudletShape = "";
    density = 1; size = 1; timeToLive = 2; in = 1; out = 1; initYSpeed = 2;
  };
};
)";

// Knows a single ammunition type, handed out by name through FindType and recognised again by
// address in Find. Both have to use the same object, or the explosion would find no values.
class FuelAmmo final : public AmmoValuesSource {
 public:
  // The indirect hit reaches 10 m, which takes in the near crate at 2 or 3 m and leaves out the
  // one 200 m away.
  FuelAmmo() { values.hit = 400.0f, values.indirectHit = 40.0f, values.indirectHitRange = 10.0f; }
  const AmmoValues* Find(const ObjectType& ammo) const override { return &ammo == type.Get() ? &values : nullptr; }
  Ref<ObjectType> FindType(const char* name) const override {
    return std::string(name) == "FuelExplosion" ? type : Ref<ObjectType>();
  }
  Ref<ObjectType> type{new EntityInternalType()};
  AmmoValues values;
};

// The server's explosions, played, without the messages and effects a
// network and a scene would carry.
class ServerExplosions final : public ExplosionWorld {
 public:
  // Authoritative in both tests, so ownership, set with SetLocal, is the only thing that decides
  // whether damage is done.
  bool IsAuthoritative() const override { return true; }
  bool IsPlaying() const override { return true; }
  void SendExplosionEffects(Object*, Object*, const HitInfo&, int32_t, float, float) override {}
  void CreateExplosion(const std::string&, Object*, float, const Vector3&) override {}
  void CreateCrater(const CraterRecord&) override {}
  void AddImpact(const Vector3&, const ObjectType*) override {}
  void PlayExplosionSound(const std::string&, const Vector3&, const ExplosionSoundEnvironment&) override {}
};

class WreckLandscapeTest : public EffectsTest {
 protected:
  // The config and the model come before any entity, because Standing looks its class up there.
  // The previous ammunition and explosion worlds are kept for the destructor to put back.
  WreckLandscapeTest() {
    UseGlobalConfig(kWreckConfig);
    previousAmmo_ = InstallAmmoValues(&ammo_);
    previousExplosions_ = InstallExplosionWorld(&explosions_);
    GlobalGameTime = Time(100000);
    landscapeHandle_ = CreateLandscape(nullptr, nullptr);
    landscape_ = landscapeHandle_.get();
    // EXPECT and not ASSERT, since a fatal assertion returns from its function and cannot be used
    // in a constructor.
    EXPECT_TRUE(landscape_->SetDimensions(32, 32, 32, 32, 50.0f));
    model_ = EnterModel("test\\effect_box", effects_test::kEffectModel);
  }
  // Takes things down in the reverse order of use. The wrecks go first because they were given
  // pointers to the vehicles, then the objects leave the landscape while it still exists, and the
  // world is forgotten before its handle frees it. The globals are put back here because ammo_ and
  // explosions_ are destroyed right after this body, which would leave them pointing at dead
  // objects.
  ~WreckLandscapeTest() override {
    wrecks_.clear();
    for (const Ref<Entity>& object : onLandscape_) landscape_->RemoveObject(*object);
    onLandscape_.clear();
    zrn::ForgetWorld(landscape_);
    landscapeHandle_.reset();
    GlobalGameTime = Time();
    InstallExplosionWorld(previousExplosions_);
    InstallAmmoValues(previousAmmo_);
  }

  // An entity of the class standing at the place, filed with the landscape.
  EntityAI& Standing(const char* className, const Vector3& at) {
    auto* const type = dynamic_cast<EntityAIType*>(BoundType(className));
    // Not an ASSERT, which needs a function returning void.
    EXPECT_NE(type, nullptr);
    const Ref<Entity> entity(new EntityAI(nullptr, type, CreationRecord{}));
    Matrix4 frame = kIdentityMatrix4;
    frame.position = at;
    // The place is set before the entity is added, so the landscape files it where it stands and
    // not at the origin.
    entity->SetTransform(frame);
    landscape_->AddObject(*entity, nullptr, nullptr, false);
    // The Ref keeps the entity alive past this function and lets the destructor find it for
    // removal.
    onLandscape_.push_back(entity);
    return static_cast<EntityAI&>(*entity);
  }
  // Places the smoke 1 m above the vehicle's origin. The config entry is looked up unchecked, so
  // kWreckConfig must be installed.
  SmokeSourceOnVehicle& BurningOn(EntityAI& vehicle) {
    const ParamEntryPtr smoke = GlobalConfig().GetEntry("CfgCloudlets")->GetEntry("DefaultSmoke");
    wrecks_.push_back(Ref<SmokeSourceOnVehicle>(
        new SmokeSourceOnVehicle(smoke, 1.0f, 1.0f, nullptr, &vehicle, Vector3(0.0f, 1.0f, 0.0f))));
    return *wrecks_.back();
  }

  FuelAmmo ammo_;
  ServerExplosions explosions_;
  LandscapeHandle landscapeHandle_;
  // The raw pointer of landscapeHandle_, which owns the landscape; it is good only until the
  // handle is reset.
  Landscape* landscape_ = nullptr;
  std::vector<Ref<Entity>> onLandscape_;
  std::vector<Ref<SmokeSourceOnVehicle>> wrecks_;

 private:
  AmmoValuesSource* previousAmmo_ = nullptr;
  ExplosionWorld* previousExplosions_ = nullptr;
};

// The order matters: the wreck is moved and its smoke updated before the blast, so the blast
// starts from the new place. That puts the near crate 403 - 401 = 2 m away.
TEST_F(WreckLandscapeTest, TheWrecksFuelExplodesOnceAndDamagesWhatStandsWithinItsReachOnTheServer) {
  EntityAI& tank = Standing("FuelTank", Vector3(400.0f, 0.0f, 400.0f));
  EntityAI& nearCrate = Standing("Crate", Vector3(403.0f, 0.0f, 400.0f));
  EntityAI& farCrate = Standing("Crate", Vector3(400.0f, 0.0f, 600.0f));
  SmokeSourceOnVehicle& wreck = BurningOn(tank);

  // The smoke follows the wreck as it moves.
  Matrix4 moved = tank.GetVisualState().Transform();
  moved.position = Vector3(401.0f, 0.0f, 400.0f);
  tank.Move(moved);
  // Moving the tank does not move the smoke in this test by itself; the new frame is passed on by
  // hand. The expected point is the tank's new place plus the offset of 1 m in height.
  wreck.UpdatePosition(tank.GetVisualState().Transform());
  EXPECT_LT((wreck.GetVisualState().Position() - Vector3(401.0f, 1.0f, 400.0f)).Size(), 1e-4f);

  wreck.SetLocal(true);
  // Time 0 lies before the 100000 set by the fixture, so the explosion is already due and is over
  // when the call returns.
  wreck.ExplodeAt(Time(0));
  ASSERT_TRUE(wreck.Exploded());
  EXPECT_EQ(wreck.DamageApplied(), 1);
  EXPECT_GT(nearCrate.GetDamage(), 0.0f) << "a crate 2 m from the wreck";
  EXPECT_FLOAT_EQ(farCrate.GetDamage(), 0.0f) << "a crate 200 m off";
  // Remembered so that the second call to Explode can be checked for adding nothing, even though
  // the crate is still in reach.
  const float nearDamage = nearCrate.GetDamage();
  wreck.Explode();
  EXPECT_FLOAT_EQ(nearCrate.GetDamage(), nearDamage) << "the fuel goes off once";
}

// The same scene with the wreck not local. The crate stands 3 m away, well within the 10 m reach,
// so its zero damage comes from ownership and not from distance.
TEST_F(WreckLandscapeTest, AWreckThisMachineDoesNotOwnDamagesNothing) {
  EntityAI& tank = Standing("FuelTank", Vector3(400.0f, 0.0f, 400.0f));
  EntityAI& nearCrate = Standing("Crate", Vector3(403.0f, 0.0f, 400.0f));
  SmokeSourceOnVehicle& wreck = BurningOn(tank);
  wreck.SetLocal(false);
  wreck.ExplodeAt(Time(0));
  // The wreck still counts as exploded on this machine; only the damage is withheld.
  ASSERT_TRUE(wreck.Exploded());
  EXPECT_EQ(wreck.DamageApplied(), 0);
  EXPECT_FLOAT_EQ(nearCrate.GetDamage(), 0.0f);
}

}  // namespace
}  // namespace wreck_landscape_test
