/*
 * Checks turrets as parts of a living vehicle: their start values, their place in the tree, their
 * visual states, the items they hold and the lights they carry. Each test makes a tank from the
 * configuration of the fixture and reaches a turret by index, with Nested for the level below.
 * What a turret is told lives in the Turret object, while the angles and the hiding that are
 * blended live in a parallel tree under TransportState. Values that come from the type are taken
 * when the vehicle is made, so a test that alters the type must do so before MakeVehicle.
 */
#include "vehicles/turret/turret.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "entities/attached_on_vehicle.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"

namespace {

using vehicles_test::VehicleTest;

// Turret 0 is Main with Commander and Loader nested as 0 and 1, and turret 1 is Hull, which has no
// optics or distances of its own. Narrow and Narrower are empty classes, there so that Main has
// three views to remember. Gun is an ordinary item that serves as weapon and magazine alike.
class TurretTest : public VehicleTest {
 protected:
  TurretTest() {
    UseVehicles(
        " class Tank : VehicleBase { scope = 2; class Turrets {"
        "   class Main : TurretBase { discreteDistance[] = {100, 200}; discreteDistanceInitIndex = 1;"
        "     class OpticsIn { class Wide { visionMode[] = {\"NVG\", \"Ti\"}; thermalMode[] = {2, 4};"
        "         initFov = 0.5; minFov = 0.1; maxFov = 0.9; };"
        "       class Narrow {}; class Narrower {}; };"
        "     class Turrets { class Commander : TurretBase {}; class Loader : TurretBase {}; }; };"
        "   class Hull : TurretBase {}; }; };"
        " class Gun : ItemBase {}; ");
  }
};

TEST_F(TurretTest, ATurretStartsFromItsTypesFirstOpticsView) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  const Turret& main = tank->GetTurret(0);
  ASSERT_EQ(main.oldviewModes.Size(), 3);
  // 4 is the value of an entry before anything has been remembered. The first view's entry has it
  // too, although that view is current: its mode is in visionMode and is not written to the list
  // at the start.
  for (const RememberedViewMode& mode : main.oldviewModes) EXPECT_EQ(mode.visionMode, 4);
  // Without an "OpticsOut" class there is still one turned-out view, hence one entry.
  EXPECT_EQ(main.oldGunnerModes.Size(), 1);
  EXPECT_EQ(main.visionMode, 1);
  // The first thermal mode of the first view, from {2, 4}; it is set even though the view starts
  // in its other vision mode.
  EXPECT_EQ(main.tiIndex, 2);
  EXPECT_FLOAT_EQ(main.zoom.fov, 0.5f);
  EXPECT_FLOAT_EQ(main.zoom.maxFov, 0.9f);
  EXPECT_EQ(main.distanceIndex, 1);
  EXPECT_TRUE(main.IsLocal());
  EXPECT_STREQ(main.GetDebugName(), "Turret");
  EXPECT_EQ(main.Items().Weapons().Size(), 0);
}

// A path lists indices from the vehicle's own turrets downwards, so the Loader, second within the
// first turret, is {0, 1}. The lookup searches the given vehicle for that very object.
TEST_F(TurretTest, ThePathAddressesATurretFromTheVehicleDown) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  struct Case {
    const Turret* turret;
    std::vector<int32_t> path;
  };
  const Case cases[] = {{&tank->GetTurret(0), {0}},
                        {&tank->GetTurret(0).Nested(0), {0, 0}},
                        {&tank->GetTurret(0).Nested(1), {0, 1}},
                        {&tank->GetTurret(1), {1}}};
  for (const Case& c : cases) {
    AutoArray<int32_t> path;
    ASSERT_TRUE(GetTurretPath(*tank, *c.turret, path));
    EXPECT_EQ(std::vector<int32_t>(path.begin(), path.end()), c.path);
  }
  const Ref<Transport> other = MakeVehicle("Tank");
  AutoArray<int32_t> path;
  // The other tank has a turret at the same index and of the same type, but it is not part of this
  // tank, so the search fails instead of returning {1}.
  EXPECT_FALSE(GetTurretPath(*tank, other->GetTurret(1), path));
}

TEST_F(TurretTest, StatesBlendTheShortWayRoundAndCopyTheirWholeTree) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  TurretVisualState& shown = tank->TransportState().Turret(0);
  // All three states are copied from the tank's, which gives them the same nested tree; the blend
  // goes through both trees in step.
  TurretVisualState first(shown);
  TurretVisualState second(shown);
  TurretVisualState out(shown);
  // From 3.0 to -3.0 the short way is about 0.28 radians across pi, so halfway lies at 3.0 +
  // 0.1416. A plain average would give 0, pointing the opposite way. The result may come out as pi
  // or -pi, which is why its absolute value is compared.
  first.yRot = 3.0f;
  second.yRot = -3.0f;
  first.crewHidden = 0.0f;
  second.crewHidden = 1.0f;
  first.Nested(1).xRot = 0.2f;
  second.Nested(1).xRot = 0.4f;
  second.extraTransforms[2].position = Vector3(2.0f, 0.0f, 0.0f);
  first.Interpolate(second, 0.5f, out);
  // Through pi, not through 0.
  EXPECT_NEAR(std::fabs(out.yRot), 3.14159265f, 1e-4f);
  EXPECT_FLOAT_EQ(out.crewHidden, 0.5f);
  // Halfway between 0.2 and 0.4 in a nested state, which shows that the blend descends below the
  // top turret.
  EXPECT_FLOAT_EQ(out.Nested(1).xRot, 0.3f);
  EXPECT_FLOAT_EQ(out.extraTransforms[2].position.x, 1.0f);
  // An extra transform that neither side changed keeps its unit orientation through the blend.
  EXPECT_FLOAT_EQ(out.extraTransforms[0].orientation(0, 0), 1.0f);
  // The copies own their nested states.
  EXPECT_NE(&first.Nested(0), &shown.Nested(0));
  // The nested value moves from the blended 0.3 to 0.4, so Copy overwrites the nested states as
  // well as the top one.
  out.Copy(second);
  EXPECT_FLOAT_EQ(out.Nested(1).xRot, 0.4f);
}

TEST_F(TurretTest, ItsWeaponsHolderRemovesFromTheEndAndByTheFirstName) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  PositionWeapons& items = tank->GetTurret(1).Items();
  // These references keep the guns alive after the holder lets them go, so their addresses can
  // still be compared.
  const Ref<EntityAI> guns[3] = {MakeItem("Gun"), MakeItem("Gun"), MakeItem("Gun")};
  for (const Ref<EntityAI>& gun : guns) items.AddMagazine(*tank, *gun);
  // The name matches whatever its case. All three guns carry it, and one call removes just the
  // first, leaving guns[1] and guns[2].
  EXPECT_TRUE(items.RemoveMagazineByName("GUN"));
  ASSERT_EQ(items.Magazines().Size(), 2);
  EXPECT_EQ(items.Magazines().Get(0), guns[1].Get());
  int visited = 0;
  // The function is asked once about each magazine left, and true means remove. Taking one out
  // during the walk must neither skip the other nor ask about it twice.
  items.RemoveMagazines([&](EntityAI& item) {
    ++visited;
    return &item == guns[2].Get();
  });
  EXPECT_EQ(visited, 2);
  ASSERT_EQ(items.Magazines().Size(), 1);
  EXPECT_EQ(items.Magazines().Get(0), guns[1].Get());
  EXPECT_TRUE(items.AcceptsMagazines());
  // A turret's changes travel in its own messages, not the vehicle's.
  EXPECT_EQ(tank->DirtyMask() & 1, 0);
}

// A crew position's weapons and magazines hang under the vehicle as an
// inventory's items do: the replication names the vehicle as their holder,
// files them where it is and sends them with it; a removed one hangs under
// nothing again.
TEST_F(TurretTest, ACrewPositionsItemsHangUnderTheVehicleUntilRemoved) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  // A place away from the origin, so the position the items report can only have come from the
  // vehicle.
  tank->CurrentState().SetPosition(Vector3(300.0f, 5.0f, 700.0f));
  const Ref<EntityAI> cannon = MakeItem("Gun");
  const Ref<EntityAI> shells = MakeItem("Gun");
  const Ref<EntityAI> coax = MakeItem("Gun");
  // Three kinds of holder are covered: a nested turret, a turret directly on the vehicle, and the
  // driver's place.
  tank->GetTurret(0).Nested(0).Items().AddWeapon(*tank, *cannon);
  tank->GetTurret(1).Items().AddMagazine(*tank, *shells);
  tank->DriverItems().AddWeapon(*tank, *coax);
  std::vector<NetworkObject*> hierarchy;
  tank->VisitHierarchy([&](NetworkObject& member) { hierarchy.push_back(&member); });
  for (const Ref<EntityAI>& item : {cannon, shells, coax}) {
    EXPECT_EQ(item->HierarchyParent(), static_cast<NetworkObject*>(tank.Get()));
    EXPECT_FLOAT_EQ(item->ReplicationPosition().x, 300.0f);
    EXPECT_FLOAT_EQ(item->ReplicationPosition().z, 700.0f);
    // Exactly one visit each: an item reached twice would be as wrong as one left out.
    EXPECT_EQ(std::count(hierarchy.begin(), hierarchy.end(), item.Get()), 1);
  }

  EXPECT_TRUE(tank->GetTurret(0).Nested(0).Items().RemoveWeapon(*cannon));
  EXPECT_EQ(cannon->HierarchyParent(), nullptr);
  EXPECT_TRUE(cannon->IsHierarchyRoot());
  // The visitor only appends, so without clearing, the cannon from the first walk would still be
  // counted.
  hierarchy.clear();
  tank->VisitHierarchy([&](NetworkObject& member) { hierarchy.push_back(&member); });
  EXPECT_EQ(std::count(hierarchy.begin(), hierarchy.end(), cannon.Get()), 0);
  tank->GetTurret(1).Items().RemoveAllMagazines();
  tank->DriverItems().RemoveAllWeapons();
}

// The vehicle owns its turrets, so destroying one as a network object only resets its network
// side: the id goes back to zero and the turret is local again. The reference stays valid and the
// count stays two.
TEST_F(TurretTest, DestroyingItsNetworkObjectKeepsTheTurret) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  Turret& hull = tank->GetTurret(1);
  hull.SetNetworkId(NetworkId(2, 17));
  hull.SetLocal(false);
  hull.DestroyObject();
  EXPECT_EQ(hull.GetNetworkId().id, 0);
  EXPECT_TRUE(hull.IsLocal());
  EXPECT_EQ(tank->TurretCount(), 2);
}

TEST_F(TurretTest, ATurretBuildsItsTypesLightsOnItsVehicleInOrder) {
  const TransportType* const type = Type("Tank");
  ASSERT_NE(type, nullptr);
  // The lights come from the model binding; the test gives the main turret
  // a reflector and a point light, the hull none.
  TurretType& main = *type->turrets[0];
  TurretLightDesc reflector;
  reflector.kind = TurretLightDesc::Kind::kReflector;
  reflector.position = Vector3(0.0f, 2.0f, 1.0f);
  reflector.coneAngle = 0.5f;
  TurretLightDesc point;
  // The kind is left at its default, which the check below shows to be a point light.
  point.position = Vector3(0.0f, 2.5f, 0.0f);
  main.lightsConfig.Add(reflector);
  main.lightsConfig.Add(point);
  // The lights are built while the vehicle is made, one for each entry in the order of the list,
  // so both entries must be in the type by now.
  const Ref<Transport> tank = MakeVehicle("Tank");
  // The type is shared by whatever is made from it, so the entries are taken out again, before an
  // assertion can end the test. The tank keeps the lights it has already built.
  main.lightsConfig.Clear();
  ASSERT_TRUE(tank);
  const AutoArray<Ref<Light>>& lights = tank->GetTurret(0).Lights();
  ASSERT_EQ(lights.Size(), 2);
  EXPECT_EQ(lights[0]->GetKind(), LightKind::kReflector);
  EXPECT_EQ(lights[1]->GetKind(), LightKind::kPoint);
  // The cast to a reference throws if the light is not attached to a vehicle, so this checks the
  // light's class as well as its owner.
  EXPECT_EQ(dynamic_cast<AttachedOnVehicle&>(*lights[0]).Vehicle(), tank.Get());
  EXPECT_EQ(tank->GetTurret(1).Lights().Size(), 0);
  // Releasing the weapon sounds lets the reflector go; the point light stays.
  tank->GetTurret(0).ClearReflectorLights();
  // Removal closes the gap: the point light moves from index 1 to index 0.
  ASSERT_EQ(tank->GetTurret(0).Lights().Size(), 1);
  EXPECT_EQ(tank->GetTurret(0).Lights()[0]->GetKind(), LightKind::kPoint);
  EXPECT_EQ(tank->GetTurret(0).servoSound, nullptr) << "the servo sound starts with the first turn";
}

}  // namespace
