#include "persistence/world_character_records.h"

#include <gtest/gtest.h>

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

}  // namespace
