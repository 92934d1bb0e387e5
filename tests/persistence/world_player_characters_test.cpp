// A departing player's character through the network server's save and the
// running world's view of it: which bodies are stored at all, and as alive
// or dead.
#include "persistence/world_player_characters.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "config/param_class.h"
#include "entities/entity_type_classes.h"
#include "entities/person.h"
#include "persistence/loaded_character_bodies.h"
#include "tests/config/readers/global_config_scope.h"
#include "tests/entities/entity_support.h"

namespace world_player_characters_test {
namespace {

class NamedType final : public EntityAIType {
 public:
  explicit NamedType(const char* name) : EntityAIType(ParamEntryPtr(), 0), name_(name) {}
  const RString& GetClassName() const override { return name_; }

 private:
  RString name_;
};

// Survivors are the classes named so; nothing is ever made here.
class SurvivorNames final : public ILoadedCharacterBodies {
 public:
  Entity* Create(const std::string&) override { return nullptr; }
  bool IsSurvivor(const Entity& entity) override {
    return entity.GetEntityType() != nullptr &&
           std::string(entity.GetEntityType()->GetClassName().CStr()).starts_with("Survivor");
  }
  void Discard(Entity&) override {}
  NetworkId Enter(Entity&, const Matrix4&) override { return {}; }
};

// Records which characters the back end was asked to store.
class RecordingStorage final : public IStorageBackend {
 public:
  bool ConnectionsEnabled() override { return true; }
  bool IsPendingRequest() override { return false; }
  void RequestCharacter(const std::string&, const LoadStarter&) override {}
  std::unique_ptr<CharacterLoadRequest> StartLoad(const std::string&, const std::string&,
                                                  const std::string&) override {
    return nullptr;
  }
  int32_t PollCharacterInfo(CharacterLoadRequest&, const std::string&, CharacterAnswer&) override {
    return character_poll::kFailed;
  }
  int32_t LoadCharacter(CharacterLoadRequest*, const std::string&, NetworkId&) override {
    return character_poll::kFailed;
  }
  bool StoreDeadCharacter(const NetworkId& person, const std::string& uid) override {
    stored.push_back({person, uid, true});
    return true;
  }
  bool StoreAliveCharacter(const NetworkId& person, const std::string& uid) override {
    stored.push_back({person, uid, false});
    return true;
  }
  float QueueTimeSameServer() override { return 0.0f; }

  struct Stored {
    NetworkId person;
    std::string uid;
    bool dead = false;
    bool operator==(const Stored&) const = default;
  };
  std::vector<Stored> stored;
};

// Named apart: a test helper function shares the class name.
using PersonBody = class ::Person;

class WorldPlayerCharactersTest : public entities_test::EntityTest {
 protected:
  WorldPlayerCharacters Characters() {
    return WorldPlayerCharacters(
        storage_,
        [this](const NetworkId& id) -> Entity* {
          const auto found = entities_.find(id.id);
          return found != entities_.end() ? found->second : nullptr;
        },
        &survivors_);
  }

  Ref<NamedType> survivorType_{new NamedType("SurvivorM_Test")};
  Ref<NamedType> crateType_{new NamedType("Crate_Test")};
  Ref<ScriptedEntity> survivor_{new ScriptedEntity(nullptr, survivorType_.Get(), CreationRecord{})};
  Ref<ScriptedEntity> crate_{new ScriptedEntity(nullptr, crateType_.Get(), CreationRecord{})};
  Ref<PersonBody> person_{new PersonBody(nullptr, crateType_.Get(), CreationRecord{})};
  Ref<entities_test::ProbeEntity> probe_ = entities_test::MakeProbe(survivorType_.Get());
  std::map<int64_t, Entity*> entities_{
      {1, survivor_.Get()}, {2, crate_.Get()}, {3, person_.Get()}, {4, probe_.Get()}};
  SurvivorNames survivors_;
  RecordingStorage storage_;
};

// Only a player's body is stored: a survivor that keeps its own record or
// a person with a brain. Another scripted class, an entity without a
// record of its own (though of a survivor class) and an unknown id are
// left alone, whatever the flag.
TEST_F(WorldPlayerCharactersTest, OnlyPlayerBodiesAreStored) {
  WorldPlayerCharacters characters = Characters();
  PlayerStatus status(characters);
  const struct {
    int64_t id;
    bool stored;
  } cases[] = {{1, true}, {2, false}, {3, true}, {4, false}, {99, false}};
  for (const auto& c : cases) {
    for (const bool aliveOnly : {true, false}) {
      storage_.stored.clear();
      EXPECT_FALSE(status.SaveCharacter(NetworkId(2, c.id), "u" + std::to_string(c.id), aliveOnly))
          << c.id;
      EXPECT_EQ(storage_.stored.size(), c.stored ? 1u : 0u) << c.id << " aliveOnly " << aliveOnly;
    }
  }
}

// A destroyed survivor and a person whose brain died are stored dead (the
// save answers true, one line); living ones alive, with the uid given.
TEST_F(WorldPlayerCharactersTest, DeadBodiesAreStoredDeadAndLivingOnesAlive) {
  WorldPlayerCharacters characters = Characters();
  PlayerStatus status(characters);
  EXPECT_FALSE(status.SaveCharacter(NetworkId(2, 1), "alive", false));
  EXPECT_TRUE(Logged("Character saved as alive (uid alive)"));
  survivor_->SetDamage(1.0f, true);
  person_->Brain()->lifeState = static_cast<int32_t>(LifeState::Dead);
  EXPECT_TRUE(status.SaveCharacter(NetworkId(2, 1), "dead survivor", true));
  EXPECT_TRUE(status.SaveCharacter(NetworkId(2, 3), "dead person", true));
  EXPECT_TRUE(Logged("Character saved as dead (uid dead person)"));
  EXPECT_EQ(storage_.stored, (std::vector<RecordingStorage::Stored>{{NetworkId(2, 1), "alive", false},
                                                                    {NetworkId(2, 1), "dead survivor", true},
                                                                    {NetworkId(2, 3), "dead person", true}}));
}

// An unconscious person is no dead one.
TEST_F(WorldPlayerCharactersTest, UnconsciousPersonIsStoredAlive) {
  WorldPlayerCharacters characters = Characters();
  person_->Brain()->lifeState = static_cast<int32_t>(LifeState::Unconscious);
  EXPECT_FALSE(characters.IsDead(NetworkId(2, 3)));
  EXPECT_FALSE(PlayerStatus(characters).SaveCharacter(NetworkId(2, 3), "u", true));
  ASSERT_EQ(storage_.stored.size(), 1u);
  EXPECT_FALSE(storage_.stored[0].dead);
}

// The full save records the damage of the men's hit points: the classes
// below "CfgVehicles" >> "ManBase" >> "HitPoints", in their order, other
// members left out; none without the class.
TEST_F(WorldPlayerCharactersTest, HitPointsAreTheMensBaseClassesInOrder) {
  WorldPlayerCharacters characters = Characters();
  vorn::test::GlobalConfigScope scope;
  EXPECT_TRUE(characters.HitPointNames().empty());
  ParamClass* const hitPoints =
      scope.Config().AddClass("CfgVehicles")->AddClass("ManBase")->AddClass("HitPoints");
  hitPoints->AddClass("HitHead");
  hitPoints->Add("armor", "1");
  hitPoints->AddClass("HitBody");
  hitPoints->AddClass("HitLegs");
  EXPECT_EQ(characters.HitPointNames(), (std::vector<std::string>{"HitHead", "HitBody", "HitLegs"}));
  // A body whose type has none of them: no damage.
  EXPECT_EQ(characters.HitPointDamage(NetworkId(2, 1), "HitHead"), 0.0f);
}

}  // namespace
}  // namespace world_player_characters_test
