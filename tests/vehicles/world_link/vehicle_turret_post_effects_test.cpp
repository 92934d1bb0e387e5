// The post effects the camera's turret view asks for, from the crewed
// vehicles: nothing outside a vehicle, the list kept for a seat without a
// turret, and the turret optics' effects as the gunner sits, in his view.

#include <gtest/gtest.h>

#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"
#include "vehicles/vehicle_world.h"
#include "vehicles/world_link/vehicle_turret_post_effects.h"

namespace {

// The camera's unit and camera type.
class CameraWorld final : public VehicleWorld {
 public:
  // Puts itself in as the installed VehicleWorld and remembers the one before. previous_ is
  // declared last, so the unit and camera type are already set when the installation runs.
  CameraWorld(Entity* unit, int32_t cameraType)
      : unit_(unit), cameraType_(cameraType), previous_(InstallVehicleWorld(this)) {}
  // Puts the earlier world back, so instances must end in the reverse order of their creation, as
  // block scopes ensure.
  ~CameraWorld() override { InstallVehicleWorld(previous_); }
  Entity* CameraUnit() const override { return unit_; }
  int32_t CurrentCameraType() const override { return cameraType_; }

 private:
  Entity* unit_;
  int32_t cameraType_;
  VehicleWorld* previous_;
};

class VehicleTurretPostEffectsTest : public vehicles_test::VehicleTest {
 protected:
  // One turret that the gunner can hide in, reached below as GetTurret(0). The driver's seat has
  // none.
  VehicleTurretPostEffectsTest() {
    UseVehicles(
        " class Tank : VehicleBase { scope = 2; hideProxyInCombat = 1; transportSoldier = 1;"
        "   class Turrets { class Main : TurretBase { canHideGunner = 1; }; }; };");
  }
  VehicleTurretPostEffects effects_;
};

TEST_F(VehicleTurretPostEffectsTest, TheGunnersOpticsGiveTheEffectsInHisViewAndOtherSeatsNone) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> gunner = MakePerson();
  const Ref<Person> walker = MakePerson();
  ASSERT_TRUE(tank->GetInDriver(*driver, false, true));
  ASSERT_TRUE(tank->GetInTurret(tank->GetTurret(0), *gunner, false, true));
  // The effect is written into the turret's type itself, past its const, so every turret sharing
  // that type object would see it. Clearing first leaves exactly one effect, with priority 3 and
  // the single parameter 0.5.
  auto& turret = const_cast<TurretType&>(tank->GetTurret(0).Type());
  turret.gunnerOpticsEffect.Clear();
  turret.gunnerOpticsEffect.Add(OpticsEffect{RString("ColorCorrections"), 3, {}});
  turret.gunnerOpticsEffect[0].params.Add(0.5f);
  // Fully inside, the gunner looks through the optics that carry the effect. The last check turns
  // him out to reach the other optics.
  tank->TransportState().Turret(0).crewHidden = 1.0f;
  std::vector<PostEffectRequest> requests;

  // These two queries run before a CameraWorld is installed: with no entity, or a person on foot,
  // the answer is the same.
  EXPECT_EQ(effects_.Query(nullptr, requests), TurretPostEffectAnswer::kNotInVehicle) << "no camera entity";
  EXPECT_EQ(effects_.Query(walker.Get(), requests), TurretPostEffectAnswer::kNotInVehicle);
  {
    // The view is already the gunner's, so the missing turret is the one reason left for the
    // answer. It differs from kNotInVehicle because the driver does sit in a vehicle.
    const CameraWorld world(driver.Get(), kCameraGunner);
    EXPECT_EQ(effects_.Query(driver.Get(), requests), TurretPostEffectAnswer::kNoTurret);
  }
  {
    // The reverse case: the seat has a turret with an effect, and only the camera type is wrong.
    const CameraWorld world(gunner.Get(), kCameraInternal);
    EXPECT_EQ(effects_.Query(gunner.Get(), requests), TurretPostEffectAnswer::kNoRequests) << "not in his view";
  }
  const CameraWorld world(gunner.Get(), kCameraGunner);
  // The camera entity may be the gunner or the tank he sits in. The installed world names the
  // gunner as the camera's unit both times, and the requests must be the same.
  for (Entity* camera : {static_cast<Entity*>(gunner.Get()), static_cast<Entity*>(tank.Get())}) {
    // The list is shared by all queries, so it is emptied to let the size check count this pass
    // alone.
    requests.clear();
    ASSERT_EQ(effects_.Query(camera, requests), TurretPostEffectAnswer::kRequests);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_STREQ(requests[0].name.CStr(), "ColorCorrections");
    EXPECT_EQ(requests[0].priority, 3);
    ASSERT_EQ(requests[0].parameters.size(), 1u);
    EXPECT_FLOAT_EQ(requests[0].parameters[0], 0.5f);
  }
  // Partly hidden at 0.2 already counts as turned out. The effect is still in the type, but it
  // belongs to the inner optics.
  tank->TransportState().Turret(0).crewHidden = 0.2f;
  EXPECT_EQ(effects_.Query(gunner.Get(), requests), TurretPostEffectAnswer::kNoRequests)
      << "turned out, his outer optics have none";
  tank->CleanUpCrew();
}

}  // namespace
