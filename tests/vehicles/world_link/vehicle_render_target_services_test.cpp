// The World's picture-in-picture views answered from the crewed vehicles:
// the screens of the vehicle the camera's person sits in become the World's
// sources, sharing the vehicle's records, and go when he gets out; a save's
// source asks whether its object has render targets.

#include "vehicles/world_link/vehicle_render_target_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vehicles/vehicle_fixtures.h"
#include "tests/world/world_fixture.h"
#include "vehicles/transport/transport.h"
#include "world/world.h"

namespace {

// Both Van and Truck use this one model, so what sets them apart in the tests is the RenderTargets
// class alone.
constexpr const char* kVanModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]}]},
    {"resolution": "memory", "points": {"bound": [0, 0, 0]}}
  ]
})";

class VehicleRenderTargetServicesTest : public vehicles_test::VehicleTest {
 protected:
  // Van lists three targets, but Blank has no camera class and is dropped. The records left are
  // rt0 at index 0 and rt2 at index 1, so an index here is not the number in the name.
  VehicleRenderTargetServicesTest() {
    InstallVehicleRenderTargets();
    EnterModel("data\\van", kVanModel);
    UseVehicles(
        " class Van : VehicleBase { scope = 2; model = \"data\\van\"; transportSoldier = 1;"
        "   class RenderTargets {"
        "     class Mirror { renderTarget = \"rt0\"; class A { position[] = {0, 1, 0}; }; };"
        "     class Blank { renderTarget = \"rt1\"; };"
        "     class Screen { renderTarget = \"rt2\"; class A { position[] = {0, 2, 0}; };"
        "       class B { position[] = {0, 3, 0}; }; }; }; };"
        " class Truck : VehicleBase { scope = 2; model = \"data\\van\"; transportSoldier = 1; };");
  }
  ~VehicleRenderTargetServicesTest() override {
    // The services are installed globally, so they are taken out again while world_ still lives,
    // after its sources have let go of the vehicle's records.
    world_.ClearR2TSources();
    InstallR2TServices(nullptr);
    InstallRenderTargetLookup(nullptr);
  }

  // Copied into std::string so that gtest compares and prints the text of the names.
  std::vector<std::string> SourceNames() const {
    std::vector<std::string> names;
    for (const RString& name : world_.R2TSourceNames()) names.emplace_back(name.CStr());
    return names;
  }

  // Must stay declared before world_, which takes the address of its clock: members are built in
  // this order and destroyed in reverse.
  vorn::test::WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
};

TEST_F(VehicleRenderTargetServicesTest, TheScreensOfTheCameraPersonsVehicleAreTheWorldsSourcesWhileHeSitsInIt) {
  const Ref<Transport> van = MakeVehicle("Van");
  const Ref<Transport> truck = MakeVehicle("Truck");
  ASSERT_TRUE(van);
  ASSERT_TRUE(truck);
  ASSERT_EQ(van->RenderTargets().Size(), 2) << "a target without a camera is not kept";
  const Ref<Person> person = MakePerson();
  // The camera stays on this person for the whole test. From here on only his seat changes, and
  // each change is followed by PrepareR2TSources, which brings the sources up to date.
  world_.SwitchCameraTo(person.Get(), WorldCameraType::kInternal, true);

  world_.PrepareR2TSources(nullptr, 0.1f);
  EXPECT_TRUE(world_.R2TSourceCameras().empty()) << "on foot";

  ASSERT_TRUE(van->GetInDriver(*person));
  world_.PrepareR2TSources(nullptr, 0.1f);
  EXPECT_EQ(SourceNames(), (std::vector<std::string>{"rt0", "rt2"}));
  ASSERT_EQ(world_.R2TSourceCameras().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const R2TSourceCamera& source = world_.R2TSourceCameras()[i];
    // Compares the pointers, not the contents: an equal copy of the record would fail.
    EXPECT_EQ(source.targetPars.Get(), van->RenderTargets()[static_cast<int>(i)].Get())
        << "the World's source shares the vehicle's record";
    EXPECT_EQ(source.targetPars->CameraIndex(), 0) << "the first camera";
  }
  // The vehicle places the camera the World draws from.
  van->SetTransform(kIdentityMatrix4);
  // Index 1 is rt2. The call comes before the record is read through the World's source, which
  // must then show the height the vehicle has just worked out.
  const Matrix4 camera = van->GetRenderTargetCamera(1);
  EXPECT_EQ(world_.R2TSourceCameras()[1].targetPars->transform.position.y, camera.position.y);

  ASSERT_TRUE(van->GetOutOfPosition(*person, kIdentityMatrix4, true));
  world_.PrepareR2TSources(nullptr, 0.1f);
  EXPECT_TRUE(world_.R2TSourceCameras().empty()) << "out again";

  ASSERT_TRUE(truck->GetInDriver(*person));
  world_.PrepareR2TSources(nullptr, 0.1f);
  EXPECT_TRUE(world_.R2TSourceCameras().empty()) << "a vehicle without screens";
  truck->CleanUpCrew();
  van->CleanUpCrew();
}

TEST_F(VehicleRenderTargetServicesTest, ASavedSourceFindsTargetsOnlyOnACrewedVehicleThatHasThem) {
  const Ref<Transport> van = MakeVehicle("Van");
  const Ref<Transport> truck = MakeVehicle("Truck");
  const Ref<Person> person = MakePerson();
  ASSERT_TRUE(van);
  ASSERT_TRUE(truck);
  struct Case {
    const char* what;
    // Plain pointers: the references above keep the objects alive while the table is used.
    const Object* object;
    bool expected;
  };
  const Case cases[] = {
      {"no object", nullptr, false},
      {"a person", person.Get(), false},
      {"a vehicle without render targets", truck.Get(), false},
      {"a vehicle with them", van.Get(), true},
  };
  // Nobody has got into the van, so the answer rests on the vehicle having targets, not on a
  // seated crew or on the camera.
  for (const Case& c : cases) EXPECT_EQ(TheRenderTargetLookup().HasTargets(c.object), c.expected) << c.what;
}

}  // namespace
