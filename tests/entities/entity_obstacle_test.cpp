#include "entities/entity_obstacle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/vehicle_type_bank.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace entity_obstacle_test {
namespace {

// Lives in the fixture rather than in the obstacle, so a test can still read it after the obstacle
// is destroyed.
struct ObstacleLog {
  std::vector<std::string> descriptions;
  int made = 0;
  std::vector<Vector3> updates;
  bool destroyed = false;
};

class NamedDescription final : public EntityObstacleDescription {
 public:
  explicit NamedDescription(std::string name) : name(std::move(name)) {}
  std::string name;
};

class LoggedObstacle final : public EntityObstacle {
 public:
  explicit LoggedObstacle(ObstacleLog& log) : log_(log) {}
  ~LoggedObstacle() override { log_.destroyed = true; }
  void Update(const Matrix4& transform, float) override { log_.updates.push_back(transform.position); }
  bool IsCarved() const override { return false; }
  void Collected(const Vector3&) override {}

 private:
  ObstacleLog& log_;
};

// A navigation that describes every generator and takes in every entity.
class LoggedObstacleServices final : public EntityAITypeServices {
 public:
  explicit LoggedObstacleServices(ObstacleLog& log) : log_(log) {}
  std::shared_ptr<const EntityObstacleDescription> CreateObstacleDescription(const ParamEntry& generator) override {
    const ParamEntryPtr carve = generator.FindEntry("carve");
    // An absent carve entry is logged as empty text, so a generator that was seen still leaves one
    // line.
    log_.descriptions.push_back(carve ? carve->GetValueText().CStr() : "");
    return std::make_shared<NamedDescription>(generator.GetName().CStr());
  }
  std::unique_ptr<EntityObstacle> CreateObstacle(const EntityObstacleDescription&, const Matrix4&) override {
    ++log_.made;
    return std::make_unique<LoggedObstacle>(log_);
  }

 private:
  ObstacleLog& log_;
};

class EntityObstacleTest : public entities_test::EntityTest {
 protected:
  EntityObstacleTest() { InstallEntityAITypeServices(&services_); }
  ~EntityObstacleTest() override {
    // Loading put the types' relatives in the bank, which names the config.
    GVehicleTypeBank().ReleaseCache();
    // The services are a member and die after this body, so the installed pointer is taken back
    // first.
    InstallEntityAITypeServices(nullptr);
  }

  Ref<EntityAIType> Type(const char* className) {
    entities_test::ParseConfig(config_,
                               "class CfgVehicles {"
                               " class Crate { scope = 2; class ObstacleGenerator { carve = 1;"
                               "  class Shapes { class Cylindric { class Middle { radius = 1; }; }; }; }; };"
                               " class Sack { scope = 2; }; };");
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
    Ref<EntityAIType> type(new EntityAIType(entry));
    type->Load(entry, nullptr);
    return type;
  }

  // Declared before the services, which keep a reference to it: members are built in this order
  // and destroyed in reverse.
  ObstacleLog log_;
  LoggedObstacleServices services_{log_};
  ParamFile config_;
};

TEST_F(EntityObstacleTest, ACarvingTypesEntityGetsItsObstacleOnItsFirstStepAndMovesItUntilItGoes) {
  Ref<EntityAIType> crate = Type("Crate");
  ASSERT_NE(crate->ObstacleDescription(), nullptr);
  EXPECT_EQ(log_.descriptions, std::vector<std::string>{"1"});
  Ref<EntityAI> entity(new EntityAI(nullptr, crate.Get(), CreationRecord{}));
  // Constructing the entity does not create the obstacle; that waits for a step, by which time the
  // transform has been set.
  EXPECT_EQ(entity->Obstacle(), nullptr);
  Matrix4 at;
  at.SetIdentity();
  at.position = Vector3(10, 2, 30);
  entity->SetTransform(at);
  entity->Simulate(0.1f, 0);
  ASSERT_NE(entity->Obstacle(), nullptr);
  at.position = Vector3(11, 2, 30);
  entity->SetTransform(at);
  entity->Simulate(0.1f, 0);
  EXPECT_EQ(log_.made, 1);
  // Two steps give two positions but one creation: the step that creates the obstacle also updates
  // it, and the second step reuses it.
  EXPECT_EQ(log_.updates, (std::vector<Vector3>{Vector3(10, 2, 30), Vector3(11, 2, 30)}));
  // Drops the last reference, so the entity and the obstacle it owns are destroyed here.
  entity = nullptr;
  EXPECT_TRUE(log_.destroyed);
}

TEST_F(EntityObstacleTest, ATypeWithoutAGeneratorHasNoObstacle) {
  Ref<EntityAIType> sack = Type("Sack");
  EXPECT_EQ(sack->ObstacleDescription(), nullptr);
  Ref<EntityAI> entity(new EntityAI(nullptr, sack.Get(), CreationRecord{}));
  entity->Simulate(0.1f, 0);
  EXPECT_EQ(entity->Obstacle(), nullptr);
  EXPECT_EQ(log_.made, 0);
}

}  // namespace
}  // namespace entity_obstacle_test
