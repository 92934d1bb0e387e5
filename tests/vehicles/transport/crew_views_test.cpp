// What a crew member sees from his seat: the optics of his position and
// whether he is turned in, their effects under the camera, his zoom, the
// fade while he turns in or out, and the flag the crew carries.

#include <gtest/gtest.h>

#include "entities/person.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/crew_person.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"
#include "vehicles/vehicle_world.h"
#include "textures/texture.h"

namespace crew_views_test {

// The three colors differ from one another and from the rider's expected 0xFF000000, so a seat
// answering with another seat's optics cannot match by chance.
constexpr PackedColor kDriverColor{0xFF102030u};
constexpr PackedColor kInsideColor{0xFF405060u};
constexpr PackedColor kOutsideColor{0xFF708090u};

// The camera's unit and camera type.
class CameraWorld final : public VehicleWorld {
 public:
  // The members initialize in declaration order, so unit_ and cameraType_ are already set when
  // InstallVehicleWorld publishes this object. The world it replaces is kept for the destructor.
  CameraWorld(Entity* unit, int32_t cameraType)
      : unit_(unit), cameraType_(cameraType), previous_(InstallVehicleWorld(this)) {}
  // Puts the former world back at the end of the scope, so instances must be destroyed in the
  // reverse order of their creation. A loop that declares one in its body gets this on each pass.
  ~CameraWorld() override { InstallVehicleWorld(previous_); }
  Entity* CameraUnit() const override { return unit_; }
  int32_t CurrentCameraType() const override { return cameraType_; }

 private:
  Entity* unit_;
  int32_t cameraType_;
  VehicleWorld* previous_;
};

// The driver's and the gunner's optics points, and the pilot's and the
// cargo's inside views.
constexpr const char* kOpticsModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-2, -1, -3], "max": [2, 1, 3]}]},
    {"resolution": 1100, "boxes": [{"min": [-2, -1, -3], "max": [2, 1, 3]}]},
    {"resolution": 1200, "boxes": [{"min": [-2, -1, -3], "max": [2, 1, 3]}]},
    {"resolution": "memory", "points": {"bound": [0, 0, 0], "driver_optics": [1, 1, 2], "gunner_in": [-1, 1, 1],
                                        "gunner_out": [-1, 2, 1]}}
  ]
})";

// Holds one driver, one gunner and one rider that are seated again and again. A test that calls
// Crewed more than once must empty the previous vehicle first, because the same three persons take
// the new seats.
class CrewViewsTest : public vehicles_test::VehicleTest {
 protected:
  CrewViewsTest() {
    EnterModel("data\\optics", kOpticsModel);
    // Open inherits the seats of Hull and differs just in hideProxyInCombat = 0, so a different
    // result for its gunner comes from that setting alone. Optics has the named model with the
    // optics points, while Hull names no model of its own.
    UseVehicles(
        " class Optics : VehicleBase { scope = 2; model = \"data\\optics\"; hideProxyInCombat = 1;"
        "   transportSoldier = 1; class Turrets { class Main : TurretBase { canHideGunner = 1; }; }; };"
        " class Hull : VehicleBase { scope = 2; hideProxyInCombat = 1; transportSoldier = 1;"
        "   class Turrets { class Main : TurretBase { canHideGunner = 1; }; }; };"
        " class Open : Hull { hideProxyInCombat = 0; };");
    driver_ = MakePerson();
    gunner_ = MakePerson();
    rider_ = MakePerson();
  }

  // The vehicle of the class with a driver, a gunner and a rider, its
  // optics told apart.
  Ref<Transport> Crewed(const char* name) {
    // Seats the crew first, then writes the optics into the vehicle's type and its turret's type.
    // Callers still have to test the result, since a vehicle that could not be made comes back
    // null.
    Ref<Transport> vehicle = MakeVehicle(name);
    EXPECT_TRUE(vehicle);
    // EXPECT_TRUE records the failure but lets the code run on, and an ASSERT cannot be used in a
    // function that returns a value. The explicit return keeps the lines below from using a null
    // vehicle.
    if (!vehicle) return vehicle;
    EXPECT_TRUE(vehicle->GetInDriver(*driver_, false, true));
    EXPECT_TRUE(vehicle->GetInTurret(vehicle->GetTurret(0), *gunner_, false, true));
    EXPECT_TRUE(vehicle->GetInCargo(*rider_, 0, false, true));
    auto& type = const_cast<TransportType&>(vehicle->Type());
    type.driverOpticsColor = kDriverColor;
    type.driverForceOptics = true;
    // Clearing before adding leaves exactly one effect even if the type already had some from its
    // config or an earlier call. The effects test counts on a size of 1.
    type.driverOpticsEffects.Clear();
    type.driverOpticsEffects.Add(OpticsEffect{RString("driverBlur"), 1, {}});
    auto& turret = const_cast<TurretType&>(vehicle->GetTurret(0).Type());
    turret.gunnerOpticsColor = kInsideColor;
    turret.gunnerOutOpticsColor = kOutsideColor;
    // The inner and outer flags are opposites, as the two colors differ, so picking the wrong set
    // of optics shows up in both checks.
    turret.gunnerForceOptics = false;
    turret.gunnerOutForceOptics = true;
    turret.gunnerOpticsEffect.Clear();
    turret.gunnerOpticsEffect.Add(OpticsEffect{RString("scope"), 1, {}});
    // The outer optics are left without effects on purpose: a gunner turned out must then report
    // none, although his inner optics hold "scope".
    turret.gunnerOutOpticsEffect.Clear();
    vehicles_.push_back(vehicle);
    return vehicle;
  }
  // Runs after a failed ASSERT too, which leaves a test body early. The first test has already
  // emptied its vehicles by then, so CleanUpCrew is called a second time on each of them and has
  // to accept empty seats.
  ~CrewViewsTest() override {
    for (const Ref<Transport>& vehicle : vehicles_) vehicle->CleanUpCrew();
  }

  Ref<Person> driver_;
  Ref<Person> gunner_;
  Ref<Person> rider_;
  std::vector<Ref<Transport>> vehicles_;
};

TEST_F(CrewViewsTest, EachSeatLooksThroughItsOwnOpticsAndAGunnerTurnedOutThroughHisOuterOnes) {
  struct Case {
    const char* what;
    const char* vehicle;
    int32_t seat;  // 0 driver, 1 gunner, 2 rider
    // The values 0.5 and 0.4 bracket the switch between inner and outer optics: at 0.5 the gunner
    // counts as turned in, at 0.4 as turned out. In Open even 0.0 gives the inner optics, because
    // the hiding state does not count there.
    float gunnerHidden;
    PackedColor color;
    bool forced;
  };
  const Case cases[] = {
      {"the driver", "Hull", 0, 1.0f, kDriverColor, true},
      {"a gunner turned in", "Hull", 1, 0.5f, kInsideColor, false},
      {"a gunner turned out", "Hull", 1, 0.4f, kOutsideColor, true},
      {"a gunner of a vehicle that hides nobody", "Open", 1, 0.0f, kInsideColor, false},
      {"a rider", "Hull", 2, 1.0f, PackedColor{0xFF000000u}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Ref<Transport> vehicle = Crewed(c.vehicle);
    ASSERT_TRUE(vehicle);
    vehicle->TransportState().Turret(0).crewHidden = c.gunnerHidden;
    const Person& person = c.seat == 0 ? *driver_ : c.seat == 1 ? *gunner_ : *rider_;
    EXPECT_EQ(vehicle->GetOpticsColor(person), c.color);
    EXPECT_EQ(vehicle->GetForceOptics(person, 0), c.forced);
    EXPECT_FALSE(vehicle->GetForceOptics(person, 1)) << "only the first view kind forces optics";
    // Frees the three persons, which the next pass seats in a newly made vehicle.
    vehicle->CleanUpCrew();
  }
}

TEST_F(CrewViewsTest, OpticsEffectsShowForAHiddenDriverOutsideTheOutsideViewAndForAGunnerInHisView) {
  const Ref<Transport> vehicle = Crewed("Hull");
  ASSERT_TRUE(vehicle);
  TransportVisualState& state = vehicle->TransportState();
  struct Case {
    const char* what;
    bool driver;
    // Written to both the driver's and the gunner's state in each case, so what tells the cases
    // apart is the person asked about and the camera.
    float hidden;
    int32_t camera;
    const char* effect;  // null: none
  };
  // The driver's limit excludes its own value: at exactly 0.1 he already counts as turned out and
  // gets no effect. The two cases at 1.0 differ just in the camera, which shows that the external
  // view alone takes his effect away.
  const Case cases[] = {
      {"a hidden driver inside", true, 1.0f, kCameraInternal, "driverBlur"},
      {"a hidden driver in the outside view", true, 1.0f, kCameraExternal, nullptr},
      {"a driver turned out (hidden exactly 0.1)", true, 0.1f, kCameraInternal, nullptr},
      {"a hidden gunner in his view", false, 1.0f, kCameraGunner, "scope"},
      {"a hidden gunner in the internal view", false, 1.0f, kCameraInternal, nullptr},
      {"a gunner turned out, whose outer optics have none", false, 0.2f, kCameraGunner, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state.driverHidden = c.hidden;
    state.Turret(0).crewHidden = c.hidden;
    // A new array for each case, so the size checked below counts what this one call added.
    AutoArray<OpticsEffect> effects;
    const bool any = vehicle->GetOpticsEffects(c.driver ? *driver_ : *gunner_, c.camera, effects);
    EXPECT_EQ(any, c.effect != nullptr);
    // Has to be an ASSERT: with an empty array the read of effects[0] below would be out of range.
    ASSERT_EQ(effects.Size(), c.effect != nullptr ? 1 : 0);
    if (c.effect != nullptr) {
      EXPECT_STREQ(effects[0].type.CStr(), c.effect);
    }
  }
  // The rider is asked with the gunner's camera, the one under which a hidden gunner does get an
  // effect, so the refusal comes from his seat.
  AutoArray<OpticsEffect> effects;
  EXPECT_FALSE(vehicle->GetOpticsEffects(*rider_, kCameraGunner, effects));
}

TEST_F(CrewViewsTest, TheScreenDarkensWhileTurningInOrOutAndIsClearAtEitherEnd) {
  struct Case {
    float hidden;
    float fade;
  };
  // The points fit a rise over the first tenth, a fully dark stretch from 0.1 to 0.4 and a fall
  // over the remaining 0.6. For example 0.05 / 0.1 = 0.5 on the way up and (1 - 0.7) / 0.6 = 0.5
  // on the way down. A value below zero gives no fade rather than a negative one.
  for (const Case c : {Case{0.0f, 0.0f}, Case{1.0f, 0.0f}, Case{0.05f, 0.5f}, Case{0.1f, 1.0f}, Case{0.25f, 1.0f},
                       Case{0.4f, 1.0f}, Case{0.7f, 0.5f}, Case{-0.5f, 0.0f}}) {
    EXPECT_NEAR(Transport::CrewTurningFade(c.hidden), c.fade, 1e-5f) << c.hidden;
  }
}

TEST_F(CrewViewsTest, TheCameraUnitsSeatGivesTheZoomAndTheOverlayAndAServerWithoutOneHasNeither) {
  const Ref<Transport> vehicle = Crewed("Hull");
  ASSERT_TRUE(vehicle);
  // Asked before a CameraWorld is installed, so this covers the fallback of the fixture's own
  // world.
  EXPECT_EQ(vehicle->GetCameraZoomValue(), 1.0f) << "no camera unit, as on a server";
  EXPECT_FALSE(vehicle->GetCrewOverlay());
  vehicle->zoom.fov = 0.3f;
  vehicle->GetTurret(0).zoom.fov = 0.1f;
  // By the fade points above, 0.05 gives the driver a fade of 0.5 and 1.0 gives the gunner 0. With
  // two different zooms as well, neither seat can be mistaken for the other.
  vehicle->TransportState().driverHidden = 0.05f;
  vehicle->TransportState().Turret(0).crewHidden = 1.0f;
  struct Case {
    const char* what;
    Person* unit;
    float zoom;
    float fade;
  };
  // The rider has neither zoom nor fade of his own: he gets the neutral 1.0 and 0.0, yet still an
  // overlay, unlike a camera unit outside the vehicle.
  const Case cases[] = {
      {"the driver turning", driver_.Get(), 0.3f, 0.5f},
      {"the gunner turned in", gunner_.Get(), 0.1f, 0.0f},
      {"a rider", rider_.Get(), 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CameraWorld world(c.unit, kCameraGunner);
    EXPECT_FLOAT_EQ(vehicle->GetCameraZoomValue(), c.zoom);
    const std::optional<Transport::CrewOverlay> overlay = vehicle->GetCrewOverlay();
    ASSERT_TRUE(overlay);
    EXPECT_NEAR(overlay->fade, c.fade, 1e-5f);
    EXPECT_EQ(overlay->optics, nullptr) << "no optics model bound";
  }
  // Never seated, so there is a camera unit but it has no place in this vehicle. The answers must
  // equal those for no camera unit.
  const Ref<Person> walker = MakePerson();
  const CameraWorld world(walker.Get(), kCameraInternal);
  EXPECT_EQ(vehicle->GetCameraZoomValue(), 1.0f) << "a camera unit outside the vehicle";
  EXPECT_FALSE(vehicle->GetCrewOverlay());
}

// Flags carried by the named persons.
class FlagBearers final : public CrewPerson {
 public:
  // Installs itself on construction and restores the former object on destruction, as CameraWorld
  // does, so the flags count just while a FlagBearers is in scope.
  FlagBearers() : previous_(InstallCrewPerson(this)) {}
  ~FlagBearers() override { InstallCrewPerson(previous_); }
  // Compares persons by address and returns the first match, or null for a person not listed. The
  // returned pointer is plain; the Ref in the list keeps the texture alive.
  Texture* CarriedFlagTexture(const Person& person) const override {
    for (const auto& [bearer, flag] : flags) {
      if (bearer == &person) return flag.Get();
    }
    return nullptr;
  }
  // Public so that a test can change who carries what while the object is installed. The persons
  // are held by plain pointer and must outlive their entries; here the fixture's Refs see to that.
  std::vector<std::pair<const Person*, Ref<Texture>>> flags;

 private:
  CrewPerson* previous_;
};

TEST_F(CrewViewsTest, TheVehicleShowsTheFlagOfTheFirstGunnerElseTheFirstRiderWhoCarriesOne) {
  const Ref<Transport> vehicle = Crewed("Hull");
  ASSERT_TRUE(vehicle);
  EXPECT_EQ(vehicle->GetFlagTexture(), nullptr) << "nobody carries a flag";
  FlagBearers bearers;
  const Ref<Texture> riders(new Texture(RString("flags\\riders")));
  const Ref<Texture> gunners(new Texture(RString("flags\\gunners")));
  const Ref<Texture> drivers(new Texture(RString("flags\\drivers")));
  // The driver is listed and seated first, so a vehicle that considered his flag would be likely
  // to show it instead of the rider's.
  bearers.flags = {{driver_.Get(), drivers}, {rider_.Get(), riders}};
  EXPECT_EQ(vehicle->GetFlagTexture(), riders.Get()) << "the driver's flag is not shown";
  // Added at the end of the list, after the rider, so the gunner's precedence must come from the
  // vehicle's own search and not from the order of the entries.
  bearers.flags.emplace_back(gunner_.Get(), gunners);
  EXPECT_EQ(vehicle->GetFlagTexture(), gunners.Get()) << "a gunner's before a rider's";
}

TEST_F(CrewViewsTest, TheCameraUnitsSeatGivesItsOpticsPlaceAndItsInsideViewLevel) {
  // Made and crewed by hand instead of through Crewed, which also means the fixture does not know
  // this vehicle: the test empties it itself in its last line.
  const Ref<Transport> vehicle = MakeVehicle("Optics");
  ASSERT_TRUE(vehicle);
  ASSERT_TRUE(vehicle->GetInDriver(*driver_, false, true));
  ASSERT_TRUE(vehicle->GetInTurret(vehicle->GetTurret(0), *gunner_, false, true));
  ASSERT_TRUE(vehicle->GetInCargo(*rider_, 0, false, true));
  const LODShape* const model = vehicle->GetShape();
  const Shape* const memory = model->LevelShape(model->memoryLevel);
  auto& type = const_cast<TransportType&>(vehicle->Type());
  // The optics points are set by index into the memory level, looked up by name in the same level
  // that the vehicle's model uses.
  type.driverOpticsPoint = memory->PointIndex("driver_optics");
  auto& turret = const_cast<TurretType&>(vehicle->GetTurret(0).Type());
  turret.gunnerOpticsPoint = memory->PointIndex("gunner_in");
  turret.gunnerOutOpticsPoint = memory->PointIndex("gunner_out");
  const Vector3 centre = model->boundingCenter;
  Matrix4 placed;
  EXPECT_FALSE(vehicle->GetOpticsTransform(placed)) << "no camera unit, as on a server";
  EXPECT_EQ(vehicle->GetViewLevel(3), -1);
  struct Case {
    const char* what;
    Person* unit;
    float gunnerHidden;
    bool hasOptics;
    Vector3 at;
    // The resolution, not the index, of the expected inside view. LevelByResolution turns it into
    // the index, so the test does not depend on how the model orders its levels.
    float viewResolution;
  };
  const Case cases[] = {
      {"the driver", driver_.Get(), 1.0f, true, {1, 1, 2}, 1100.0f},
      {"the gunner turned in", gunner_.Get(), 1.0f, true, {-1, 1, 1}, 1200.0f},
      {"the gunner turned out", gunner_.Get(), 0.2f, true, {-1, 2, 1}, 1200.0f},
      {"a rider", rider_.Get(), 1.0f, false, {}, 1200.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vehicle->TransportState().Turret(0).crewHidden = c.gunnerHidden;
    const CameraWorld world(c.unit, kCameraInternal);
    // For the rider the call must return false, and the contents of placed are then not looked at,
    // since it may still hold the previous case's transform.
    ASSERT_EQ(vehicle->GetOpticsTransform(placed), c.hasOptics);
    if (c.hasOptics) {
      // The model's points are given relative to its bounding center, so the center is subtracted
      // from the position in the model text. For the gunner turned out, y is expected at 2 -
      // centre.y, against 1 - centre.y when turned in.
      EXPECT_NEAR(placed.position.x, c.at.x - centre.x, 1e-4f);
      EXPECT_NEAR(placed.position.y, c.at.y - centre.y, 1e-4f);
      EXPECT_NEAR(placed.position.z, c.at.z - centre.z, 1e-4f);
    }
    EXPECT_EQ(vehicle->GetViewLevel(3), model->LevelByResolution(c.viewResolution));
    EXPECT_EQ(vehicle->GetViewLevel(2), -1) << "only the inside view";
  }
  vehicle->CleanUpCrew();
}

}  // namespace crew_views_test
