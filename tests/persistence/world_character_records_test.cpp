#include "persistence/world_character_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "persistence/character_answer.h"
#include "tests/entities/entity_support.h"

namespace {

class NamedType final : public EntityType {
 public:
  explicit NamedType(const char* name) : EntityType(ParamEntryPtr(), 0), name_(name) {}
  const RString& GetClassName() const override { return name_; }

 private:
  RString name_;
};

class WorldCharacterRecordsTest : public entities_test::EntityTest {
 protected:
  WorldCharacterRecords Records() {
    return WorldCharacterRecords([this](const NetworkId& id) -> const Entity* {
      return id == NetworkId(2, 41) ? person_.Get() : nullptr;
    });
  }
  Ref<NamedType> type_{new NamedType("SurvivorM_Test")};
  Ref<entities_test::ProbeEntity> person_ = entities_test::MakeProbe(type_.Get());
};

// What the record writes is what a load reads back: the alive record behind
// an existing character's answer gives its position, facing and type.
TEST_F(WorldCharacterRecordsTest, AliveRecordLoadsBackAsTheSameCharacter) {
  person_->CurrentState().SetPosition(Vector3(512.25f, 8.0f, -77.5f));
  WorldCharacterRecords records = Records();
  ValuePackWriter writer;
  writer.WriteBool(true);
  writer.WriteRawInt32(30);
  ASSERT_TRUE(records.WriteAlive(NetworkId(2, 41), writer));
  CharacterAnswer answer;
  const CharacterAnswerRead read =
      ReadCharacterAnswer({writer.Data(), writer.Size()}, answer);
  ASSERT_EQ(read.result, character_poll::kReady) << read.failure;
  EXPECT_FALSE(answer.newCharacter);
  EXPECT_EQ(answer.queueTime, 30);
  EXPECT_EQ(answer.startPosition, Vector3(512.25f, 8.0f, -77.5f));
  EXPECT_EQ(answer.startDirection, Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(answer.text, "SurvivorM_Test");
  // The identity's id fields, the empty block and the closing field, no
  // store data, no items.
  EXPECT_EQ(writer.Size() - read.stateOffset, 6u * 4u);
}

TEST_F(WorldCharacterRecordsTest, DeadRecordIsTheIdentityAndThePosition) {
  person_->CurrentState().SetPosition(Vector3(1.0f, 2.0f, 3.0f));
  WorldCharacterRecords records = Records();
  ValuePackWriter writer;
  ASSERT_TRUE(records.WriteDead(NetworkId(2, 41), writer));
  ValuePackReader reader(writer.Data(), writer.Size());
  int32_t creator = 0;
  int32_t id = 0;
  float position[3] = {};
  ASSERT_TRUE(reader.ReadRawInt32(creator) && reader.ReadRawInt32(id));
  for (float& value : position) ASSERT_TRUE(reader.ReadRawFloat(value));
  EXPECT_EQ(creator, 2);
  EXPECT_EQ(id, 41);
  EXPECT_EQ(position[2], 3.0f);
  EXPECT_EQ(reader.Remaining(), 0u);
}

TEST_F(WorldCharacterRecordsTest, UnknownOrNamelessPersonWritesNothing) {
  WorldCharacterRecords records = Records();
  ValuePackWriter writer;
  EXPECT_FALSE(records.WriteAlive(NetworkId(2, 99), writer));
  EXPECT_FALSE(records.WriteDead(NetworkId(), writer));
  const Ref<NamedType> nameless(new NamedType(""));
  person_ = entities_test::MakeProbe(nameless.Get());
  EXPECT_FALSE(records.WriteAlive(NetworkId(2, 41), writer));
}

// The World's side of a loaded character's body: the types it knows, which
// of them are survivors, and what was given back or entered.
class FakeBodies final : public ILoadedCharacterBodies {
 public:
  Entity* Create(const std::string& typeName) override {
    const auto found = types.find(typeName);
    if (found == types.end()) return nullptr;
    made.push_back(entities_test::MakeProbe(found->second.first.Get()));
    return made.back().Get();
  }
  bool IsSurvivor(const Entity& entity) override {
    return types.at(entity.GetEntityType()->GetClassName().CStr()).second;
  }
  void Discard(Entity& entity) override { discarded.push_back(&entity); }
  NetworkId Enter(Entity& entity, const Matrix4& transform) override {
    entered.push_back(&entity);
    transforms.push_back(transform);
    return NetworkId(2, 77);
  }
  void Add(const char* name, bool survivor) { types[name] = {new NamedType(name), survivor}; }

  std::map<std::string, std::pair<Ref<NamedType>, bool>> types;
  std::vector<Ref<entities_test::ProbeEntity>> made;
  std::vector<Entity*> discarded;
  std::vector<Entity*> entered;
  std::vector<Matrix4> transforms;
};

TEST_F(WorldCharacterRecordsTest, LoadedCharacterIsMadeOnlyOfASurvivorType) {
  const struct {
    const char* type;
    bool made;
    bool kept;
  } cases[] = {{"SurvivorM_Test", true, true},
               {"Land_Wreck", true, false},
               {"NoSuchType", false, false},
               {"", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    FakeBodies bodies;
    bodies.Add("SurvivorM_Test", true);
    bodies.Add("Land_Wreck", false);
    WorldCharacterRecords records({}, {}, &bodies);
    CharacterAnswer answer;
    answer.text = c.type;
    answer.startPosition = Vector3(10.0f, 2.0f, -4.0f);
    answer.startDirection = Vector3(1.0f, 0.0f, 0.0f);
    answer.thirdVector = Vector3(0.0f, 1.0f, 0.0f);
    NetworkId character;
    std::string failure;
    const int32_t result = records.CreateCharacter(answer, {}, 7, character, failure);
    EXPECT_EQ(bodies.made.size(), c.made ? 1u : 0u);
    if (c.kept) {
      EXPECT_EQ(result, character_poll::kReady);
      EXPECT_EQ(character, NetworkId(2, 77));
      ASSERT_EQ(bodies.entered.size(), 1u);
      EXPECT_EQ(bodies.transforms[0].position, answer.startPosition);
      EXPECT_EQ(bodies.transforms[0].orientation.Direction(), answer.startDirection);
      EXPECT_TRUE(bodies.discarded.empty());
      continue;
    }
    EXPECT_EQ(result, character_poll::kFailed);
    EXPECT_TRUE(character.IsNull());
    EXPECT_EQ(failure, std::string("dbServerLoadCharacter: cannot create character of type ") +
                           c.type + " for player 7");
    EXPECT_TRUE(bodies.entered.empty());
    // A body that was made and refused is given back.
    EXPECT_EQ(bodies.discarded.size(), c.made ? 1u : 0u);
  }
}

TEST_F(WorldCharacterRecordsTest, DegenerateStoredFacingEntersUpright) {
  const Vector3 facings[][2] = {{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
                                {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
                                {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}}};
  for (const auto& facing : facings) {
    FakeBodies bodies;
    bodies.Add("SurvivorM_Test", true);
    WorldCharacterRecords records({}, {}, &bodies);
    CharacterAnswer answer;
    answer.text = "SurvivorM_Test";
    answer.startDirection = facing[0];
    answer.thirdVector = facing[1];
    NetworkId character;
    std::string failure;
    ASSERT_EQ(records.CreateCharacter(answer, {}, 7, character, failure), character_poll::kReady);
    ASSERT_EQ(bodies.transforms.size(), 1u);
    const Matrix3& orientation = bodies.transforms[0].orientation;
    EXPECT_EQ(orientation.Direction(), Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(orientation.Up(), Vector3(0.0f, 1.0f, 0.0f));
  }
}

}  // namespace
