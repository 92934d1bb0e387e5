/*
 * Holds the entity messages to their expected layout, error weights and difference encoding. The
 * format tests build each format straight from Entity::CreateFormat and compare it with the
 * message table, so they need no registration. The error tests compare pairs of messages directly,
 * changing a few fields at a time so that each expected sum shows the weights. The difference
 * tests rely on the registered formats, which their fixture sets up first, and send a message
 * through CalculateDiff and ApplyDiff, or through the encoder and decoder, to see that it comes
 * back intact.
 */
#include "entities/entity_messages.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include <gtest/gtest.h>

#include "entities/entity.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"

namespace {

AutoArray<float> Floats(std::initializer_list<float> values) {
  AutoArray<float> array;
  for (const float value : values) array.Add(value);
  return array;
}

// Pairs a message type number with the update class that must lead to it. Both format tests walk
// the same table: one goes from class to built items, the other from class to type number.
struct FormatCase {
  int32_t type;
  int32_t updateClass;
};
constexpr FormatCase kFormats[] = {{44, NMCCreate},
                                   {45, NMCUpdateGeneric},
                                   {124, NMCUpdateDamage},
                                   {46, NMCUpdatePosition},
                                   {47, NMCUpdateBacktracking}};

// Whether the built default is the one the message table states.
bool SameDefault(const NetworkMessageMember& member, const NetworkFormatValue& value) {
  // Storage is untyped, so the table's type picks the cast; the value must hold that same type. A
  // value without storage counts as a mismatch.
  const void* const stored = value.Storage();
  if (stored == nullptr) return false;
  switch (member.type) {
    case NetworkDataType::Bool: return *static_cast<const bool*>(stored) == (member.number != 0.0f);
    case NetworkDataType::Integer: return *static_cast<const int32_t*>(stored) == static_cast<int32_t>(member.number);
    case NetworkDataType::Float: return *static_cast<const float*>(stored) == member.number;
    case NetworkDataType::String: return std::strcmp(static_cast<const RString*>(stored)->CStr(), member.text) == 0;
    // The table keeps one number per member, so a vector default has that number in all three
    // components.
    case NetworkDataType::Vector: return *static_cast<const Vector3*>(stored) == Vector3(member.number, member.number, member.number);
    case NetworkDataType::Matrix: {
      // A matrix default is the identity scaled by the table's number: 1 gives the identity, 0 a
      // matrix of zeros.
      Matrix3 expected = kIdentityMatrix3;
      for (float& cell : expected.m) cell *= member.number;
      return *static_cast<const Matrix3*>(stored) == expected;
    }
    // An array has no number to compare with; its default is to be empty.
    case NetworkDataType::FloatArray: return static_cast<const AutoArray<float>*>(stored)->Size() == 0;
    case NetworkDataType::Ref: return *static_cast<const NetworkRef*>(stored) == NetworkRef{};
    // A data type without a case above fails the comparison, so a table member of a new type needs
    // its own case here.
    default: return false;
  }
}

TEST(EntityMessageFormats, EachClassBuildsTheItemsOfTheMessageTableInOrder) {
  for (const FormatCase& c : kFormats) {
    NetworkMessageFormat built;
    Entity::CreateFormat(c.updateClass, built);
    const auto members = NetworkMessageClassMembers(c.type);
    ASSERT_FALSE(members.empty()) << c.type;
    // The 2 stands for objectCreator and objectId, which come ahead of the table's members in each
    // format. The count is asserted before the loop because the loop indexes by it: member i is
    // item i + 2, and its error entry sits at the same index.
    ASSERT_EQ(built.NItems(), static_cast<int>(members.size()) + 2) << c.type;
    EXPECT_STREQ(built.Item(0).name.CStr(), "objectCreator");
    EXPECT_STREQ(built.Item(1).name.CStr(), "objectId");
    for (size_t i = 0; i < members.size(); ++i) {
      const NetworkMessageMember& member = *members[i];
      const NetworkMessageFormatItem& item = built.Item(static_cast<int>(i) + 2);
      EXPECT_STREQ(item.name.CStr(), member.name) << c.type;
      EXPECT_EQ(item.value.DataType(), member.type) << member.name;
      EXPECT_EQ(item.value.Compression(), member.compression) << member.name;
      EXPECT_EQ(built.Errors()[static_cast<int>(i) + 2].kind, member.errorKind) << member.name;
      EXPECT_EQ(built.Errors()[static_cast<int>(i) + 2].coefficient, member.errorCoefficient) << member.name;
      EXPECT_TRUE(SameDefault(member, item.value)) << c.type << " " << member.name;
    }
  }
}

TEST(EntityMessageFormats, OnlyTheFiveClassesHaveAMessageType) {
  const Ref<Entity> entity(new Entity(nullptr, nullptr, CreationRecord{}));
  for (const FormatCase& c : kFormats) EXPECT_EQ(entity->GetNMType(c.updateClass), c.type);
  // Update classes outside the five give -1 as their type, and the one tried below still gets a
  // format, holding just the two leading identity items.
  for (const int32_t other : {3, 5, -2}) EXPECT_EQ(entity->GetNMType(other), -1) << other;
  NetworkMessageFormat unknown;
  Entity::CreateFormat(3, unknown);
  EXPECT_EQ(unknown.NItems(), 2);
}

TEST(EntityMessageErrors, PositionWeighsPlaceAndAxesButNotSpeeds) {
  NetworkMessageUpdatePositionVehicle a;
  NetworkMessageUpdatePositionVehicle b;
  b.speed = {3, 0, 4};
  b.angVelocity = {0, 2, 0};
  b.simulationLength = 7;
  // Speeds and simulationLength differ here, yet the plain error stays 0. The speeds count over
  // time instead: lengths 5 and 2 add to 7, and half of that is 3.5.
  EXPECT_FLOAT_EQ(b.CalculateError(a), 0.0f);
  EXPECT_FLOAT_EQ(b.CalculateErrorOverTime(a, 0.5f), 0.5f * (5.0f + 2.0f));

  b.position = {0, 0, 2};
  b.posFlags = NetworkMessageUpdatePositionVehicle::kInWorld;
  b.deltaT = 0.01f;
  // The place is 2 away, and the changed posFlags and deltaT add 110 between them. The speeds set
  // earlier still add nothing, which gives 112.
  EXPECT_FLOAT_EQ(b.CalculateError(a), 2.0f + 10.0f + 100.0f);
  b.orientation.SetDirectionAndUp({1, 0, 0}, {0, 1, 0});
  // The direction turns from {0, 0, 1} to {1, 0, 0}, a difference of length sqrt(2), while the up
  // axis stays as it was and adds 0.
  EXPECT_NEAR(b.CalculateError(a), 112.0f + std::sqrt(2.0f), 1e-4);
  EXPECT_EQ(a.CalculateInitialError(), kNetworkAlwaysSendError);
}

TEST(EntityMessageErrors, GeneralUpdateWeighsFlagsSideAndPhases) {
  NetworkMessageUpdateVehicle three;
  three.animations = Floats({0.1f, 0.2f, 0.3f});
  NetworkMessageUpdateVehicle five;
  five.animations = Floats({0.1f, 0.2f, 0.3f, 0.9f, 0.9f});
  // The three shared phases match, so the 20 comes from the two extra ones: 10 for each, whatever
  // its value, as 0.9 would otherwise give 18.
  EXPECT_FLOAT_EQ(five.CalculateError(three), 20.0f);
  five.animations[0] = 0.6f;
  five.targetSide = 2;
  five.simulationIsDisabled = true;
  // The first phase now differs by 0.5 and adds 5 at weight 10; the side and the flag together add
  // 10010.
  EXPECT_FLOAT_EQ(five.CalculateError(three), 20.0f + 5.0f + 10000.0f + 10.0f);
  EXPECT_EQ(three.CalculateInitialError(), kNetworkAlwaysSendError);
}

TEST(EntityMessageErrors, DamageWeighsTenOnceAndHundredAfterwards) {
  NetworkMessageUpdateDamageVehicle intact;
  intact.hit = Floats({0.0f, 0.0f});
  intact.damage = 0.25f;
  // With nothing to compare against, damage itself is weighed by 10, so 0.25 gives 2.5. Against an
  // earlier message the change is weighed by 100: 0.75 - 0.25 gives 50.
  EXPECT_FLOAT_EQ(intact.CalculateInitialError(), 2.5f);
  NetworkMessageUpdateDamageVehicle worse;
  worse.hit = Floats({0.0f, 0.0f});
  worse.damage = 0.75f;
  EXPECT_FLOAT_EQ(worse.CalculateError(intact), 50.0f);
  worse.hit = Floats({0.5f, 0.0f, 0.0f});
  // Hits weigh 10000. The first differs by 0.5 and the third has no counterpart, which counts as a
  // full 1 although its value is 0; together that is 1.5.
  EXPECT_FLOAT_EQ(worse.CalculateError(intact), 50.0f + 10000.0f * 1.5f);
  // The initial error takes hits by value, so here the third adds nothing and 0.5 * 10000 remains.
  EXPECT_FLOAT_EQ(worse.CalculateInitialError(), 7.5f + 5000.0f);
  worse.isDestroyed = true;
  EXPECT_FLOAT_EQ(worse.CalculateInitialError(), 10000.0f + 7.5f + 5000.0f);
}

// The differences need the registered formats; their items are the
// table's, so the rest of the process reads them alike.
class EntityMessageDifferences : public testing::Test {
 protected:
  // Runs once before the first test of this fixture; the tests below look formats up by type
  // number.
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
  }
  // CalculateDiff also rewrites current, putting unchanged fields back to their defaults. A test
  // that needs the full message afterwards must clone it first.
  static NetworkDiffMask Diff(NetworkMessage& current, const NetworkMessage& reference) {
    NetworkDiffMask mask;
    current.CalculateDiff(reference, mask);
    return mask;
  }
};

TEST_F(EntityMessageDifferences, AnUnchangedPositionIsSevenClearBitsAndComesBackWhole) {
  NetworkMessageUpdatePositionVehicle reference;
  reference.deltaT = 0.5f;
  reference.position = {10, 20, 30};
  reference.orientation.SetDirectionAndUp({0, 0, 1}, {0, 1, 0});
  reference.speed = {1, 2, 3};
  reference.angVelocity = {0, 1, 0};
  reference.simulationLength = 4;
  reference.posFlags = NetworkMessageUpdatePositionVehicle::kInWorld;
  const NetworkMessageRef copy = reference.Clone();
  auto& current = static_cast<NetworkMessageUpdatePositionVehicle&>(*copy);
  const NetworkDiffMask mask = Diff(current, reference);
  ASSERT_EQ(mask.Size(), 7);
  EXPECT_EQ(mask.Bits(), 0u);
  // The unchanged fields have been emptied, so the values checked after ApplyDiff can only have
  // come from the reference.
  EXPECT_EQ(current.position, Vector3());
  EXPECT_EQ(current.posFlags, 0);
  ASSERT_EQ(current.ApplyDiff(&reference, mask), NetworkApplyDiffResult::Applied);
  EXPECT_EQ(current.position, reference.position);
  EXPECT_EQ(current.orientation, reference.orientation);
  EXPECT_EQ(current.speed, reference.speed);
  EXPECT_EQ(current.simulationLength, 4);
  EXPECT_EQ(current.posFlags, reference.posFlags);
  EXPECT_EQ(current.deltaT, 0.5f);
}

// Which mask bit a single changed field sets shows the encoding's order.
TEST_F(EntityMessageDifferences, EachFieldHasItsBitInFormatOrder) {
  struct Change {
    int32_t type;
    int bit;
    void (*change)(NetworkMessage&);
  };
  // Each change must move its field off the default, or no bit would be set. That is why
  // targetSide becomes 0 and simulationCanBeDisabled becomes false. The bit counts from the first
  // item after objectCreator and objectId, and the cast in each function must fit the type beside
  // it.
  const Change changes[] = {
      {45, 0, [](NetworkMessage& m) { static_cast<NetworkMessageUpdateVehicle&>(m).simulationIsDisabled = true; }},
      {45, 1, [](NetworkMessage& m) { static_cast<NetworkMessageUpdateVehicle&>(m).simulationCanBeDisabled = false; }},
      {45, 2, [](NetworkMessage& m) { static_cast<NetworkMessageUpdateVehicle&>(m).targetSide = 0; }},
      {45, 3, [](NetworkMessage& m) { static_cast<NetworkMessageUpdateVehicle&>(m).animations.Add(0.5f); }},
      {124, 0, [](NetworkMessage& m) { static_cast<NetworkMessageUpdateDamageVehicle&>(m).isDestroyed = true; }},
      {124, 1, [](NetworkMessage& m) { static_cast<NetworkMessageUpdateDamageVehicle&>(m).damage = 0.5f; }},
      {124, 2, [](NetworkMessage& m) { static_cast<NetworkMessageUpdateDamageVehicle&>(m).hit.Add(1.0f); }},
      {46, 0, [](NetworkMessage& m) { static_cast<NetworkMessageUpdatePositionVehicle&>(m).deltaT = 0.5f; }},
      {46, 1, [](NetworkMessage& m) { static_cast<NetworkMessageUpdatePositionVehicle&>(m).position.x = 1; }},
      {46, 2, [](NetworkMessage& m) {
         static_cast<NetworkMessageUpdatePositionVehicle&>(m).orientation.SetDirectionAndUp({1, 0, 0}, {0, 1, 0});
       }},
      {46, 3, [](NetworkMessage& m) { static_cast<NetworkMessageUpdatePositionVehicle&>(m).speed.y = 2; }},
      {46, 4, [](NetworkMessage& m) { static_cast<NetworkMessageUpdatePositionVehicle&>(m).angVelocity.z = 1; }},
      {46, 5, [](NetworkMessage& m) { static_cast<NetworkMessageUpdatePositionVehicle&>(m).simulationLength = 3; }},
      {46, 6, [](NetworkMessage& m) { static_cast<NetworkMessageUpdatePositionVehicle&>(m).posFlags = 0x20; }},
  };
  for (const Change& c : changes) {
    const NetworkMessageRef reference = CreateNetworkMessage(c.type);
    const NetworkMessageRef current = CreateNetworkMessage(c.type);
    ASSERT_NE(current.Get(), nullptr) << c.type;
    c.change(*current);
    // Taken before Diff strips the unchanged fields, to serve as the expected result once
    // ApplyDiff has filled them in again.
    const NetworkMessageRef sent = current->Clone();
    const NetworkDiffMask mask = Diff(*current, *reference);
    // Comparing the whole mask also proves that no other field was marked: position, bit 1 of type
    // 46, must give exactly 2.
    EXPECT_EQ(mask.Bits(), uint64_t{1} << c.bit) << c.type << " bit " << c.bit;
    ASSERT_EQ(current->ApplyDiff(reference.Get(), mask), NetworkApplyDiffResult::Applied);
    EXPECT_FLOAT_EQ(current->CalculateError(*sent), 0.0f) << c.type << " bit " << c.bit;
  }
}

TEST_F(EntityMessageDifferences, ACreationTravelsWholeThroughItsRegisteredFormat) {
  const NetworkMessageFormat* const format = GetRegisteredFormat(44);
  ASSERT_NE(format, nullptr);
  NetworkMessageCreateVehicle sent;
  sent.objectCreator = 2;
  sent.objectId = 1234;
  sent.list = 6;
  sent.moveOutState = 2;
  sent.type = "TestBox";
  sent.position = {1, 2, 3};
  sent.idVehicle = 9;
  sent.hierParent = {2, 77};
  NetworkMessageWriter writer;
  ASSERT_TRUE(EncodeMessage(writer, sent, *format));
  const NetworkMessageRef read = CreateNetworkMessage(44);
  // The cast checks that type 44 creates this very class before its fields are read.
  auto* const back = dynamic_cast<NetworkMessageCreateVehicle*>(read.Get());
  ASSERT_NE(back, nullptr);
  NetworkMessageReader reader(writer.Data(), writer.Size());
  ASSERT_TRUE(DecodeItems(*read, reader, *format, 44));
  EXPECT_EQ(back->objectId, 1234);
  EXPECT_EQ(back->list, 6);
  EXPECT_EQ(back->moveOutState, 2);
  EXPECT_STREQ(back->type.CStr(), "TestBox");
  EXPECT_EQ(back->position, Vector3(1, 2, 3));
  // Never set on the sent message, so the default orientation has to survive the trip as well.
  EXPECT_EQ(back->orientation, kIdentityMatrix3);
  EXPECT_EQ(back->idVehicle, 9);
  EXPECT_EQ(back->hierParent, (NetworkRef{2, 77}));
}

}  // namespace
