// A script location that follows an entity of the world: its position is
// the entity's while the entity lives, its own again afterwards, and only
// an AI entity can be attached.

#include <gtest/gtest.h>

#include <mutex>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "bindings/commands/handlers/location_commands.h"
#include "bindings/commands/registry/script_command_registration.h"
#include "missions/locations/dynamic_location.h"
#include "missions/locations/world_locations.h"
#include "tests/bindings/commands/registry/world_queries_fixture.h"

namespace vorn::test {
namespace location_attach_test {

class LocationAttachTest : public WorldQueriesTest {
 protected:
  void SetUp() override {
    WorldQueriesTest::SetUp();
    static std::once_flag registered;
    std::call_once(registered, [] { RegisterLocationScriptCommands(); });
  }
  void TearDown() override {
    Run("la = nil");
    TheWorldLocations().Clear();
    WorldQueriesTest::TearDown();
  }
};

TEST_F(LocationAttachTest, AnAttachedLocationFollowsItsEntityWhileItLives) {
  // An entity with an object id of its own, as the World gives one.
  auto* const carType = dynamic_cast<EntityAIType*>(GVehicleTypeBank().New("Car"));
  ASSERT_NE(carType, nullptr);
  const Ref<QueryEntity> car(new QueryEntity(box_.Get(), carType, CreationRecord{-1, 77}));
  Matrix4 at = kIdentityMatrix4;
  at.position = OnGround(100, 120);
  car->SetTransform(at);
  landscape_->AddObject(*car, nullptr, nullptr, false);
  placed_.push_back(car);
  entities_.push_back(car);
  world_->Vehicles()[0].AddEntity(*car);
  Hold("car", car.Get());
  PlaceObject("box", OnGround(200, 200));
  Run("la = createLocation [\"Camp\", [300, 100], 10, 10]");
  ASSERT_EQ(Error(), EvalOK) << ErrorText();
  // A plain object is no AI entity: nothing is attached.
  Run("la attachObject box");
  EXPECT_EQ(Text("isNull attachedObject la"), "true");
  Run("la attachObject car");
  EXPECT_EQ(Text("attachedObject la == car"), "true");
  EXPECT_EQ(Text("[getPos la, locationPosition la, position la]"), "[[100,120,0],[100,120,0],[300,100,0]]");
  EXPECT_EQ(Text("[[100, 125] in la, [300, 100] in la]"), "[true,false]");
  Matrix4 moved = kIdentityMatrix4;
  moved.position = OnGround(150, 120);
  car->SetTransform(moved);
  EXPECT_EQ(Text("getPos la"), "[150,120,0]");
  // Saved with the entity's id and found again through the World.
  InstallLocationObjectFinder();
  Location& camp = *TheWorldLocations().At(0);
  ParamArchiveSave save(1);
  ASSERT_EQ(camp.Serialize(save), LSOK);
  QOStrStream out;
  ASSERT_TRUE(save.SaveStream(out));
  const std::string text(out.GetData(), out.GetTotal());
  EXPECT_NE(text.find("class attached"), std::string::npos) << text;
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadStream(in));
  DynamicLocation loaded;
  for (int pass = 1; pass <= 2; ++pass) {
    load.SetPass(pass);
    ASSERT_EQ(loaded.Serialize(load), LSOK);
  }
  EXPECT_NE(text.find("oid=77"), std::string::npos) << text;
  EXPECT_EQ(loaded.attached.Get(), car.Get()) << text;
  EXPECT_EQ(loaded.GetPosition().x, 150.0f);
  // Detached by an object that is no AI entity.
  Run("la attachObject objNull");
  EXPECT_EQ(Text("[isNull attachedObject la, getPos la]"), "[true,[300,100,0]]");
}

}  // namespace location_attach_test
}  // namespace vorn::test
