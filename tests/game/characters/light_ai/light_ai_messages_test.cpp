// The infected's and animals' messages: their formats against the message
// table, their error measures, and differences against the last one sent.

#include "game/characters/light_ai/light_ai_messages.h"

#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "entities/entity_messages.h"
#include "game/characters/network/man_messages.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_writer.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"

namespace light_ai_messages_test {

// The tests hold the light AI messages to the message table, then to their error measures, and
// last to a trip as differences and as bytes. The table comparison builds its formats locally,
// while the difference and wire tests look them up and so need the suite's registration first.
// This helper serves the comparison: it reads the format's stored default by its data type and
// sets it against the table's, which for the scalar types is a plain number.
bool SameLightAIDefault(const NetworkMessageMember& member, const NetworkFormatValue& value) {
  const void* const stored = value.Storage();
  if (stored == nullptr) return false;
  switch (member.type) {
    // The table has no bool of its own: any number other than 0 stands for true.
    case NetworkDataType::Bool: return *static_cast<const bool*>(stored) == (member.number != 0.0f);
    case NetworkDataType::Integer: return *static_cast<const int32_t*>(stored) == static_cast<int32_t>(member.number);
    case NetworkDataType::Float: return *static_cast<const float*>(stored) == member.number;
    // Vectors and raw data do not consult the table's number; their default has to be the
    // default-built vector or an empty block.
    case NetworkDataType::Vector: return *static_cast<const Vector3*>(stored) == Vector3();
    case NetworkDataType::RawData: return static_cast<const NetworkRawData*>(stored)->Size() == 0;
    // A data type without a case counts as a mismatch, so an item of a new type fails the test
    // until it is given one here.
    default: return false;
  }
}

// The items a class adds come last, after those of its bases, so both lists are compared from
// their ends and the base items are left to other tests.
TEST(LightAIMessageFormats, EachClassEndsWithTheItemsOfTheMessageTable) {
  struct Case {
    int32_t type;
    int32_t updateClass;
    int own;
  };
  // Message number, update class and the count of items the class itself adds at the end.
  const Case cases[] = {{222, NMCCreate, 1}, {223, NMCUpdateGeneric, 23}, {224, NMCUpdatePosition, 2}};
  for (const Case& c : cases) {
    NetworkMessageFormat built;
    CreateLightAIFormat(c.updateClass, built);
    const auto members = NetworkMessageClassMembers(c.type);
    // These two guards keep the index sums below from going under zero when a list is shorter than
    // expected.
    ASSERT_GE(members.size(), static_cast<size_t>(c.own)) << c.type;
    ASSERT_GE(built.NItems(), c.own) << c.type;
    for (int i = 0; i < c.own; ++i) {
      // For message 224, with 4 items in the format and 2 of its own, i = 0 takes format item 2
      // and the table's last but one; i = 1 takes the last of both.
      const NetworkMessageMember& member = *members[members.size() - static_cast<size_t>(c.own - i)];
      const int index = built.NItems() - c.own + i;
      const NetworkMessageFormatItem& item = built.Item(index);
      EXPECT_STREQ(item.name.CStr(), member.name) << c.type;
      EXPECT_EQ(item.value.DataType(), member.type) << member.name;
      EXPECT_EQ(item.value.Compression(), member.compression) << member.name;
      // The error entries run parallel to the items, so one index serves both.
      EXPECT_EQ(built.Errors()[index].kind, member.errorKind) << member.name;
      EXPECT_TRUE(SameLightAIDefault(member, item.value)) << c.type << " " << member.name;
    }
    EXPECT_FALSE(built.HasTooManyDiffItems()) << c.type;
  }
  NetworkMessageFormat position;
  CreateLightAIFormat(NMCUpdatePosition, position);
  EXPECT_EQ(position.NItems(), 4) << "the id items, position and heading";
  NetworkMessageFormat create;
  CreateLightAIFormat(NMCCreate, create);
  NetworkMessageFormat man;
  CreateManFormat(NMCCreate, man);
  // The character's count is taken from its own format and not written as a number, so an item
  // added there does not break this test.
  EXPECT_EQ(create.NItems(), man.NItems() + 1) << "the character's creation and the graph state";
}

// Flags and name checksums weigh 1 however far apart their values are, while numbers weigh the
// size of their change.
TEST(LightAIMessageErrors, TheUpdateWeighsEveryInputOnceAndTheAlertLevelByItsChange) {
  NetworkMessageUpdateLightAI before;
  NetworkMessageUpdateLightAI same;
  const float base = same.CalculateError(before);
  EXPECT_FLOAT_EQ(base, 0.0f);

  struct Case {
    const char* what;
    void (*change)(NetworkMessageUpdateLightAI&);
    float error;
  };
  // The defaults are the starting point: an alert level going from 1 to 4 gives 3. In the last
  // case the distance from 1 to the lowest int32 is 2147483649, more than an int32 holds, so the
  // difference must not be taken in 32 bits.
  const Case cases[] = {
      {"alert level by 3", [](NetworkMessageUpdateLightAI& m) { m.alertLevel = 4; }, 3.0f},
      {"behaviour action by 5", [](NetworkMessageUpdateLightAI& m) { m.behaviourAction = 4; }, 5.0f},
      {"speed", [](NetworkMessageUpdateLightAI& m) { m.speed = 2.5f; }, 2.5f},
      {"jump offset", [](NetworkMessageUpdateLightAI& m) { m.jumpOffsetHeight = -0.5f; }, 0.5f},
      {"attack name", [](NetworkMessageUpdateLightAI& m) { m.attackNameCrc = 12345; }, 1.0f},
      {"dead", [](NetworkMessageUpdateLightAI& m) { m.dead = true; }, 1.0f},
      {"look pitch", [](NetworkMessageUpdateLightAI& m) { m.lookPitchDiff = 0.25f; }, 0.25f},
      {"two flags and a float",
       [](NetworkMessageUpdateLightAI& m) {
         // The flag gives 1, the checksum 1 although it changes by 7, and the float 0.5, together
         // 2.5.
         m.graze = true;
         m.jumpTypeCrc = 7;
         m.alertInLevel = 0.5f;
       },
       2.5f},
      {"alert levels far apart",
       [](NetworkMessageUpdateLightAI& m) { m.alertLevel = std::numeric_limits<int32_t>::min(); }, 2147483649.0f},
  };
  for (const Case& c : cases) {
    // A fresh message for each case, so no change carries over into the next.
    NetworkMessageUpdateLightAI now;
    c.change(now);
    EXPECT_FLOAT_EQ(now.CalculateError(before), base + c.error) << c.what;
  }
  NetworkMessageUpdateLightAI notANumber;
  notANumber.speed = std::numeric_limits<float>::quiet_NaN();
  NetworkMessageUpdateLightAI sameNaN;
  // Copied so that the bits are the same. A NaN never compares equal to itself and its difference
  // is NaN again, so equal bits have to be recognised before any arithmetic.
  sameNaN.speed = notANumber.speed;
  EXPECT_FLOAT_EQ(sameNaN.CalculateError(notANumber), 0.0f) << "bit-identical values differ by nothing";
}

TEST(LightAIMessageErrors, ThePositionWeighsItsDistanceAndHeading) {
  NetworkMessageUpdatePositionLightAI before;
  before.position = Vector3(1.0f, 0.0f, 1.0f);
  before.orientation = 0.5f;
  NetworkMessageUpdatePositionLightAI now;
  now.position = Vector3(4.0f, 0.0f, 5.0f);
  now.orientation = 0.25f;
  // The positions differ by (3, 0, 4), a distance of 5, and the headings by 0.25.
  EXPECT_FLOAT_EQ(now.CalculateError(before), 5.25f);
  // Measured against a message of another type there is nothing to compare, and the result is the
  // error that always sends.
  NetworkMessageUpdateLightAI otherKind;
  EXPECT_EQ(now.CalculateError(otherKind), kNetworkAlwaysSendError);
}

class LightAIMessageDifferences : public testing::Test {
 protected:
  // Runs once, before the first test of the suite; without it the lookups by message number below
  // would find nothing.
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterManMessageFormats();
    RegisterLightAIMessageFormats();
  }
};

TEST_F(LightAIMessageDifferences, OnlyTheChangedInputsTravelAndTheRestComeFromTheLastOne) {
  const NetworkMessageFormat* const format = GetRegisteredFormat(223);
  ASSERT_NE(format, nullptr);
  NetworkMessageUpdateLightAI reference;
  reference.speed = 1.5f;
  reference.alertLevel = 2;
  reference.stanceNameCrc = 77;
  // The clone starts out equal to the reference, so the two edits that follow are the whole
  // difference.
  const NetworkMessageRef copy = reference.Clone();
  ASSERT_NE(copy.Get(), nullptr);
  auto& next = static_cast<NetworkMessageUpdateLightAI&>(*copy);
  EXPECT_FLOAT_EQ(next.speed, 1.5f) << "a clone copies the inputs";
  EXPECT_EQ(next.stanceNameCrc, 77);
  next.alertLevel = 3;
  next.jump = true;
  NetworkDiffMask diff;
  // This changes the message as well as filling the mask: items equal to the reference are
  // emptied. Until ApplyDiff has put them back, the message must not be read as a full one.
  next.CalculateDiff(reference, diff);
  EXPECT_EQ(__builtin_popcountll(diff.Bits()), 2) << "alertLevel and jump";
  EXPECT_EQ(next.stanceNameCrc, 0) << "an unchanged item is emptied to encode short";
  ASSERT_EQ(next.ApplyDiff(&reference, diff), NetworkApplyDiffResult::Applied);
  EXPECT_FLOAT_EQ(next.speed, 1.5f);
  EXPECT_EQ(next.stanceNameCrc, 77);
  EXPECT_EQ(next.alertLevel, 3);
  EXPECT_TRUE(next.jump);

  for (const int32_t type : {222, 223, 224}) {
    const NetworkMessageRef made = CreateNetworkMessage(type);
    ASSERT_NE(made.Get(), nullptr) << type;
    EXPECT_EQ(made->FormatType(), type);
  }
}

// The position update as it arrives after one trip through its format.
struct ArrivedPosition {
  Vector3 position;
  // Far outside any heading, so a trip that failed early cannot pass for one that arrived.
  float orientation = -100.0f;
};

// Encodes the message and decodes the bytes into a second one, so what is returned has passed
// through the format's compression.
ArrivedPosition PositionOverTheWire(const Vector3& position, float heading) {
  NetworkMessageUpdatePositionLightAI sent;
  sent.position = position;
  sent.orientation = heading;
  NetworkMessageUpdatePositionLightAI received;
  ArrivedPosition arrived;
  NetworkMessageWriter writer;
  const NetworkMessageFormat* const format = GetRegisteredFormat(NetworkMessageUpdatePositionLightAI::kType);
  // A function that returns a value cannot use the fatal assertion, hence the check here and the
  // early return below.
  EXPECT_NE(format, nullptr);
  if (format == nullptr || !EncodeMessage(writer, sent, *format)) return arrived;
  NetworkMessageReader reader(writer.Data(), writer.Size());
  NetworkDecodeOptions options;
  options.applyDefaults = true;
  EXPECT_TRUE(DecodeItems(received, reader, *format, NetworkMessageUpdatePositionLightAI::kType, options));
  arrived.position = received.position;
  arrived.orientation = received.orientation;
  return arrived;
}

TEST_F(LightAIMessageDifferences, ThePositionTravelsWholeAndTheHeadingInOneByte) {
  const ArrivedPosition at = PositionOverTheWire(Vector3(1234.5f, 12.25f, -77.0f), 1.0f);
  EXPECT_EQ(at.position, Vector3(1234.5f, 12.25f, -77.0f));
  // One step of the byte is about 0.0245, so the nearest step lies at most about 0.0123 away.
  EXPECT_NEAR(at.orientation, 1.0f, 0.0125f);
  // Headings closer than one step of the byte (2 pi / 256) arrive equal.
  EXPECT_EQ(PositionOverTheWire(Vector3(), 1.0f).orientation, PositionOverTheWire(Vector3(), 1.001f).orientation);
  // In steps of the byte, 1.0 is about 40.7 and 1.05 about 42.8: two steps apart, so they cannot
  // share a value.
  EXPECT_NE(PositionOverTheWire(Vector3(), 1.0f).orientation, PositionOverTheWire(Vector3(), 1.05f).orientation);
}

}  // namespace light_ai_messages_test
