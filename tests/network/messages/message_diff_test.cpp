// Clone and the difference operations, against the fixture update class.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "tests/network/formats/codec_test_support.h"
#include "tests/network/messages/diff_fixture.h"

namespace {

using vorn::test::Bytes;
using vorn::test::FixtureRegistration;
using vorn::test::FullFixture;
using vorn::test::kFixtureType;
using vorn::test::NetworkMessageFixtureUpdate;
using vorn::test::Written;

using Fixture = NetworkMessageFixtureUpdate;

// The lookup result is dereferenced unchecked, so the fixture type must be registered before this
// is called; in this file the MessageDiff fixture sees to that.
const NetworkMessageFormat& Format() {
  return *GetNetworkMessageFormat(kFixtureType);
}

// The cast is unchecked: the message must be non-null and really be of the fixture class.
Fixture& As(const NetworkMessageRef& message) {
  return static_cast<Fixture&>(*message);
}

// The size check on slots guards the indexed loop. ASSERT_EQ returns from this helper alone, so on
// unequal sizes heading and unflagged go uncompared while the calling test carries on. The time
// stamps are not compared.
void ExpectSameContent(const Fixture& a, const Fixture& b) {
  EXPECT_EQ(a.objectCreator, b.objectCreator);
  EXPECT_EQ(a.objectId, b.objectId);
  EXPECT_EQ(a.health, b.health);
  EXPECT_EQ(a.speed, b.speed);
  EXPECT_STREQ(a.label.CStr(), b.label.CStr());
  ASSERT_EQ(a.slots.Size(), b.slots.Size());
  for (int i = 0; i < a.slots.Size(); ++i) EXPECT_EQ(a.slots[i], b.slots[i]);
  EXPECT_EQ(a.heading.x, b.heading.x);
  EXPECT_EQ(a.heading.y, b.heading.y);
  EXPECT_EQ(a.heading.z, b.heading.z);
  EXPECT_EQ(a.unflagged, b.unflagged);
}

// ASSERT macros need a function returning void, so a failed encode is recorded with EXPECT and the
// bytes written so far are still returned.
Bytes EncodeBody(NetworkMessage& message) {
  NetworkMessageWriter writer;
  EXPECT_TRUE(EncodeMessage(writer, message, Format()));
  return Written(writer);
}

// Answers null when the decode fails, which lets the tests on bad bytes compare with nullptr. A
// decoded difference comes back as it travelled; completing it from a base is left to the caller.
NetworkMessageRef DecodeBody(const Bytes& bytes) {
  NetworkMessageRef message = CreateNetworkMessage(kFixtureType);
  NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
  if (!DecodeItems(*message, reader, Format(), kFixtureType)) return nullptr;
  return message;
}

class MessageDiff : public ::testing::Test {
 protected:
  // googletest builds a new fixture object for each test, so the registration is in place before
  // the body runs.
  FixtureRegistration registration_;
};

struct DiffCase {
  const char* name;
  // Applied to a clone of the full fixture, so the base keeps its old values.
  std::function<void(Fixture&)> change;
  // One per diffed item: health, speed, label, slots, heading.
  std::vector<bool> bits;
};

TEST_F(MessageDiff, ADifferenceTravelsAndIsCompletedFromItsBase) {
  const std::vector<DiffCase> cases = {
      {"nothing", [](Fixture&) {}, {false, false, false, false, false}},
      {"health", [](Fixture& m) { m.health = 12; }, {true, false, false, false, false}},
      {"label", [](Fixture& m) { m.label = "walker"; }, {false, false, true, false, false}},
      {"slots grew", [](Fixture& m) { m.slots.Add(6); }, {false, false, false, true, false}},
      {"slots emptied", [](Fixture& m) { m.slots.Clear(); }, {false, false, false, true, false}},
      {"heading and speed",
       [](Fixture& m) {
         m.heading = Vector3(0, 0, 1);
         m.speed = -1.0f;
       },
       {false, true, false, false, true}},
      // An item outside the mask travels whatever changed.
      {"unflagged", [](Fixture& m) { m.unflagged = 99; }, {false, false, false, false, false}},
  };
  for (const DiffCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Ref<Fixture> base = FullFixture();
    const NetworkMessageRef current = base->Clone();
    c.change(As(current));
    // CalculateDiff empties unchanged items in the message it is called on. Working on a second
    // clone keeps current whole, as the expected result at the end.
    const NetworkMessageRef difference = current->Clone();
    NetworkDiffMask mask;
    difference->CalculateDiff(*base, mask);
    ASSERT_EQ(mask.Size(), 5);
    for (int bit = 0; bit < 5; ++bit) EXPECT_EQ(mask.Get(bit), c.bits[bit]) << bit;
    // CalculateDiff hands the bits back through its argument; the message counts as diffed once
    // they are stored in it. This has to come before the encode, since the receiver takes its mask
    // from the encoded bytes.
    difference->SetDiffMask(mask);
    EXPECT_TRUE(difference->IsDiffed());

    const Bytes whole = EncodeBody(*current);
    const Bytes wire = EncodeBody(*difference);
    // Sizes are compared only when neither the label nor the slots, the two items of variable
    // length, are part of the difference.
    if (!c.bits[2] && !c.bits[3]) {
      EXPECT_LT(wire.size(), whole.size());
    }

    const NetworkMessageRef received = DecodeBody(wire);
    ASSERT_NE(received, nullptr);
    NetworkDiffMask receivedMask;
    received->GetDiffMask(receivedMask);
    // Items whose bit is clear arrived without a value and are taken from the base. For the
    // "health" case, 12 comes off the wire while speed, label, slots and heading come from the
    // base.
    EXPECT_EQ(received->ApplyDiff(base.Get(), receivedMask), NetworkApplyDiffResult::Applied);
    // Applying the difference is followed by an explicit clear; after it the message no longer
    // reports itself as diffed.
    received->ClearDiffMask();
    EXPECT_FALSE(received->IsDiffed());
    ExpectSameContent(As(received), As(current));
  }
}

TEST_F(MessageDiff, AnUnchangedItemIsEmptiedSoItEncodesShort) {
  const Ref<Fixture> base = FullFixture();
  const NetworkMessageRef current = base->Clone();
  NetworkDiffMask mask;
  current->CalculateDiff(*base, mask);
  // The clone equals its base, so all five bits stay clear and each diffed item is reset to its
  // empty value.
  EXPECT_EQ(mask.Bits(), 0u);
  EXPECT_EQ(As(current).health, 0);
  EXPECT_STREQ(As(current).label.CStr(), "");
  EXPECT_EQ(As(current).slots.Size(), 0);
  EXPECT_EQ(As(current).unflagged, 11);  // not part of the mask: kept
}

TEST_F(MessageDiff, ADifferenceWithoutABaseIsRefusedNotCompletedWithDefaults) {
  const Ref<Fixture> current = FullFixture();
  NetworkDiffMask mask;
  mask.Resize(5);
  // Only bit 0, health, is marked as present, so the other four items could be completed only from
  // a base.
  mask.Set(0);
  EXPECT_EQ(current->ApplyDiff(nullptr, mask), NetworkApplyDiffResult::MissingBase);
  // The label still holds its text, so the refusal did not overwrite it. Wrapping one side in
  // std::string makes this a comparison of text and not of addresses.
  EXPECT_EQ(current->label.CStr(), std::string("runner"));

  // The fixture registers only its own type, and the message of type 61 below needs the regular
  // formats.
  RegisterNetworkFormats();
  const NetworkMessageRef otherClass = CreateNetworkMessage(61);
  // A base of another class gets its own result, distinct from having no base at all.
  EXPECT_EQ(current->ApplyDiff(otherClass.Get(), mask), NetworkApplyDiffResult::WrongBase);
}

TEST_F(MessageDiff, WrittenMasks) {
  struct MaskCase {
    const char* name;
    int size;
    uint64_t bits;
    Bytes written;
  };
  // Bits are padded up to the five diffed items of the format: a stored mask of size 2 with both
  // bits clear gets bits 2, 3 and 4 set, 0b11100 or 0x1C. An empty mask is padded in all five
  // places, which gives 0x1F, the same byte as a full mask.
  const MaskCase cases[] = {
      // Five diffed items: a shorter stored mask is padded with set bits.
      {"two clear bits of five", 2, 0, {0x1C}},
      {"no set bit", 5, 0, {0x00}},
      {"all set", 5, 0x1F, {0x1F}},
      {"empty mask", 0, 0, {0x1F}},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture message;
    NetworkDiffMask mask;
    mask.Resize(c.size);
    // The shift binds tighter than the &, so this picks out one bit: 0x1F >> 4 & 1 is 1.
    for (int bit = 0; bit < c.size; ++bit) mask.Set(bit, (c.bits >> bit & 1u) != 0);
    message.SetDiffMask(mask);
    NetworkMessageWriter writer;
    // Called directly and not through the encoder, so the writer holds the mask alone.
    message.WriteDiffMask(writer, Format());
    EXPECT_EQ(Written(writer), c.written);
  }
}

TEST_F(MessageDiff, BitsTheReaderDidNotGetReadAsUnchanged) {
  NetworkMessageFormat wide;
  for (int i = 0; i < 10; ++i)
    wide.AddItem(("v" + std::to_string(i)).c_str(), NetworkDataType::Integer,
                 NetworkCompression::Compact, "", 1, 1.0f);
  Fixture message;
  const Bytes bytes = {0x05};  // bits 0 and 2, no continuation
  NetworkMessageReader reader(bytes.data(), 1);
  // The mask width comes from the format passed in, here ten items, and not from the fixture's own
  // five.
  ASSERT_TRUE(message.ReadDiffMask(reader, wide));
  NetworkDiffMask mask;
  message.GetDiffMask(mask);
  // The mask is sized to all ten items although one byte arrived. Bits 1 and 3 to 9 read as clear,
  // so those items would be taken from the base.
  EXPECT_EQ(mask.Size(), 10);
  EXPECT_EQ(mask.Bits(), 0x05u);
}

TEST_F(MessageDiff, AMaskNamingMoreBitsThanTheFormatHasFailsTheDecode) {
  // 0x3F is 0b111111 and sets a sixth bit. 0x9F is 0x1F, all five bits, plus the top bit that
  // announces another mask byte.
  const Bytes cases[] = {
      {0x3F},        // bit 5 of a five-bit mask
      {0x9F, 0x00},  // a continuation past the last bit
      {},            // no mask at all
  };
  for (const Bytes& bytes : cases) {
    SCOPED_TRACE(vorn::test::Hex(bytes));
    // Enough item bytes after the mask that only the mask can fail.
    Bytes body = bytes;
    // The empty case stays empty: padding it with zeros would supply a valid mask with no bit set.
    if (!bytes.empty()) body.resize(bytes.size() + 32, 0x00);
    vorn::test::CapturedReports reports;
    EXPECT_EQ(DecodeBody(body), nullptr);
  }
}

TEST_F(MessageDiff, ItemsPastTheEndFailTheDecode) {
  const Ref<Fixture> full = FullFixture();
  const Bytes wire = EncodeBody(*full);
  // Keeps the iterator arithmetic below within the buffer.
  ASSERT_GT(wire.size(), 3u);
  // The body ends with the 4-byte item outside the mask, so taking away three bytes leaves one
  // byte of it.
  const Bytes cut(wire.begin(), wire.end() - 3);
  vorn::test::CapturedReports reports;
  EXPECT_EQ(DecodeBody(cut), nullptr);
}

TEST_F(MessageDiff, CloneSharesStringsCopiesArraysAndKeepsTheMask) {
  const Ref<Fixture> source = FullFixture();
  source->simulationTime = 123456789012;
  NetworkDiffMask mask;
  mask.Resize(5);
  mask.Set(3);
  source->SetDiffMask(mask);
  // Taken after the mask is set and before the clone, so a change can come only from Clone.
  const int32_t sourceCount = source->RefCounter();

  const NetworkMessageRef copy = source->Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->RefCounter(), 1);  // 0 when made, 1 for the reference held here
  EXPECT_EQ(source->RefCounter(), sourceCount);
  Fixture& clone = static_cast<Fixture&>(*copy);
  EXPECT_EQ(clone.simulationTime, 123456789012);
  EXPECT_EQ(clone.time, 1000);
  // EXPECT_EQ on two char pointers compares addresses, so equal text in separate storage would
  // fail here.
  EXPECT_EQ(clone.label.CStr(), source->label.CStr());  // one shared text
  ASSERT_EQ(clone.slots.Size(), 2);
  // The array must have storage of its own: the write to the clone below would otherwise show in
  // the source, which has to keep its 4.
  EXPECT_NE(clone.slots.Data(), source->slots.Data());
  clone.slots[0] = 40;
  EXPECT_EQ(source->slots[0], 4);
  NetworkDiffMask kept;
  clone.GetDiffMask(kept);
  EXPECT_EQ(kept.Size(), 5);
  // Bit 3, the slots, was set on the source: 1 << 3 is 0x08.
  EXPECT_EQ(kept.Bits(), 0x08u);
}

TEST(MessageDiffLimit, AFormatThatMarksA65thDiffedItemFails) {
  vorn::test::CapturedReports reports;
  NetworkMessageFormat format;
  for (int i = 0; i < 64; ++i)
    format.AddItem(("v" + std::to_string(i)).c_str(), NetworkDataType::Integer,
                   NetworkCompression::Compact, "", 1, 1.0f);
  // Items 0 to 63 use up the 64 bits of a mask, so the limit itself is still accepted.
  EXPECT_FALSE(format.HasTooManyDiffItems());
  EXPECT_EQ(format.DiffCount(), 64);
  format.AddItem("v64", NetworkDataType::Integer, NetworkCompression::Compact, "", 1, 1.0f);
  EXPECT_TRUE(format.HasTooManyDiffItems());
  EXPECT_EQ(format.DiffCount(), 64);
  // The 65th item stays in the format but is not marked as diffed, which is why the count remains
  // 64. The overflow shows in the flag and in a reported error.
  EXPECT_FALSE(format.Item(64).value.Diff());
  EXPECT_FALSE(reports.Errors().empty());
}

}  // namespace
