// A scripted player character's stored record: the header reads back as it
// was written, and the rest of it moves a new body to the stored place only
// when it is whole.

#include "entities/character_record.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "tests/entities/entity_support.h"

namespace {

class SurvivorType final : public EntityAIType {
 public:
  // The type is built without a configuration entry, so the class name that goes into the header
  // comes from the override below.
  SurvivorType() : EntityAIType(ParamEntryPtr()) {}
  const RString& GetClassName() const override { return name_; }

 private:
  RString name_{"SurvivorM_Record"};
};

class CharacterRecordTest : public entities_test::EntityTest {
 protected:
  Ref<ScriptedEntity> MakeCharacter() {
    return Ref<ScriptedEntity>(new ScriptedEntity(nullptr, type_.Get(), CreationRecord{}));
  }
  // The fixture holds the type, because each character is given only a raw pointer to it.
  Ref<SurvivorType> type_{new SurvivorType};
};

TEST_F(CharacterRecordTest, HeaderReadsBackWhereTheCharacterIsHowItFacesAndItsType) {
  const Ref<ScriptedEntity> character = MakeCharacter();
  Matrix4 placed = kIdentityMatrix4;
  placed.orientation.SetDirectionAndUp(Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f));
  placed.position = Vector3(250.5f, 12.0f, -8.0f);
  character->Move(placed);
  const ICharacterRecord& record = *character;
  ValuePackWriter writer;
  record.WriteStorageHeader(writer, 45);
  // The first reader shows that the economy value is the leading integer. The second starts again
  // at the first byte, since the header reader consumes that value itself.
  ValuePackReader reader(writer.Data(), writer.Size());
  int32_t economyValue = 0;
  ASSERT_TRUE(reader.ReadRawInt32(economyValue));
  EXPECT_EQ(economyValue, 45);
  ValuePackReader again(writer.Data(), writer.Size());
  CharacterRecordHeader header;
  ASSERT_TRUE(ReadCharacterRecordHeader(again, header));
  EXPECT_EQ(header.position, Vector3(250.5f, 12.0f, -8.0f));
  EXPECT_EQ(header.direction, Vector3(0.0f, 0.0f, -1.0f));
  EXPECT_EQ(header.up, Vector3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(header.typeName, RString("SurvivorM_Record"));
  EXPECT_EQ(again.Remaining(), 0u);
  // A header cut anywhere is refused.
  for (size_t size = 0; size < writer.Size(); ++size) {
    ValuePackReader cut(writer.Data(), size);
    CharacterRecordHeader partial;
    EXPECT_FALSE(ReadCharacterRecordHeader(cut, partial)) << size;
  }
}

TEST_F(CharacterRecordTest, TheRestOfTheRecordPlacesANewBodyOnlyWhenWhole) {
  const Ref<ScriptedEntity> stored = MakeCharacter();
  ValuePackWriter writer;
  static_cast<const ICharacterRecord&>(*stored).WriteStorage(writer);
  CharacterRecordHeader header;
  header.position = Vector3(10.0f, 2.0f, 30.0f);
  header.direction = Vector3(1.0f, 0.0f, 0.0f);
  header.up = Vector3(0.0f, 1.0f, 0.0f);

  // Each length gets a new body, still at the origin. If the place were applied before the whole
  // record had been read, one of these cuts would leave the body at (10, 2, 30).
  for (size_t size = 0; size < writer.Size(); ++size) {
    const Ref<ScriptedEntity> body = MakeCharacter();
    ValuePackReader cut(writer.Data(), size);
    EXPECT_FALSE(body->LoadStorage(cut, &header)) << size;
    EXPECT_EQ(body->GetVisualState().Position(), Vector3(0.0f, 0.0f, 0.0f)) << size;
  }
  CharacterRecordHeader notANumber = header;
  // The record is whole this time, so the refusal comes from the position alone: a place that is
  // not a number must not reach the body.
  notANumber.position.x = std::numeric_limits<float>::quiet_NaN();
  ValuePackReader whole(writer.Data(), writer.Size());
  EXPECT_FALSE(MakeCharacter()->LoadStorage(whole, &notANumber));

  const Ref<ScriptedEntity> body = MakeCharacter();
  ValuePackReader reader(writer.Data(), writer.Size());
  ASSERT_TRUE(body->LoadStorage(reader, &header));
  EXPECT_EQ(body->GetVisualState().Position(), header.position);
  EXPECT_EQ(body->GetVisualState().Transform().orientation.Direction(), header.direction);
  EXPECT_EQ(reader.Remaining(), 0u);
}

// Store data the body cannot read is kept as stored and written back by
// the next save; a record of today's form without store data or items
// (both lengths 0) still loads.
TEST_F(CharacterRecordTest, StoreDataTheBodyCannotReadIsWrittenBackAsStored) {
  ValuePackWriter writer;
  // Four integers take 16 bytes, and the fifth is the length of the store data, 4, followed by
  // those bytes. The last integer is the item length, 0, which makes 28 bytes in all.
  for (const int32_t field : {7, 424242, 0, 0, 4}) writer.WriteRawInt32(field);
  const uint8_t unreadable[4] = {1, 2, 3, 4};
  writer.WriteRawBytes(unreadable, 4);
  writer.WriteRawInt32(0);
  const Ref<ScriptedEntity> body = MakeCharacter();
  ValuePackReader reader(writer.Data(), writer.Size());
  // No header is passed, so the record loads without moving the body, and unreadable store data
  // does not make the load fail.
  ASSERT_TRUE(body->LoadStorage(reader, nullptr));
  ValuePackWriter again;
  static_cast<const ICharacterRecord&>(*body).WriteStorage(again);
  ASSERT_EQ(again.Size(), writer.Size());
  // The compare starts behind the four leading integers and covers the last 12 bytes: the length,
  // the data and the item length.
  EXPECT_EQ(std::vector<uint8_t>(again.Data() + 16, again.Data() + again.Size()),
            std::vector<uint8_t>(writer.Data() + 16, writer.Data() + writer.Size()));

  ValuePackWriter older;
  for (const int32_t field : {7, 424242, 0, 0, 0, 0}) older.WriteRawInt32(field);
  ValuePackReader olderReader(older.Data(), older.Size());
  EXPECT_TRUE(MakeCharacter()->LoadStorage(olderReader, nullptr));
}

}  // namespace
