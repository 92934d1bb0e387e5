// The members of the object message classes that the class table
// describes: their formats follow the class chain, their records travel,
// and their error functions weigh the items as the update classes do.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/math/matrix3.h"
#include "core/math/quaternion.h"
#include "core/math/vector3.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_error.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "tests/network/formats/codec_test_support.h"
#include "tests/network/messages/message_item.h"
#include "tests/network/messages/message_test_support.h"

namespace {

using T = NetworkDataType;
using vorn::test::ArrayOf;
using vorn::test::EncodedHex;

// Lists the items in format order. That order is part of what the tests compare, since inherited
// items must come before a class's own.
std::vector<std::string> ItemNames(int32_t type) {
  std::vector<std::string> names;
  const NetworkMessageFormat& format = *GetNetworkMessageFormat(type);
  for (int i = 0; i < format.NItems(); ++i) names.emplace_back(format.Item(i).name.CStr());
  return names;
}

// The formats must be registered before a test looks one up or creates a record by type number.
class ObjectMessageMembers : public ::testing::Test {
 protected:
  void SetUp() override { RegisterNetworkFormats(); }
};

TEST_F(ObjectMessageMembers, FormatsFollowTheClassChainAfterTheObjectId) {
  using Names = std::vector<std::string>;
  // The complete lists check order as well as content. Types 84, 124 and 83 form one chain: each
  // repeats the list before it and appends a single item or, for 84, starts from the object id and
  // adds two.
  const struct {
    int32_t type;
    Names items;
  } cases[] = {
      {42, {"objectCreator", "objectId"}},
      {43, {"objectCreator", "objectId"}},
      {84, {"objectCreator", "objectId", "isDestroyed", "damage"}},
      {124, {"objectCreator", "objectId", "isDestroyed", "damage", "hit"}},
      {83, {"objectCreator", "objectId", "isDestroyed", "damage", "hit", "isDead"}},
      {45,
       {"objectCreator", "objectId", "simulationIsDisabled", "simulationCanBeDisabled",
        "targetSide", "animations"}},
      {47,
       {"objectCreator", "objectId", "inputTimestamp", "position", "orientation", "linearVelocity",
        "angularVelocity"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(ItemNames(c.type), c.items);
  }
  // The full variant adds nothing to the AI update; the container has no
  // members of its own.
  EXPECT_EQ(ItemNames(57), ItemNames(56));
  // The counts below build on this 14. Type 57 also has 14 items, so type 59 has 14 + 5 = 19 and
  // type 61 has 19 + 22 = 41.
  EXPECT_EQ(ItemNames(56).size(), 14u);
  // A record without items does not even carry the object id.
  EXPECT_TRUE(ItemNames(3).empty());
  // The player's messages carry what a person's carry.
  EXPECT_EQ(ItemNames(225), ItemNames(58));
  EXPECT_EQ(ItemNames(226), ItemNames(59));
  EXPECT_EQ(ItemNames(59).size(), ItemNames(57).size() + 5);
  EXPECT_EQ(ItemNames(228), ItemNames(63));
  EXPECT_EQ(ItemNames(61).size(), ItemNames(59).size() + 22);
  EXPECT_EQ(ItemNames(62).size(), ItemNames(46).size() + 12);
  // Items build on the AI update, each kind adding its own.
  const struct {
    int32_t type;
    int32_t parent;
    // Counts the items a type has beyond its parent's. From the 14 of type 56, type 157 reaches 16
    // and type 184 reaches 19. A new item in a parent raises parent and child alike, so these rows
    // stay valid.
    size_t added;
  } chains[] = {{157, 56, 2},  {156, 157, 2}, {152, 157, 2}, {171, 157, 1}, {183, 157, 2},
                {184, 157, 3}, {185, 56, 2},  {186, 56, 1},  {153, 46, 1}};
  for (const auto& chain : chains) {
    SCOPED_TRACE(chain.type);
    EXPECT_EQ(ItemNames(chain.type).size(), ItemNames(chain.parent).size() + chain.added);
  }
  // Creation and backtracking items never take part in differences.
  EXPECT_EQ(GetNetworkMessageFormat(44)->DiffCount(), 0);
  // The difference test further down relies on this number: its mask has to hold seven entries.
  EXPECT_EQ(GetNetworkMessageFormat(46)->DiffCount(), 7);
}

// Every item's method suits its data type: a record of defaults encodes,
// decodes and encodes again to the same bytes.
TEST_F(ObjectMessageMembers, EveryTableClassTravelsWithItsDefaults) {
  // Walking the class table means that a class added to it is checked here without a change to the
  // test.
  for (const NetworkMessageClassEntry& entry : NetworkMessageClassTable()) {
    SCOPED_TRACE(entry.className);
    EXPECT_TRUE(entry.described);
    const NetworkMessageFormat& format = *GetNetworkMessageFormat(entry.type);
    EXPECT_FALSE(format.HasTooManyDiffItems());
    for (int i = 0; i < format.NItems(); ++i) {
      // An item whose compression does not suit its data type is named in the failure, which is
      // easier to trace than a mismatch of bytes further down.
      EXPECT_TRUE(NetworkAcceptsCompression(format.Item(i).value.DataType(),
                                            format.Item(i).value.Compression()))
          << format.Item(i).name.CStr();
    }
    const NetworkMessageRef message = CreateNetworkMessage(entry.type);
    const std::string bytes = EncodedHex(*message);
    NetworkMessageWriter writer;
    // Decoding needs the finished buffer, so a failed encoding ends the test here.
    ASSERT_TRUE(EncodeMessage(writer, *message, format));
    NetworkMessageReader reader(writer.Data(), writer.Size());
    const NetworkMessageRef received = CreateNetworkMessage(entry.type);
    ASSERT_TRUE(DecodeItems(*received, reader, format, entry.type));
    // Nothing may be left over. Writer and reader walk the same format, and an item read with
    // another width than it was written would leave bytes behind or run short.
    EXPECT_EQ(reader.Remaining(), 0);
    // Encoding again catches values that were read at the right length but came out different.
    EXPECT_EQ(EncodedHex(*received), bytes);
  }
}

TEST_F(ObjectMessageMembers, ANewRecordHoldsTheItemDefaults) {
  const NetworkMessageRef create = CreateNetworkMessage(44);
  // The default comes from the item's description, not from zeroed memory: -1 here, where 0 would
  // be a different value.
  EXPECT_EQ(MessageItem<int32_t>(*create, "idVehicle"), -1);
  EXPECT_EQ(MessageItem<Matrix3>(*create, "orientation"), kIdentityMatrix3);
  const NetworkMessageRef update = CreateNetworkMessage(45);
  EXPECT_TRUE(MessageItem<bool>(*update, "simulationCanBeDisabled"));
  // The checks below pick defaults that differ from zero, since a zero could also come from a
  // record whose defaults were not applied.
  EXPECT_EQ(MessageItem<int32_t>(*update, "targetSide"), 1);
  const NetworkMessageRef crater = CreateNetworkMessage(52);
  EXPECT_EQ(MessageItem<Vector3>(*crater, "dir"), Vector3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(MessageItem<float>(*crater, "timeToLive"), 20.0f);
}

TEST_F(ObjectMessageMembers, RecordsTravelAndCloneWithEveryMember) {
  const NetworkMessageRef create = CreateNetworkMessage(44);
  // The object id is a member of the shared base record and is reached by a cast. The members
  // after it are reached by name, with the type given to MessageItem matching the item.
  static_cast<NetworkMessageNetworkObject&>(*create).objectCreator = 3;
  static_cast<NetworkMessageNetworkObject&>(*create).objectId = 77;
  MessageItem<RString>(*create, "type") = "Land_Barrel";
  MessageItem<Vector3>(*create, "position") = Vector3(10.0f, 2.0f, -4.5f);
  MessageItem<NetworkRef>(*create, "hierParent") = {2, 9};
  const std::string bytes = EncodedHex(*create);

  const NetworkMessageRef copy = create->Clone();
  // Comparing encodings covers all items at once, including those this test leaves at their
  // defaults.
  EXPECT_EQ(EncodedHex(*copy), bytes);

  NetworkMessageWriter writer;
  ASSERT_TRUE(EncodeMessage(writer, *create, *GetNetworkMessageFormat(44)));
  NetworkMessageReader reader(writer.Data(), writer.Size());
  const NetworkMessageRef received = CreateNetworkMessage(44);
  ASSERT_TRUE(DecodeItems(*received, reader, *GetNetworkMessageFormat(44), 44));
  EXPECT_EQ(EncodedHex(*received), bytes);
  // The byte comparison alone would also pass if writing and reading lost the same value twice, so
  // a few members are checked directly.
  EXPECT_STREQ(MessageItem<RString>(*received, "type").CStr(), "Land_Barrel");
  EXPECT_EQ(static_cast<NetworkMessageNetworkObject&>(*received).objectId, 77);
}

TEST_F(ObjectMessageMembers, ACreationCarriesItsInventoryLocationNested) {
  const NetworkMessageRef create = CreateNetworkMessage(55);
  // The location is a record of its own, of type 91, which the creation message holds through a
  // reference.
  NetworkMessageRef location = CreateNetworkMessage(91);
  EXPECT_EQ(MessageItem<int32_t>(*location, "slot"), -1);
  EXPECT_EQ(MessageItem<Quaternion>(*location, "dir").w, 1.0f);
  MessageItem<int32_t>(*location, "type") = 2;
  MessageItem<NetworkRef>(*location, "parent") = {2, 31};
  // The location is filled before it is attached, and the creation record then refers to it as an
  // ordinary item value.
  MessageItem<NetworkMessageRef>(*create, "currInvLoc") = location;
  MessageItem<RString>(*create, "type") = "Apple";

  NetworkMessageWriter writer;
  ASSERT_TRUE(EncodeMessage(writer, *create, *GetNetworkMessageFormat(55)));
  NetworkMessageReader reader(writer.Data(), writer.Size());
  const NetworkMessageRef received = CreateNetworkMessage(55);
  ASSERT_TRUE(DecodeItems(*received, reader, *GetNetworkMessageFormat(55), 55));
  const NetworkMessageRef& nested = MessageItem<NetworkMessageRef>(*received, "currInvLoc");
  // Decoding has to build the nested record itself, as the new creation message starts without
  // one. The checks below dereference it, hence the ASSERT.
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->FormatType(), 91);
  EXPECT_EQ(MessageItem<int32_t>(*nested, "type"), 2);
  EXPECT_EQ(MessageItem<NetworkRef>(*nested, "parent"), (NetworkRef{2, 31}));
  EXPECT_EQ(EncodedHex(*received), EncodedHex(*create));
  // Without a location the item is absent, and stays so.
  const NetworkMessageRef bare = CreateNetworkMessage(55);
  // The reference is null by default, and encoding must cope with that: the bare record still
  // gives bytes.
  EXPECT_EQ(MessageItem<NetworkMessageRef>(*bare, "currInvLoc"), nullptr);
  EXPECT_NE(EncodedHex(*bare), "");
}

TEST_F(ObjectMessageMembers, AWeaponCarriesItsMuzzlesNested) {
  const NetworkMessageRef weapon = CreateNetworkMessage(152);
  EXPECT_EQ(MessageItem<int32_t>(*weapon, "currentMuzzle"), -1);
  AutoArray<NetworkMessageRef>& muzzles =
      MessageItem<AutoArray<NetworkMessageRef>>(*weapon, "muzzles");
  for (int i = 0; i < 2; ++i) {
    // A new record is made in each round. Adding one shared record twice would give both entries
    // the same mode, and the check of entry 1 could not tell them apart.
    NetworkMessageRef muzzle = CreateNetworkMessage(154);
    MessageItem<int32_t>(*muzzle, "currentMode") = i;
    MessageItem<NetworkStringArray>(*muzzle, "types") = ArrayOf<RString>({RString("Ammo_556")});
    muzzles.Add(muzzle);
  }
  NetworkMessageWriter writer;
  ASSERT_TRUE(EncodeMessage(writer, *weapon, *GetNetworkMessageFormat(152)));
  NetworkMessageReader reader(writer.Data(), writer.Size());
  const NetworkMessageRef received = CreateNetworkMessage(152);
  ASSERT_TRUE(DecodeItems(*received, reader, *GetNetworkMessageFormat(152), 152));
  const AutoArray<NetworkMessageRef>& back =
      MessageItem<AutoArray<NetworkMessageRef>>(*received, "muzzles");
  // The size is asserted because the next check indexes entry 1.
  ASSERT_EQ(back.Size(), 2);
  EXPECT_EQ(MessageItem<int32_t>(*back[1], "currentMode"), 1);
  EXPECT_EQ(EncodedHex(*received), EncodedHex(*weapon));
  // The muzzle selection weighs 100.
  MessageItem<int32_t>(*received, "currentMuzzle") = 1;
  // The selection went from -1 to 1, a step of 2, yet the result is 100 and not 200: a change
  // counts once, whatever its size. The two equal muzzle lists add nothing.
  EXPECT_FLOAT_EQ(received->CalculateError(*weapon), 100.0f);
}

TEST_F(ObjectMessageMembers, APositionDifferenceTravelsAndIsCompletedFromItsBase) {
  const NetworkMessageFormat& format = *GetNetworkMessageFormat(46);
  const NetworkMessageRef base = CreateNetworkMessage(46);
  // The base gets values unlike the defaults in several items. Those that do not change must later
  // come back from the base, and a default left in their place would alter the bytes.
  MessageItem<Vector3>(*base, "position") = Vector3(100.0f, 5.0f, 200.0f);
  MessageItem<Vector3>(*base, "speed") = Vector3(1.0f, 0.0f, 0.0f);
  MessageItem<int32_t>(*base, "posFlags") = 0x20;
  const NetworkMessageRef next = base->Clone();
  MessageItem<Vector3>(*next, "position") = Vector3(101.0f, 5.0f, 200.0f);
  // The complete encoding is taken while the record has no mask; it is the target the rebuilt
  // record must match.
  const std::string whole = EncodedHex(*next);

  // The difference is worked out on a clone, so the mask does not end up on the full record.
  const NetworkMessageRef difference = next->Clone();
  NetworkDiffMask mask;
  difference->CalculateDiff(*base, mask);
  ASSERT_EQ(mask.Size(), 7);
  // The mask has one bit for each item that takes part in differences. 0b10 sets the second of
  // seven: speed and posFlags equal the base and stay clear.
  EXPECT_EQ(mask.Bits(), 0b10u);  // the position alone
  // CalculateDiff just fills the mask. It has to be put on the record before encoding for the
  // record to travel as a difference.
  difference->SetDiffMask(mask);

  NetworkMessageWriter writer;
  ASSERT_TRUE(EncodeMessage(writer, *difference, format));
  NetworkMessageReader reader(writer.Data(), writer.Size());
  const NetworkMessageRef received = CreateNetworkMessage(46);
  ASSERT_TRUE(DecodeItems(*received, reader, format, 46));
  NetworkDiffMask receivedMask;
  // The mask arrives with the message, and the receiver takes it from the record to learn which
  // items were sent and which the base must supply.
  received->GetDiffMask(receivedMask);
  EXPECT_EQ(received->ApplyDiff(base.Get(), receivedMask), NetworkApplyDiffResult::Applied);
  // The record is complete once the base is applied. The mask is cleared before encoding because
  // the bytes in whole come from a record without one.
  received->ClearDiffMask();
  EXPECT_EQ(EncodedHex(*received), whole);
  // Without a base the unsent items have no source, and the call says so through its result.
  EXPECT_EQ(received->ApplyDiff(nullptr, receivedMask), NetworkApplyDiffResult::MissingBase);
}

// CalculateInitialError has no earlier message to compare with, so the content itself is weighed.
// Damage counts 10 times its value, being destroyed or dead 10000, and hit points 10000 times
// their sum. Destroyed with damage 1 gives 10000 + 10; hits of 0.5 and 0.25 with damage 0.25 give
// 7500 + 2.5.
TEST_F(ObjectMessageMembers, DamageUpdatesWeighTheirContentWhenNothingWasSent) {
  const struct {
    const char* name;
    int32_t type;
    bool destroyed;
    float damage;
    std::vector<float> hits;
    bool dead;
    float expected;
  } cases[] = {
      {"intact object", 84, false, 0.0f, {}, false, 0.0f},
      {"damaged object", 84, false, 0.5f, {}, false, 5.0f},
      {"destroyed object", 84, true, 1.0f, {}, false, 10010.0f},
      {"hit points", 124, false, 0.25f, {0.5f, 0.25f}, false, 7502.5f},
      {"dead AI", 83, false, 0.0f, {}, true, 10000.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const NetworkMessageRef message = CreateNetworkMessage(c.type);
    MessageItem<bool>(*message, "isDestroyed") = c.destroyed;
    MessageItem<float>(*message, "damage") = c.damage;
    // Type 84 ends at damage, so the hit and dead items are set just on the types whose formats
    // contain them.
    if (c.type != 84) {
      for (const float hit : c.hits) MessageItem<NetworkFloatArray>(*message, "hit").Add(hit);
    }
    if (c.type == 83) MessageItem<bool>(*message, "isDead") = c.dead;
    EXPECT_FLOAT_EQ(message->CalculateInitialError(), c.expected);
  }
}

TEST_F(ObjectMessageMembers, UpdatesWeighWhatChangedAgainstTheLastSent) {
  // Damage: 100 × the damage difference, 10000 × the hit differences.
  const NetworkMessageRef before = CreateNetworkMessage(124);
  const NetworkMessageRef after = CreateNetworkMessage(124);
  MessageItem<float>(*before, "damage") = 0.25f;
  MessageItem<float>(*after, "damage") = 0.75f;
  // The damage differs by 0.5, which gives 50. The factor is 100 here against 10 for a first
  // message.
  EXPECT_FLOAT_EQ(after->CalculateError(*before), 50.0f);
  MessageItem<NetworkFloatArray>(*before, "hit") = ArrayOf<float>({0.25f});
  // The hit part is 1 for the extra entry plus 0.5 - 0.25 for the shared one, so the total is 50 +
  // 12500 = 12550.
  MessageItem<NetworkFloatArray>(*after, "hit") = ArrayOf<float>({0.5f, 0.5f});
  // One hit point more, and 0.25 more on the one both have.
  EXPECT_FLOAT_EQ(after->CalculateError(*before), 50.0f + 10000.0f * 1.25f);

  // A change of the dead flag alone is worth 10000.
  const NetworkMessageRef alive = CreateNetworkMessage(83);
  const NetworkMessageRef dead = CreateNetworkMessage(83);
  MessageItem<bool>(*dead, "isDead") = true;
  EXPECT_FLOAT_EQ(dead->CalculateError(*alive), 10000.0f);

  // Animations: 3 and 5 phases, equal where both have them: 10 × 2.
  const NetworkMessageRef three = CreateNetworkMessage(45);
  const NetworkMessageRef five = CreateNetworkMessage(45);
  MessageItem<NetworkFloatArray>(*three, "animations") = ArrayOf<float>({0.1f, 0.2f, 0.3f});
  // An extra phase counts as 1 whatever its value. Summing the values 0.4 and 0.5 instead would
  // give 9, not 20.
  MessageItem<NetworkFloatArray>(*five, "animations") =
      ArrayOf<float>({0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
  EXPECT_FLOAT_EQ(five->CalculateError(*three), 20.0f);

  // Positions: speed, angular velocity and the step counter do not count
  // at once; over 0.5 s the two velocity distances count half.
  const NetworkMessageRef still = CreateNetworkMessage(46);
  const NetworkMessageRef moving = CreateNetworkMessage(46);
  // The vector (3, 4, 0) has length 5 and the angular velocity below length 2, which makes 7 in
  // all and 3.5 over half a second.
  MessageItem<Vector3>(*moving, "speed") = Vector3(3.0f, 4.0f, 0.0f);
  MessageItem<Vector3>(*moving, "angVelocity") = Vector3(0.0f, 2.0f, 0.0f);
  MessageItem<int32_t>(*moving, "simulationLength") = 40;
  EXPECT_FLOAT_EQ(moving->CalculateError(*still), 0.0f);
  EXPECT_FLOAT_EQ(moving->CalculateErrorOverTime(*still, 0.5f), 3.5f);
  // The object moves by 2 and its flags change, which together weigh 12. The velocities and the
  // counter set above are still different and still add nothing to the immediate error.
  MessageItem<Vector3>(*moving, "position") = Vector3(0.0f, 0.0f, 2.0f);
  MessageItem<int32_t>(*moving, "posFlags") = 0x40;
  EXPECT_FLOAT_EQ(moving->CalculateError(*still), 12.0f);

  // A player: the quick bar counts its differing and extra entries, the
  // heading its change.
  const NetworkMessageRef bar = CreateNetworkMessage(226);
  const NetworkMessageRef changedBar = CreateNetworkMessage(226);
  // Entries are compared by position: {2, 2} against {2, 5} is one difference, and the third
  // entry, with no partner, is another.
  MessageItem<NetworkRefArray>(*bar, "quickBar") = ArrayOf<NetworkRef>({{2, 1}, {2, 2}});
  MessageItem<NetworkRefArray>(*changedBar, "quickBar") =
      ArrayOf<NetworkRef>({{2, 1}, {2, 5}, {2, 6}});
  EXPECT_FLOAT_EQ(changedBar->CalculateError(*bar), 2.0f);
  const NetworkMessageRef facing = CreateNetworkMessage(227);
  const NetworkMessageRef turned = CreateNetworkMessage(227);
  MessageItem<float>(*turned, "orientation") = 0.5f;
  // The distance is 5, from 3 and 4 along two axes, and the heading adds its 0.5.
  MessageItem<Vector3>(*turned, "position") = Vector3(3.0f, 0.0f, 4.0f);
  EXPECT_FLOAT_EQ(turned->CalculateError(*facing), 5.5f);

  // Creation messages never weigh anything.
  const NetworkMessageRef create = CreateNetworkMessage(44);
  const NetworkMessageRef other = CreateNetworkMessage(44);
  // The item really differs, so the zero below comes from the type of message and not from equal
  // content.
  MessageItem<int32_t>(*other, "list") = 4;
  EXPECT_EQ(other->CalculateError(*create), 0.0f);
}

// Builds one entry for a muzzle list. Mode and magazine are written for type 154; any other type
// ignores both arguments, which lets weapon and position cases share one table.
NetworkMessageRef Muzzle(int32_t type, int32_t mode, NetworkRef magazine) {
  NetworkMessageRef muzzle = CreateNetworkMessage(type);
  if (type == 154) {
    MessageItem<int32_t>(*muzzle, "currentMode") = mode;
    MessageItem<NetworkRef>(*muzzle, "magazineWanted") = magazine;
  }
  return muzzle;
}

TEST_F(ObjectMessageMembers, WeaponsWeighTheirMuzzles) {
  using Entries = std::vector<std::pair<int32_t, NetworkRef>>;
  // Each entry pairs a mode with a magazine. Changes count 100 apiece regardless of size, so mode
  // 0 to 3 with a changed magazine gives 200. Going from three entries to one gives 200 for the
  // count and 100 for the changed mode in the shared entry.
  const struct {
    const char* name;
    int32_t type;
    Entries before;
    Entries after;
    float expected;
  } cases[] = {
      {"same muzzles", 152, {{0, {2, 7}}, {1, {}}}, {{0, {2, 7}}, {1, {}}}, 0.0f},
      {"mode changed", 152, {{0, {2, 7}}, {1, {}}}, {{0, {2, 7}}, {2, {}}}, 100.0f},
      {"magazine changed", 152, {{0, {2, 7}}}, {{0, {2, 8}}}, 100.0f},
      {"both changed", 152, {{0, {2, 7}}}, {{3, {}}}, 200.0f},
      {"one muzzle more", 152, {{0, {}}}, {{0, {}}, {0, {}}}, 100.0f},
      {"two fewer and one changed", 152, {{0, {}}, {0, {}}, {0, {}}}, {{1, {}}}, 300.0f},
      // Position entries carry nothing to compare: only the count weighs.
      {"position muzzles", 153, {{0, {}}}, {{5, {2, 1}}, {0, {}}, {0, {}}}, 200.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The entries must match their list: type 154 belongs to the weapon update 152, type 155 to
    // the position update 153.
    const int32_t entryType = c.type == 152 ? 154 : 155;
    const NetworkMessageRef before = CreateNetworkMessage(c.type);
    const NetworkMessageRef after = CreateNetworkMessage(c.type);
    for (const auto& [mode, magazine] : c.before)
      MessageItem<AutoArray<NetworkMessageRef>>(*before, "muzzles")
          .Add(Muzzle(entryType, mode, magazine));
    for (const auto& [mode, magazine] : c.after)
      MessageItem<AutoArray<NetworkMessageRef>>(*after, "muzzles")
          .Add(Muzzle(entryType, mode, magazine));
    EXPECT_FLOAT_EQ(after->CalculateError(*before), c.expected);
    // The weight is the same in both directions, so it does not matter which side has the longer
    // list.
    EXPECT_FLOAT_EQ(before->CalculateError(*after), c.expected);
  }
  // A missing entry on one side weighs only through the count.
  const NetworkMessageRef holes = CreateNetworkMessage(152);
  const NetworkMessageRef full = CreateNetworkMessage(152);
  // An empty reference occupies a place in the list. Both lists have one entry, so the count adds
  // nothing, and the pair is passed over even though the other side has a mode and a magazine.
  MessageItem<AutoArray<NetworkMessageRef>>(*holes, "muzzles").Add(NetworkMessageRef());
  MessageItem<AutoArray<NetworkMessageRef>>(*full, "muzzles").Add(Muzzle(154, 4, {2, 2}));
  EXPECT_FLOAT_EQ(full->CalculateError(*holes), 0.0f);
}

TEST_F(ObjectMessageMembers, NamesWeighOnlyWhenTheyDifferBeyondLetterCase) {
  // The weight is flat for each item, 100 for the texture and 10 for the plate, however many
  // letters differ. An empty name against a filled one counts as a full change.
  const struct {
    int32_t type;
    const char* item;
    const char* before;
    const char* after;
    float expected;
  } cases[] = {
      {48, "flagTexture", "data\\flag_red.paa", "DATA\\Flag_Red.PAA", 0.0f},
      {48, "flagTexture", "data\\flag_red.paa", "data\\flag_blue.paa", 100.0f},
      {48, "flagTexture", "", "a", 100.0f},
      {77, "plateNumber", "ab-123", "AB-123", 0.0f},
      {77, "plateNumber", "ab-123", "ab-124", 10.0f},
  };
  for (const auto& c : cases) {
    // Several rows share an item name, so the new text is added to tell them apart in a failure.
    SCOPED_TRACE(std::string(c.item) + " " + c.after);
    const NetworkMessageRef before = CreateNetworkMessage(c.type);
    const NetworkMessageRef after = CreateNetworkMessage(c.type);
    MessageItem<RString>(*before, c.item) = RString(c.before);
    MessageItem<RString>(*after, c.item) = RString(c.after);
    EXPECT_FLOAT_EQ(after->CalculateError(*before), c.expected);
  }
  // What travels still tells the cases apart.
  const NetworkMessageRef lower = CreateNetworkMessage(48);
  const NetworkMessageRef upper = CreateNetworkMessage(48);
  MessageItem<RString>(*lower, "flagTexture") = RString("flag");
  MessageItem<RString>(*upper, "flagTexture") = RString("FLAG");
  NetworkDiffMask mask;
  // The difference compares letters exactly, unlike the error: a change of case marks the item for
  // sending while weighing nothing. It is run on a clone and leaves the original alone.
  upper->Clone()->CalculateDiff(*lower, mask);
  EXPECT_NE(mask.Bits(), 0u);
}

// Weighs the first argument in ones and the second in tens, so the result reveals in which order
// the two sets were passed.
float FixedVariablesDifference(const NetworkVariables& a, const NetworkVariables& b) {
  return static_cast<float>(a.variables.Size() + 10 * b.variables.Size());
}

TEST_F(ObjectMessageMembers, ScriptVariablesWeighByTheInstalledDifference) {
  const NetworkMessageRef before = CreateNetworkMessage(56);
  const NetworkMessageRef after = CreateNetworkMessage(56);
  NetworkVariable variable;
  variable.name = RString("fuel");
  // The value is a list of raw bytes; one byte is enough, because the function above counts
  // variables and ignores their content.
  variable.value.Add(1);
  MessageItem<NetworkVariables>(*after, "variables").variables.Add(variable);
  // Nothing can weigh them: they count nothing, not a flat 1.
  EXPECT_FLOAT_EQ(after->CalculateError(*before), 0.0f);
  InstallNetworkVariablesDifference(FixedVariablesDifference);
  // The record asked comes first: one variable in after and none in before give 1 + 0. Swapping
  // the roles on the next line gives 0 + 10.
  EXPECT_FLOAT_EQ(after->CalculateError(*before), 1.0f);
  EXPECT_FLOAT_EQ(before->CalculateError(*after), 10.0f);
  // The installed function is shared by the whole process and would weigh variables in later tests
  // too. The checks above are EXPECTs, so a failing one still reaches this reset.
  InstallNetworkVariablesDifference(nullptr);
}

}  // namespace
