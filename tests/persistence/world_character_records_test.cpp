#include "persistence/world_character_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "persistence/character_answer.h"
#include "tests/entities/entity_support.h"

namespace {

class NamedType final : public EntityAIType {
 public:
  explicit NamedType(const char* name) : EntityAIType(ParamEntryPtr(), 0), name_(name) {}
  const RString& GetClassName() const override { return name_; }

 private:
  RString name_;
};

Ref<ScriptedEntity> MakeCharacter(NamedType* type) {
  return Ref<ScriptedEntity>(new ScriptedEntity(nullptr, type, CreationRecord{}));
}

// The rest of a scripted character's record: its identity (network id, no
// pairs, closing field), no store data, no items.
std::vector<uint8_t> ScriptedState(int32_t items = 0) {
  ValuePackWriter writer;
  for (const int32_t field : {2, 41, 0, 0, 0, items}) writer.WriteRawInt32(field);
  return {writer.Data(), writer.Data() + writer.Size()};
}

class WorldCharacterRecordsTest : public entities_test::EntityTest {
 protected:
  WorldCharacterRecords Records() {
    return WorldCharacterRecords([this](const NetworkId& id) -> const Entity* {
      return id == NetworkId(2, 41) ? person_.Get() : nullptr;
    });
  }
  Ref<NamedType> type_{new NamedType("SurvivorM_Test")};
  Ref<ScriptedEntity> person_ = MakeCharacter(type_.Get());
};

// What the record writes is what a load reads back: the alive record behind
// an existing character's answer gives its position, facing and type.
TEST_F(WorldCharacterRecordsTest, AliveRecordLoadsBackAsTheSameCharacter) {
  person_->CurrentState().SetPosition(Vector3(512.25f, 8.0f, -77.5f));
  WorldCharacterRecords records = Records();
  ValuePackWriter writer;
  writer.WriteBool(true);
  ASSERT_TRUE(records.WriteAlive(NetworkId(2, 41), 30, writer));
  CharacterAnswer answer;
  const CharacterAnswerRead read =
      ReadCharacterAnswer({writer.Data(), writer.Size()}, answer);
  ASSERT_EQ(read.result, character_poll::kReady) << read.failure;
  EXPECT_FALSE(answer.newCharacter);
  EXPECT_EQ(answer.queueTime, 30);
  EXPECT_EQ(answer.startPosition, Vector3(512.25f, 8.0f, -77.5f));
  EXPECT_EQ(answer.startDirection, Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(answer.text, "SurvivorM_Test");
  // The identity's id fields, the empty block and the closing field, the
  // stored block's length and the block (present, no script values, no
  // variables: C3 00 00 00 00 80), no items.
  EXPECT_EQ(writer.Size() - read.stateOffset, 4u * 4u + 4u + 6u + 4u);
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
  EXPECT_FALSE(records.WriteAlive(NetworkId(2, 99), 0, writer));
  EXPECT_FALSE(records.WriteDead(NetworkId(), writer));
  const Ref<NamedType> nameless(new NamedType(""));
  person_ = MakeCharacter(nameless.Get());
  EXPECT_FALSE(records.WriteAlive(NetworkId(2, 41), 0, writer));
  EXPECT_EQ(writer.Size(), 0u);
}

// An entity that is no character (it keeps no record of its own) is not
// stored: its record could never be read back.
TEST_F(WorldCharacterRecordsTest, EntityWithoutACharacterRecordWritesNothing) {
  const Ref<entities_test::ProbeEntity> probe = entities_test::MakeProbe(type_.Get());
  WorldCharacterRecords records([&](const NetworkId&) -> const Entity* { return probe.Get(); });
  ValuePackWriter writer;
  EXPECT_FALSE(records.WriteAlive(NetworkId(2, 41), 0, writer));
  EXPECT_EQ(writer.Size(), 0u);
}

// The World's side of a loaded character's body: the types it knows, which
// of them are survivors, and what was given back or entered.
class FakeBodies final : public ILoadedCharacterBodies {
 public:
  Entity* Create(const std::string& typeName) override {
    const auto found = types.find(typeName);
    if (found == types.end()) return nullptr;
    made.push_back(MakeCharacter(found->second.first.Get()));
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
  std::vector<Ref<ScriptedEntity>> made;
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
    const int32_t result = records.CreateCharacter(answer, ScriptedState(), 7, character, failure);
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
    ASSERT_EQ(records.CreateCharacter(answer, ScriptedState(), 7, character, failure),
              character_poll::kReady);
    ASSERT_EQ(bodies.transforms.size(), 1u);
    const Matrix3& orientation = bodies.transforms[0].orientation;
    EXPECT_EQ(orientation.Direction(), Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(orientation.Up(), Vector3(0.0f, 1.0f, 0.0f));
  }
}

// What is stored alive is what a load makes again: the record of one body
// read through the answer gives a new body at the same place and facing.
TEST_F(WorldCharacterRecordsTest, StoredCharacterLoadsIntoANewBodyAtItsPlace) {
  Matrix4 stored;
  stored.SetIdentity();
  stored.orientation.SetDirectionAndUp(Vector3(0.6f, 0.0f, 0.8f), Vector3(0.0f, 1.0f, 0.0f));
  stored.position = Vector3(-120.0f, 14.5f, 3000.25f);
  person_->Move(stored);
  ValuePackWriter writer;
  writer.WriteBool(true);
  ASSERT_TRUE(Records().WriteAlive(NetworkId(2, 41), 0, writer));
  CharacterAnswer answer;
  const CharacterAnswerRead read = ReadCharacterAnswer({writer.Data(), writer.Size()}, answer);
  ASSERT_EQ(read.result, character_poll::kReady) << read.failure;

  FakeBodies bodies;
  bodies.Add("SurvivorM_Test", true);
  WorldCharacterRecords records({}, {}, &bodies);
  NetworkId character;
  std::string failure;
  const std::span<const uint8_t> state(writer.Data() + read.stateOffset,
                                       writer.Size() - read.stateOffset);
  ASSERT_EQ(records.CreateCharacter(answer, state, 7, character, failure), character_poll::kReady)
      << failure;
  ASSERT_EQ(bodies.made.size(), 1u);
  const Matrix4& placed = bodies.made[0]->GetVisualState().Transform();
  EXPECT_EQ(placed.position, stored.position);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(placed.orientation.Direction()[axis], stored.orientation.Direction()[axis], 1e-4f);
  }
}

// The rest of a record is outside input: one that is not whole, or whose
// items run past it, fails the load and the body is given back. (A stored
// block the body cannot read is kept for its next save instead.)
TEST_F(WorldCharacterRecordsTest, StateTheBodyCannotReadFailsTheLoad) {
  const std::vector<uint8_t> whole = ScriptedState();
  const struct {
    const char* name;
    std::vector<uint8_t> state;
  } cases[] = {{"empty", {}},
               {"cut_in_the_identity", std::vector<uint8_t>(whole.begin(), whole.begin() + 10)},
               {"items", ScriptedState(3)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBodies bodies;
    bodies.Add("SurvivorM_Test", true);
    WorldCharacterRecords records({}, {}, &bodies);
    CharacterAnswer answer;
    answer.text = "SurvivorM_Test";
    answer.startDirection = Vector3(0.0f, 0.0f, 1.0f);
    answer.thirdVector = Vector3(0.0f, 1.0f, 0.0f);
    NetworkId character;
    std::string failure;
    EXPECT_EQ(records.CreateCharacter(answer, c.state, 7, character, failure), character_poll::kFailed);
    EXPECT_EQ(failure, "dbServerLoadCharacter: cannot load state of character for player 7");
    EXPECT_TRUE(character.IsNull());
    EXPECT_TRUE(bodies.entered.empty());
    EXPECT_EQ(bodies.discarded.size(), 1u);
  }
}

}  // namespace
