// The running World's side of a loaded character: the body is made through
// the World's type bank from the stored type, kept only for a survivor's
// scripted class, and enters the World's vehicles where it was stored.

#include "persistence/loaded_character_bodies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "entities/entity_type_links.h"
#include "entities/vehicle_type_bank.h"
#include "persistence/character_answer.h"
#include "persistence/world_character_records.h"
#include "tests/entities/entity_fixtures.h"
#include "world/world.h"

namespace {

// The types of the fixture: a survivor's base and a class below it, a
// scripted class beside them, and a survivor-named plain entity.
constexpr const char* kCharacterTypes = R"(
class CfgVehicles {
  class SurvivorBase { scope = 0; simulation = "scripted"; model = ""; };
  class SurvivorM_Fixture : SurvivorBase { scope = 2; };
  class GeneratorFixture { scope = 2; simulation = "scripted"; model = ""; };
  class CameraSurvivor : SurvivorBase { scope = 2; simulation = "camera"; };
};
)";

// What the game's script host does for a scripted type: an instance of its
// native class, here always a ScriptedEntity.
class ScriptedEntityModule final : public EntityScriptModule {
 public:
  zrn::Class* FindClass(const char* name) override {
    return std::string(name) == "ScriptedEntity" ? TheClass() : nullptr;
  }
  bool Derives(const zrn::Class&, const zrn::Class&) const override { return true; }
  zrn::Class* DeriveClass(const char*, zrn::Class&, EntityType&) override { return TheClass(); }
  Object* CreateInstance(zrn::Class&, bool, const CreationRecord& record, EntityType& type,
                         LODShape*) override {
    ++made;
    return new ScriptedEntity(nullptr, dynamic_cast<EntityAIType*>(&type), record);
  }
  zrn::Class* ObjectBaseClass() override { return TheClass(); }
  static zrn::Class* TheClass() { return reinterpret_cast<zrn::Class*>(uintptr_t{64}); }

  int made = 0;
};

class ScriptHost final : public EntityHostLinks {
 public:
  explicit ScriptHost(EntityScriptModule& module) : module_(module) {}
  EntityScriptModule* ScriptModule() override { return &module_; }

 private:
  EntityScriptModule& module_;
};

class LoadedCharacterBodiesTest : public ::testing::Test {
 protected:
  LoadedCharacterBodiesTest() : host_(module_) {
    entities_test::ParseConfig(config_, kCharacterTypes);
    bank_.Clear();
    bank_.SetConfig(&config_);
    InstallEntityHostLinks(&host_);
  }
  ~LoadedCharacterBodiesTest() override {
    world_.Vehicles().Clear();
    InstallEntityHostLinks(nullptr);
    bank_.Clear();
    bank_.SetConfig(nullptr);
  }

  static CharacterAnswer Stored(const char* type) {
    CharacterAnswer answer;
    answer.text = type;
    answer.startPosition = Vector3(812.5f, 31.0f, -40.25f);
    answer.startDirection = Vector3(1.0f, 0.0f, 0.0f);
    answer.thirdVector = Vector3(0.0f, 1.0f, 0.0f);
    return answer;
  }

  ParamFile config_;
  VehicleTypeBank& bank_ = GVehicleTypeBank();
  ScriptedEntityModule module_;
  ScriptHost host_;
  World world_{nullptr, false};
};

TEST_F(LoadedCharacterBodiesTest, TheWorldMakesASurvivorOfTheStoredTypeWhereItWasStored) {
  ASSERT_EQ(GetWorld(), &world_);
  WorldCharacterRecords records({}, {}, &TheLoadedCharacterBodies());
  NetworkId character;
  std::string failure;
  // The rest of a scripted character's record: its identity, no store
  // data, no items.
  const std::vector<uint8_t> state(6 * sizeof(int32_t), 0);
  ASSERT_EQ(records.CreateCharacter(Stored("SurvivorM_Fixture"), state, 3, character, failure),
            character_poll::kReady)
      << failure;
  EXPECT_EQ(module_.made, 1);
  ASSERT_EQ(world_.Vehicles().Size(), 1);
  const EntityList& near = world_.Vehicles()[EntitiesDistributed::kVisibleNear];
  ASSERT_EQ(near.Size(), 1);
  const Entity& body = *near[0];
  EXPECT_TRUE(body.IsKindOf(NetworkObjectKind::ScriptedEntity));
  EXPECT_EQ(body.GetEntityType()->GetClassName(), RString("SurvivorM_Fixture"));
  const Matrix4& placed = body.GetVisualState().Transform();
  EXPECT_EQ(placed.position, Vector3(812.5f, 31.0f, -40.25f));
  EXPECT_EQ(placed.orientation.Direction(), Vector3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(placed.orientation.Up(), Vector3(0.0f, 1.0f, 0.0f));
}

TEST_F(LoadedCharacterBodiesTest, OnlyASurvivorsScriptedEntityIsKept) {
  const struct {
    const char* type;
    int made;
  } cases[] = {
      // A scripted entity, but no survivor.
      {"GeneratorFixture", 1},
      // Below the survivor's base, but a plain entity rather than an AI one.
      {"CameraSurvivor", 0},
      // No such class in the configuration.
      {"NoSuchCharacter", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    module_.made = 0;
    WorldCharacterRecords records({}, {}, &TheLoadedCharacterBodies());
    NetworkId character;
    std::string failure;
    EXPECT_EQ(records.CreateCharacter(Stored(c.type), {}, 9, character, failure),
              character_poll::kFailed);
    EXPECT_EQ(failure, std::string("dbServerLoadCharacter: cannot create character of type ") +
                           c.type + " for player 9");
    EXPECT_EQ(module_.made, c.made);
    EXPECT_TRUE(character.IsNull());
    EXPECT_EQ(world_.Vehicles().Size(), 0);
  }
}

}  // namespace
