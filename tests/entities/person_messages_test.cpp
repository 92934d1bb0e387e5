// The person's formats against the message table, its records through the
// registered formats, and the update's error weights.

#include "entities/person_messages.h"

#include <cstring>

#include <gtest/gtest.h>

#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"

namespace person_messages_test {
namespace {

// The table keeps its numeric defaults in one float, member.number, while a format item stores
// each default in its own type. The stored bytes are therefore read by the member's type and the
// number is converted to match: 1.0 stands for true in a Bool and for 1 in an Integer. An item
// without storage counts as different.
bool SameDefault(const NetworkMessageMember& member, const NetworkFormatValue& value) {
  const void* const stored = value.Storage();
  if (stored == nullptr) return false;
  switch (member.type) {
    case NetworkDataType::Bool: return *static_cast<const bool*>(stored) == (member.number != 0.0f);
    case NetworkDataType::Integer: return *static_cast<const int32_t*>(stored) == static_cast<int32_t>(member.number);
    case NetworkDataType::Float: return *static_cast<const float*>(stored) == member.number;
    case NetworkDataType::String: return std::strcmp(static_cast<const RString*>(stored)->CStr(), member.text) == 0;
    case NetworkDataType::OptionalMessage:
      return *static_cast<const int32_t*>(stored) == static_cast<int32_t>(member.number);
    // A reference has no default in the table's number or text, so it is compared with an empty
    // NetworkRef.
    case NetworkDataType::Ref: return *static_cast<const NetworkRef*>(stored) == NetworkRef{};
    default: return true;  // arrays, variables and raw data start empty
  }
}

// A built format puts two items ahead of the table's members, so member i is found at index i + 2.
// A class with 5 members gives 7 items, and its last member sits at index 6. Name, type,
// compression, error kind and weight, and default must agree item by item.
TEST(PersonMessageFormats, BuildTheTableItemsInOrder) {
  struct Case {
    int32_t type;
    int32_t updateClass;
  };
  for (const Case c : {Case{58, NMCCreate}, Case{59, NMCUpdateGeneric}, Case{83, NMCUpdateDamage}}) {
    NetworkMessageFormat built;
    CreatePersonFormat(c.updateClass, built);
    const auto members = NetworkMessageClassMembers(c.type);
    // An empty member list would let the loop pass without comparing anything.
    ASSERT_FALSE(members.empty()) << c.type;
    // Fatal on a mismatch, because the loop indexes the built items by the table's size.
    ASSERT_EQ(built.NItems(), static_cast<int>(members.size()) + 2) << c.type;
    for (size_t i = 0; i < members.size(); ++i) {
      const NetworkMessageMember& member = *members[i];
      const int index = static_cast<int>(i) + 2;
      const NetworkMessageFormatItem& item = built.Item(index);
      EXPECT_STREQ(item.name.CStr(), member.name) << c.type;
      EXPECT_EQ(item.value.DataType(), member.type) << member.name;
      EXPECT_EQ(item.value.Compression(), member.compression) << member.name;
      // Errors() runs parallel to the items, so the same index serves both.
      EXPECT_EQ(built.Errors()[index].kind, member.errorKind) << member.name;
      EXPECT_EQ(built.Errors()[index].coefficient, member.errorCoefficient) << member.name;
      EXPECT_TRUE(SameDefault(member, item.value)) << c.type << " " << member.name;
    }
  }
}

TEST(PersonMessageErrors, UpdateWeighsPlayerQuickBarLockAndLifeButNotCaptivity) {
  NetworkMessageUpdateVehicleBrain before;
  before.quickBar.Add(NetworkRef{2, 10});
  before.quickBar.Add(NetworkRef{2, 11});
  NetworkMessageUpdateVehicleBrain after;
  after.quickBar = before.quickBar;
  after.captive = 1;
  EXPECT_FLOAT_EQ(after.CalculateError(before), 0.0f);
  // Slot 1 now differs and slot 2 exists on one side alone. Each differing slot adds 1, which
  // gives 2.
  after.quickBar[1] = NetworkRef{2, 12};
  after.quickBar.Add(NetworkRef{2, 13});
  EXPECT_FLOAT_EQ(after.CalculateError(before), 2.0f);
  // The lock and the life state together add 110 to the 2 already there. The test checks their sum
  // and not each share.
  after.lockedInHands = NetworkRef{2, 10};
  after.lifeState = 1;
  EXPECT_FLOAT_EQ(after.CalculateError(before), 112.0f);
  // Near 1e10 neighbouring floats lie 1024 apart, so the 112 vanishes in the sum. This line shows
  // that a changed player outweighs everything else.
  after.remotePlayer = 5;
  EXPECT_FLOAT_EQ(after.CalculateError(before), 1e10f + 112.0f);
  EXPECT_EQ(before.CalculateInitialError(), kNetworkAlwaysSendError);
  // Time alone adds no error, even between two records that differ.
  EXPECT_EQ(before.CalculateErrorOverTime(after, 1.0f), 0.0f);
}

class PersonMessageWire : public testing::Test {
 protected:
  // Runs once for the suite. The tests look formats and messages up by number, which needs both
  // registrations to have happened.
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
  }
};

TEST_F(PersonMessageWire, UpdateTravelsThroughItsRegisteredFormat) {
  const NetworkMessageFormat* const format = GetRegisteredFormat(59);
  ASSERT_NE(format, nullptr);
  NetworkMessageUpdateVehicleBrain sent;
  sent.objectCreator = 2;
  sent.objectId = 44;
  sent.targetSide = 3;
  sent.remotePlayer = 7;
  sent.quickBar.Add(NetworkRef{2, 5});
  // An empty slot has to travel as an entry of its own. If it were left out, the size would come
  // back as 1 and later slots would move forward.
  sent.quickBar.Add(NetworkRef{});
  sent.lockedInHands = NetworkRef{2, 5};
  sent.captive = 1;
  sent.lifeState = 3;
  NetworkMessageWriter writer;
  ASSERT_TRUE(EncodeMessage(writer, sent, *format));
  const NetworkMessageRef read = CreateNetworkMessage(59);
  // The record is made from the type number alone, so the cast also proves that 59 creates this
  // class. back points into read, which is why it sees what DecodeItems fills in.
  auto* const back = dynamic_cast<NetworkMessageUpdateVehicleBrain*>(read.Get());
  ASSERT_NE(back, nullptr);
  NetworkMessageReader reader(writer.Data(), writer.Size());
  ASSERT_TRUE(DecodeItems(*read, reader, *format, 59));
  EXPECT_EQ(back->objectId, 44);
  EXPECT_EQ(back->targetSide, 3);
  EXPECT_EQ(back->remotePlayer, 7);
  ASSERT_EQ(back->quickBar.Size(), 2);
  EXPECT_EQ(back->quickBar[0], (NetworkRef{2, 5}));
  EXPECT_EQ(back->lockedInHands, (NetworkRef{2, 5}));
  EXPECT_EQ(back->captive, 1);
  EXPECT_EQ(back->lifeState, 3);
}

// The record's own texts and the pitch go through the format registered for 58, and the receiving
// record again comes from the type number.
TEST_F(PersonMessageWire, CreationCarriesTheUnitIdentity) {
  const NetworkMessageFormat* const format = GetRegisteredFormat(58);
  ASSERT_NE(format, nullptr);
  NetworkMessageCreateVehicleBrain sent;
  sent.type = "TestMan";
  sent.fullName = "Ann";
  sent.face = "Face2";
  sent.speaker = "Male01";
  sent.pitch = 1.1f;
  NetworkMessageWriter writer;
  ASSERT_TRUE(EncodeMessage(writer, sent, *format));
  const NetworkMessageRef read = CreateNetworkMessage(58);
  auto* const back = dynamic_cast<NetworkMessageCreateVehicleBrain*>(read.Get());
  ASSERT_NE(back, nullptr);
  NetworkMessageReader reader(writer.Data(), writer.Size());
  ASSERT_TRUE(DecodeItems(*read, reader, *format, 58));
  EXPECT_STREQ(back->type.CStr(), "TestMan");
  EXPECT_STREQ(back->fullName.CStr(), "Ann");
  EXPECT_STREQ(back->face.CStr(), "Face2");
  EXPECT_STREQ(back->speaker.CStr(), "Male01");
  EXPECT_FLOAT_EQ(back->pitch, 1.1f);
}

TEST_F(PersonMessageWire, EachBrainFieldHasItsBitAfterTheEntityItems) {
  NetworkMessageFormat built;
  CreatePersonFormat(NMCUpdateGeneric, built);
  // The five brain fields are the last items of the format. With 20 items in all, first would be
  // 20 - 5 - 2 = 13, the player would have bit 13 and the life state bit 17.
  const int first = built.NItems() - 5 - 2;  // diff bits leave out the two id items
  struct Change {
    int bit;
    void (*change)(NetworkMessageUpdateVehicleBrain&);
  };
  const Change changes[] = {
      {0, [](NetworkMessageUpdateVehicleBrain& m) { m.remotePlayer = 4; }},
      {1, [](NetworkMessageUpdateVehicleBrain& m) { m.quickBar.Add(NetworkRef{1, 1}); }},
      {2, [](NetworkMessageUpdateVehicleBrain& m) { m.lockedInHands = NetworkRef{1, 1}; }},
      {3, [](NetworkMessageUpdateVehicleBrain& m) { m.captive = 1; }},
      {4, [](NetworkMessageUpdateVehicleBrain& m) { m.lifeState = 2; }},
  };
  for (const Change& c : changes) {
    // Two new records of one type are equal, so after a single change the mask must hold exactly
    // one bit. A field compared twice or under another's index would show as a different mask.
    const NetworkMessageRef reference = CreateNetworkMessage(59);
    const NetworkMessageRef current = CreateNetworkMessage(59);
    ASSERT_NE(dynamic_cast<NetworkMessageUpdateVehicleBrain*>(current.Get()), nullptr);
    c.change(static_cast<NetworkMessageUpdateVehicleBrain&>(*current));
    NetworkDiffMask mask;
    current->CalculateDiff(*reference, mask);
    // The one is 64 bits wide because a long format may need a shift past 31.
    EXPECT_EQ(mask.Bits(), uint64_t{1} << (first + c.bit)) << c.bit;
  }
}

}  // namespace
}  // namespace person_messages_test
