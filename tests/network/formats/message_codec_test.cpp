// Message bodies: change masks, nested messages, item descriptions,
// failure reports, copies, defaults and size estimates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "tests/network/formats/codec_test_support.h"

namespace {

using vorn::test::Bytes;
using vorn::test::CapturedReports;
using vorn::test::Hex;
using vorn::test::Written;
using T = NetworkDataType;
using M = NetworkCompression;

// The tests lend the reserved type numbers to classes of their own and
// give them back afterwards.
constexpr int32_t kLeafType = 112;
constexpr int32_t kFlaggedType = 114;
constexpr int32_t kNestType = 115;
constexpr int32_t kSpecType = 116;
constexpr int32_t kTenFlagsType = 117;
// TearDown walks this list, so a type that is registered for the tests but not entered here would
// stay registered for later tests.
constexpr int32_t kTestTypes[] = {kLeafType, kFlaggedType, kNestType, kSpecType, kTenFlagsType};

// A leaf: one integer and one string.
class NetworkMessageTestLeaf : public NetworkMessage {
 public:
  const char* GetClassName() const override { return "NetworkMessageTestLeaf"; }
  int32_t GetNMType() const override { return kLeafType; }
  // The index is the offset bound with SetItemOffset, not the item's position in the format or a
  // byte distance. An index without a member gives null.
  void* Field(int32_t index) override {
    switch (index) {
      case 0:
        return &value;
      case 1:
        return &name;
      default:
        return nullptr;
    }
  }
  int32_t value = 0;
  RString name;
};

// Differential: twelve flagged integers around one unflagged one.
class NetworkMessageTestFlagged : public NetworkMessageDiffed {
 public:
  const char* GetClassName() const override { return "NetworkMessageTestFlagged"; }
  // The class is registered under both kFlaggedType and kTenFlagsType, so it has no single number
  // to answer with; the tests pass the type next to the message.
  int32_t GetNMType() const override { return -1; }
  void* Field(int32_t index) override {
    // Thirteen slots cover the longer of the two formats; the shorter one binds 0 to 10.
    return index >= 0 && index < 13 ? &values[index] : nullptr;
  }
  int32_t values[13] = {};
};

// Nested: a Message, an OptionalMessage, a MessageArray of leaves and a
// nest of its own type inside an OptionalMessage (for depth).
class NetworkMessageTestNest : public NetworkMessage {
 public:
  const char* GetClassName() const override { return "NetworkMessageTestNest"; }
  int32_t GetNMType() const override { return kNestType; }
  void* Field(int32_t index) override {
    switch (index) {
      case 0:
        return &leaf;
      case 1:
        return &optional;
      case 2:
        return &leaves;
      case 3:
        return &inner;
      default:
        return nullptr;
    }
  }
  NetworkMessageRef leaf;
  NetworkMessageRef optional;
  AutoArray<NetworkMessageRef> leaves;
  NetworkMessageRef inner;
};

class NetworkMessageTestSpec : public NetworkMessage {
 public:
  const char* GetClassName() const override { return "NetworkMessageTestSpec"; }
  int32_t GetNMType() const override { return kSpecType; }
  void* Field(int32_t index) override { return index == 0 ? &itemSpec : nullptr; }
  NetworkFormatValue itemSpec;
};

// The format object of a type outlives a single test and AddItem appends to it, so it is emptied
// before it is described again.
NetworkMessageFormat& Fresh(int32_t type) {
  NetworkMessageFormat& format = *NetworkFormatObject(type);
  format.Clear();
  return format;
}

// Allocate has to come first, because a new item has no storage for its default. The cast fits
// only data types that keep their default as a 32-bit integer, such as Integer and the message
// types used here.
void SetDefault(NetworkMessageFormat& format, int index, int32_t value) {
  format.Item(index).value.Allocate();
  *static_cast<int32_t*>(format.Item(index).value.Storage()) = value;
}

void RegisterTestTypes() {
  NetworkMessageFormat& leaf = Fresh(kLeafType);
  leaf.AddItem("value", T::Integer, M::Compact, "", 0, 0.0f);
  SetDefault(leaf, 0, 7);
  leaf.AddStringItem("name", T::String, M::None, "leaf", "");
  // The item was added as "value", so this binding also relies on the name lookup ignoring case.
  // Left unbound, the item would be sent with its default 7 instead of the member's value.
  leaf.SetItemOffset("VALUE", 0);
  leaf.SetItemOffset("name", 1);
  RegisterNetworkMessageCreator(kLeafType,
                                []() -> NetworkMessage* { return new NetworkMessageTestLeaf; });

  // Twelve flagged integers around an unflagged one (item 6), and a
  // shorter list with ten flagged.
  for (const auto& [type, items] : {std::pair{kFlaggedType, 13}, std::pair{kTenFlagsType, 11}}) {
    NetworkMessageFormat& flagged = Fresh(type);
    for (int i = 0; i < items; ++i) {
      const std::string name = "v" + std::to_string(i);
      // Error kind 2 flags an item as differential and kind 0 leaves it out of the mask. Item 6
      // therefore has no bit, and the items after it sit one bit lower: bit 6 stands for v7 and
      // bit 11 for v12.
      flagged.AddItem(name.c_str(), T::Integer, M::Compact, "", i == 6 ? 0 : 2, 1.0f);
      // A default of 0 lets the tests tell an item that did not arrive from one that did.
      SetDefault(flagged, i, 0);
      flagged.SetItemOffset(name.c_str(), i);
    }
    RegisterNetworkMessageCreator(
        type, []() -> NetworkMessage* { return new NetworkMessageTestFlagged; });
  }

  NetworkMessageFormat& nest = Fresh(kNestType);
  nest.AddItem("leaf", T::Message, M::None, "", 0, 0.0f);
  // For message items the default holds the type number of the nested message, which is how the
  // decoder knows what to create. Being a number, it also lets inner name the type that is being
  // described.
  SetDefault(nest, 0, kLeafType);
  nest.AddItem("optional", T::OptionalMessage, M::None, "", 0, 0.0f);
  SetDefault(nest, 1, kLeafType);
  nest.AddItem("leaves", T::MessageArray, M::None, "", 0, 0.0f);
  SetDefault(nest, 2, kLeafType);
  nest.AddItem("inner", T::OptionalMessage, M::None, "", 0, 0.0f);
  SetDefault(nest, 3, kNestType);
  nest.SetItemOffset("leaf", 0);
  nest.SetItemOffset("optional", 1);
  nest.SetItemOffset("leaves", 2);
  nest.SetItemOffset("inner", 3);
  RegisterNetworkMessageCreator(kNestType,
                                []() -> NetworkMessage* { return new NetworkMessageTestNest; });

  NetworkMessageFormat& itemSpec = Fresh(kSpecType);
  itemSpec.AddItem("itemSpec", T::ItemSpec, M::None, "", 0, 0.0f);
  itemSpec.SetItemOffset("itemSpec", 0);
  RegisterNetworkMessageCreator(kSpecType,
                                []() -> NetworkMessage* { return new NetworkMessageTestSpec; });
}

class MessageCodec : public ::testing::Test {
 protected:
  // The formats are rebuilt before each test, so a test may change them freely.
  void SetUp() override { RegisterTestTypes(); }
  void TearDown() override {
    for (const int32_t type : kTestTypes) {
      // Both steps are needed: the number must stop creating messages, and its format object must
      // be empty again, as it is for a reserved type.
      UnregisterNetworkMessageCreator(type);
      NetworkFormatObject(type)->Clear();
    }
  }

  static const NetworkMessageFormat& FormatOf(int32_t type) {
    // The result is dereferenced unchecked, so the type must already be registered.
    return *GetNetworkMessageFormat(type);
  }

  // The cast is unchecked: the caller must name the class that was registered for this type. The
  // returned reference is taken while made still holds the message, so the message survives the
  // end of the function.
  template <class Message>
  static Ref<Message> Make(int32_t type) {
    NetworkMessageRef made = CreateNetworkMessage(type);
    return Ref<Message>(static_cast<Message*>(made.Get()));
  }

  static Bytes Encode(NetworkMessage& message, int32_t type) {
    NetworkMessageWriter writer;
    // A failed encode marks the test as failed but does not stop it; the bytes written so far are
    // still returned.
    EXPECT_TRUE(EncodeMessage(writer, message, FormatOf(type)));
    return Written(writer);
  }
};

// The mask travels seven bits to a byte, lowest first, with the top bit saying that another byte
// follows. Bits 0 and 8 give 81 02: 01 with the top bit set, then bit 1 of the second byte. By the
// shift after item 6, bit 8 means item 9.
TEST_F(MessageCodec, ChangeMaskExamples) {
  struct Case {
    const char* name;
    std::vector<int> setBits;  // empty with storedBits 0: no stored mask
    int storedBits;
    std::string mask;
    std::vector<int> sentItems;
  };
  // Bits that the stored mask does not reach count as set. With three stored bits and only bit 1
  // set, bits 0 and 2 are clear and bits 3 to 11 are added, which gives FA 1F. Bits from 12
  // upwards have no item and are dropped. Item 6 has no bit and is sent in each case.
  const Case cases[] = {
      {"no stored mask", {}, 0, "FF 1F", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"only bit 3", {3}, 12, "08", {3, 6}},
      {"bits 0 and 8", {0, 8}, 12, "81 02", {0, 6, 9}},
      {"no bit", {}, 12, "00", {6}},
      {"short mask extended", {1}, 3, "FA 1F", {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"bits beyond the count", {0, 20}, 30, "01", {0, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto message = Make<NetworkMessageTestFlagged>(kFlaggedType);
    // Each value differs from the default 0, so a received 100 + i proves that item i was on the
    // wire.
    for (int i = 0; i < 13; ++i) message->values[i] = 100 + i;
    NetworkDiffMask mask;
    mask.Resize(c.storedBits);
    for (const int bit : c.setBits) mask.Set(bit);
    message->SetDiffMask(mask);
    const Bytes bytes = Encode(*message, kFlaggedType);
    // The mask's length in bytes follows from its text: two digits and a space for each byte, less
    // the last space. "FF 1F" has 5 characters, and (5 + 1) / 3 is 2.
    const std::string maskHex =
        Hex(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(c.mask.size() + 1) / 3));
    EXPECT_EQ(maskHex, c.mask);

    NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
    auto received = Make<NetworkMessageTestFlagged>(kFlaggedType);
    ASSERT_TRUE(DecodeItems(*received, reader, FormatOf(kFlaggedType), kFlaggedType));
    // Nothing may be left over: a decoder that read the mask differently from the encoder would
    // stop early or run past the end.
    EXPECT_EQ(reader.Remaining(), 0);
    std::vector<int> sent;
    for (int i = 0; i < 13; ++i) {
      if (received->values[i] == 100 + i) sent.push_back(i);
    }
    EXPECT_EQ(sent, c.sentItems);
    // The estimate leaves the message's own mask out.
    EXPECT_EQ(EstimateItemsSize(*message, FormatOf(kFlaggedType)),
              static_cast<int>(bytes.size()) - static_cast<int>((c.mask.size() + 1) / 3));
  }
}

TEST_F(MessageCodec, NoStoredMaskAndTenFlaggedItemsSendsTenSetBitsAndEverything) {
  auto message = Make<NetworkMessageTestFlagged>(kTenFlagsType);
  const Bytes bytes = Encode(*message, kTenFlagsType);
  // Ten bits need two mask bytes, seven bits in the first and three in the second. All eleven
  // values are 0 and take one byte each.
  ASSERT_EQ(bytes.size(), 2u + 11u);
  EXPECT_EQ(Hex(Bytes(bytes.begin(), bytes.begin() + 2)), "FF 07");
}

TEST_F(MessageCodec, NoMaskWithoutFlagsOrForAPlainMessage) {
  // The borrowed type gets a new description while its creator stays registered, so a differential
  // class now meets a format with no flagged item.
  NetworkMessageFormat& noFlags = *NetworkFormatObject(kTenFlagsType);
  noFlags.Clear();
  noFlags.AddItem("v0", T::Integer, M::Compact, "", 0, 0.0f);
  SetDefault(noFlags, 0, 0);
  noFlags.SetItemOffset("v0", 0);
  auto diffed = Make<NetworkMessageTestFlagged>(kTenFlagsType);
  diffed->values[0] = 1;
  // The single byte is the value 1 itself. A mask with no bits would still cost a byte, so the
  // encoder leaves it out and the decoder must not expect one.
  EXPECT_EQ(Hex(Encode(*diffed, kTenFlagsType)), "02");
  const Bytes one = {0x02};
  NetworkMessageReader reader(one.data(), 1);
  ASSERT_TRUE(DecodeItems(*diffed, reader, FormatOf(kTenFlagsType), kTenFlagsType));
  EXPECT_EQ(reader.Remaining(), 0);

  auto leaf = Make<NetworkMessageTestLeaf>(kLeafType);
  leaf->value = -1;
  leaf->name = "abc";
  // -1 travels as 03, next to 02 for 1, and the string follows as its characters and a closing
  // zero.
  EXPECT_EQ(Hex(Encode(*leaf, kLeafType)), "03 61 62 63 00");
}

// Works only while the leaf type is registered, that is, inside the tests of the fixture. It
// overwrites both defaults, so 7 and "leaf" never show up in the expected bytes.
Ref<NetworkMessageTestLeaf> Leaf(int32_t value, const char* name) {
  NetworkMessageRef made = CreateNetworkMessage(kLeafType);
  Ref<NetworkMessageTestLeaf> leaf(static_cast<NetworkMessageTestLeaf*>(made.Get()));
  leaf->value = value;
  leaf->name = name;
  return leaf;
}

TEST_F(MessageCodec, NestedMessagesAreBodiesWithPresenceBytes) {
  auto nest = Make<NetworkMessageTestNest>(kNestType);
  nest->time = 1234;
  nest->leaf = Leaf(1, "a");
  nest->leaves.Add(Leaf(2, "b"));
  // A null element is allowed in an array, because each element is preceded by a presence byte.
  nest->leaves.Add(nullptr);
  nest->leaves.Add(Leaf(-1, "c"));
  const Bytes bytes = Encode(*nest, kNestType);
  // leaf body; optional null; [b, null, c]; inner null
  EXPECT_EQ(Hex(bytes), "02 61 00 00 03 01 04 62 00 00 01 03 63 00 00");
  EXPECT_EQ(EstimateItemsSize(*nest, FormatOf(kNestType)), static_cast<int>(bytes.size()));

  auto received = Make<NetworkMessageTestNest>(kNestType);
  // The time is not among the bytes, so the receiver sets it on the outer message before decoding,
  // and the decoder hands it down to the nested ones.
  received->time = 99;
  NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_TRUE(DecodeItems(*received, reader, FormatOf(kNestType), kNestType));
  EXPECT_EQ(reader.Remaining(), 0);
  const auto* leaf = static_cast<NetworkMessageTestLeaf*>(received->leaf.Get());
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->value, 1);
  EXPECT_EQ(leaf->time, 99);  // takes the outer message's time
  EXPECT_EQ(received->optional, nullptr);
  ASSERT_EQ(received->leaves.Size(), 3);
  EXPECT_EQ(received->leaves[1], nullptr);
  EXPECT_STREQ(static_cast<NetworkMessageTestLeaf*>(received->leaves[2].Get())->name.CStr(), "c");
  EXPECT_EQ(nest->leaf->time, 1234);  // the encoder passed the time down too
}

TEST_F(MessageCodec, EncodingANullMessageItemFailsWithAReport) {
  CapturedReports reports;
  auto nest = Make<NetworkMessageTestNest>(kNestType);
  // A Message item has no presence byte, so a null reference cannot be expressed on the wire and
  // the whole encode has to fail.
  nest->leaf = nullptr;
  NetworkMessageWriter writer;
  EXPECT_FALSE(EncodeMessage(writer, *nest, FormatOf(kNestType)));
  EXPECT_EQ(reports.Errors().size(), 1u);
}

TEST_F(MessageCodec, TheInnermostFailingItemIsReportedOnceWithItsDump) {
  // Three nestings deep: nest -> inner nest -> inner nest -> leaf, cut
  // inside the leaf's name.
  auto outer = Make<NetworkMessageTestNest>(kNestType);
  outer->leaf = Leaf(1, "a");
  auto middle = Make<NetworkMessageTestNest>(kNestType);
  middle->leaf = Leaf(2, "b");
  auto inner = Make<NetworkMessageTestNest>(kNestType);
  inner->leaf = Leaf(3, "deep");
  middle->inner = inner;
  outer->inner = middle;
  Bytes bytes = Encode(*outer, kNestType);
  const auto cut =
      std::search(bytes.begin(), bytes.end(), std::begin("deep"), std::end("deep") - 3);
  ASSERT_NE(cut, bytes.end());
  // One character of the name remains and its closing zero is gone, so the string read runs off
  // the end of the data.
  bytes.erase(cut + 1, bytes.end());

  std::vector<std::string> lines;
  NetworkDecodeOptions options;
  options.reportUser = &lines;
  // The callback captures nothing; the list reaches it through reportUser and so must live as long
  // as the decoding.
  options.report = [](void* user, const char* line) {
    static_cast<std::vector<std::string>*>(user)->push_back(line);
  };
  auto received = Make<NetworkMessageTestNest>(kNestType);
  NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_FALSE(DecodeItems(*received, reader, FormatOf(kNestType), kNestType, options));
  // One message and two dump lines in total: the nests around the leaf fail as well but add no
  // report of their own.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Unexpected message data (message NetworkMessageTestLeaf, item name)");
  // The dump splits where the failing item begins, not where the data ran out. Two nest headers of
  // six bytes and the innermost leaf's value byte come first, so the offset is 13, and the
  // remaining 64 is the letter d.
  const int start = static_cast<int>(cut - bytes.begin());
  char expected[32];
  std::snprintf(expected, sizeof(expected), "Current (0x%08x): 64", start);
  EXPECT_EQ(lines[2], expected);
  EXPECT_EQ(lines[1].rfind("Before (0x00000000): 02 61 00", 0), 0u) << lines[1];
}

// A login carries the player's credentials, a network command may carry
// the administrator's password: their failures are reported without the
// bytes around them.
TEST_F(MessageCodec, SecretCarryingTypesThatFailToDecodeAreReportedWithoutADump) {
  auto leaf = Leaf(1, "secret");
  Bytes bytes = Encode(*leaf, kLeafType);
  // What remains is the value byte and the first two letters, so the value decodes and the name
  // fails for lack of its closing zero.
  bytes.resize(3);
  for (const int32_t type : {13, 79}) {
    std::vector<std::string> lines;
    NetworkDecodeOptions options;
    options.reportUser = &lines;
    options.report = [](void* user, const char* line) {
      static_cast<std::vector<std::string>*>(user)->push_back(line);
    };
    auto received = Make<NetworkMessageTestLeaf>(kLeafType);
    NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
    // The leaf format is decoded under a foreign type number. Only that number differs from an
    // ordinary failure, so it is what decides whether the bytes are dumped.
    EXPECT_FALSE(DecodeItems(*received, reader, FormatOf(kLeafType), type, options));
    ASSERT_EQ(lines.size(), 1u) << type;
    EXPECT_EQ(lines[0].rfind("Unexpected message data", 0), 0u) << lines[0];
  }
}

TEST_F(MessageCodec, NestingDeeperThanEightLevelsFails) {
  CapturedReports reports;
  Bytes deep;
  for (int level = 0; level < 12; ++level) {
    deep.insert(deep.end(), {0x02, 0x61, 0x00, 0x00, 0x00, 0x01});  // leaf, null, [], inner present
  }
  // The last level ends the chain with an absent inner nest. The data is complete, thirteen nests
  // in all, so the failure comes from the depth and not from missing bytes.
  deep.insert(deep.end(), {0x02, 0x61, 0x00, 0x00, 0x00, 0x00});
  auto received = Make<NetworkMessageTestNest>(kNestType);
  NetworkMessageReader reader(deep.data(), static_cast<int>(deep.size()));
  EXPECT_FALSE(DecodeItems(*received, reader, FormatOf(kNestType), kNestType));

  // Each level takes six bytes, so the last 24 are four nests that end properly. They must still
  // decode, which shows that nesting as such is accepted.
  Bytes shallow(deep.end() - 6 * 4, deep.end());
  auto ok = Make<NetworkMessageTestNest>(kNestType);
  NetworkMessageReader shallowReader(shallow.data(), static_cast<int>(shallow.size()));
  EXPECT_TRUE(DecodeItems(*ok, shallowReader, FormatOf(kNestType), kNestType));
}

TEST_F(MessageCodec, AMessageArrayCountBeyondTheBytesLeftIsRefused) {
  CapturedReports reports;
  // FF FF 03 is the array count, seven bits to a byte: 127 + 127 * 128 + 3 * 16384 = 65535. One
  // byte follows, while each element needs at least its presence byte.
  const Bytes bytes = {0x02, 0x61, 0x00, 0x00, 0xFF, 0xFF, 0x03, 0x00};
  auto received = Make<NetworkMessageTestNest>(kNestType);
  NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_FALSE(DecodeItems(*received, reader, FormatOf(kNestType), kNestType));
  // The count is refused before the array grows, so a few bytes cannot make the receiver allocate
  // tens of thousands of elements.
  EXPECT_EQ(received->leaves.Size(), 0);
  EXPECT_TRUE(reports.recorder.Contains(
      vorn::test::Slot::LstF,
      "Unexpected array size (size=65535 message NetworkMessageTestNest, item leaves)"));
}

TEST_F(MessageCodec, CopyIsDeep) {
  auto source = Make<NetworkMessageTestNest>(kNestType);
  source->time = 5;
  source->leaf = Leaf(1, "a");
  source->leaves.Add(Leaf(2, "b"));
  source->leaves.Add(nullptr);
  auto copy = Make<NetworkMessageTestNest>(kNestType);
  ASSERT_TRUE(CopyMessage(*copy, *source, FormatOf(kNestType)));
  // The time is no item of the format, so the copy has to carry it over separately.
  EXPECT_EQ(copy->time, 5);
  ASSERT_EQ(copy->leaves.Size(), 2);
  EXPECT_NE(copy->leaves[0], source->leaves[0]);
  EXPECT_EQ(copy->leaves[1], nullptr);
  // Changing an element and then the array's length tests both layers: neither the nested messages
  // nor the array itself may be shared with the source.
  static_cast<NetworkMessageTestLeaf*>(copy->leaves[0].Get())->value = 50;
  copy->leaves.Add(Leaf(3, "c"));
  EXPECT_EQ(static_cast<NetworkMessageTestLeaf*>(source->leaves[0].Get())->value, 2);
  EXPECT_EQ(source->leaves.Size(), 2);
  EXPECT_NE(copy->leaf, source->leaf);
}

TEST_F(MessageCodec, RecordsStartFromTheDefaultsAndApplyDefaultsRestoresThem) {
  auto leaf = Make<NetworkMessageTestLeaf>(kLeafType);
  // The member initializers give 0 and an empty string, so these values can only come from the
  // format's defaults, applied when the message is created.
  EXPECT_EQ(leaf->value, 7);
  EXPECT_STREQ(leaf->name.CStr(), "leaf");
  leaf->value = 1;
  leaf->name = "x";
  ApplyDefaults(*leaf, FormatOf(kLeafType));
  EXPECT_EQ(leaf->value, 7);
  EXPECT_STREQ(leaf->name.CStr(), "leaf");
}

TEST_F(MessageCodec, AnUnboundItemTravelsFromItsDefaultAndIsReadIntoScratch) {
  NetworkMessageFormat& leafFormat = *NetworkFormatObject(kLeafType);
  // Without a binding the codec has no member to read or write, yet the item keeps its place on
  // the wire so that both sides stay in step.
  leafFormat.Item(1).offset = NetworkMessageFormatItem::kUnbound;
  auto leaf = Make<NetworkMessageTestLeaf>(kLeafType);
  leaf->value = 1;
  leaf->name = "not sent";
  const Bytes bytes = Encode(*leaf, kLeafType);
  // 02 is the bound value 1, and the rest is the default "leaf", not the text in the member.
  EXPECT_EQ(Hex(bytes), "02 6C 65 61 66 00");
  auto received = Make<NetworkMessageTestLeaf>(kLeafType);
  // The text must survive: the decoder still consumes the string's bytes but has nowhere to store
  // them.
  received->name = "kept";
  NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_TRUE(DecodeItems(*received, reader, FormatOf(kLeafType), kLeafType));
  EXPECT_EQ(reader.Remaining(), 0);
  EXPECT_STREQ(received->name.CStr(), "kept");
}

TEST_F(MessageCodec, AStringBItemIsReadAsItIsWrittenAndTheItemsAfterItStayInStep) {
  NetworkMessageFormat& format = Fresh(kLeafType);
  // The string comes first on purpose of the check: if reading took more or fewer bytes than
  // writing, the value after it would come out wrong.
  format.AddStringItem("name", T::StringB, M::None, "", "");
  format.AddItem("value", T::Integer, M::Compact, "", 0, 0.0f);
  SetDefault(format, 1, 0);
  // The item order is reversed while the bindings still follow the indexes of Field, 1 for name
  // and 0 for value.
  format.SetItemOffset("name", 1);
  format.SetItemOffset("value", 0);
  auto leaf = Make<NetworkMessageTestLeaf>(kLeafType);
  leaf->name = "abc";
  leaf->value = 5;
  const Bytes bytes = Encode(*leaf, kLeafType);
  auto received = Make<NetworkMessageTestLeaf>(kLeafType);
  NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_TRUE(DecodeItems(*received, reader, FormatOf(kLeafType), kLeafType)) << Hex(bytes);
  EXPECT_EQ(reader.Remaining(), 0);
  EXPECT_STREQ(received->name.CStr(), "abc");
  EXPECT_EQ(received->value, 5);
}

TEST_F(MessageCodec, ItemSpecsTravelWithTheirDefaults) {
  auto message = Make<NetworkMessageTestSpec>(kSpecType);
  // Set fixes the data type, Allocate then creates storage for a default of that type, and only
  // after that can the default be written.
  message->itemSpec.Set(T::Float, M::UnitByte, true);
  message->itemSpec.Allocate();
  *message->itemSpec.GetFloat() = 1.0f;
  const Bytes bytes = Encode(*message, kSpecType);
  // One byte each for data type, method and differential flag, then the default packed with the
  // described item's own method: 1.0 as a UnitByte is FE.
  EXPECT_EQ(Hex(bytes), "04 04 01 FE");
  EXPECT_EQ(EstimateItemsSize(*message, FormatOf(kSpecType)), 4);
  auto received = Make<NetworkMessageTestSpec>(kSpecType);
  NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_TRUE(DecodeItems(*received, reader, FormatOf(kSpecType), kSpecType));
  EXPECT_EQ(received->itemSpec.DataType(), T::Float);
  EXPECT_TRUE(received->itemSpec.Diff());
  EXPECT_FLOAT_EQ(*received->itemSpec.GetFloat(), 1.0f);

  message->itemSpec.Set(T::Message, M::None, false);
  message->itemSpec.Allocate();
  *message->itemSpec.GetIntLike() = 200;
  // The default of a message item is a type number and travels in seven-bit groups: C8 01 is 72 +
  // 1 * 128 = 200.
  EXPECT_EQ(Hex(Encode(*message, kSpecType)), "12 00 00 C8 01");
}

TEST_F(MessageCodec, ItemSpecsWithoutAWireFormOrWithAForeignMethodAreRefused) {
  CapturedReports reports;
  // The first three cases fail on the data type byte alone, as their method is None. The last
  // three use types that do have a wire form, together with a method that does not fit them.
  const Bytes cases[] = {
      {0x18, 0x00, 0x00},        // Reserved24
      {0x19, 0x00, 0x00},        // ItemSpec: no description of descriptions
      {0x23, 0x00, 0x00},        // 35
      {0x04, 0x01, 0x00, 0x00},  // Float with VarUInt
      {0x09, 0x0C, 0x00},        // Vector with Orientation
      {0x02, 0x0D, 0x00, 0x00},  // method 13
  };
  for (const Bytes& bytes : cases) {
    auto received = Make<NetworkMessageTestSpec>(kSpecType);
    NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_FALSE(DecodeItems(*received, reader, FormatOf(kSpecType), kSpecType)) << Hex(bytes);
  }
}

TEST(MessageFormat, DiffFlagsFollowTheErrorKind) {
  NetworkMessageFormat format;
  EXPECT_EQ(format.AddItem("count", T::Integer, M::VarUInt, "", 0, 0.0f), 0);
  EXPECT_EQ(format.DiffCount(), 0);
  EXPECT_EQ(format.Item(0).offset, NetworkMessageFormatItem::kUnbound);
  EXPECT_FALSE(format.Item(0).value.HasStorage());
  format.AddItem("on", T::Bool, M::None, "", 2, 0.5f);
  format.AddItem("kind3", T::Bool, M::None, "", 3, 0.0f);
  format.AddItem("optional", T::OptionalMessage, M::None, "", 3, 0.0f);
  format.AddItem("message", T::Message, M::None, "", 3, 0.0f);
  format.AddItem("array", T::MessageArray, M::None, "", 3, 0.0f);
  // An error kind other than 0 flags the item, except for Message and OptionalMessage, which stay
  // unflagged even with kind 3. A MessageArray is flagged like a plain value.
  const bool expected[] = {false, true, true, false, false, true};
  for (int i = 0; i < format.NItems(); ++i)
    EXPECT_EQ(format.Item(i).value.Diff(), expected[i]) << i;
  EXPECT_EQ(format.DiffCount(), 3);
  // There is one error entry per item, at the same index, also for items that are not flagged.
  ASSERT_EQ(format.Errors().Size(), 6);
  EXPECT_EQ(format.Errors()[1].kind, 2);
  EXPECT_EQ(format.Errors()[1].coefficient, 0.5f);

  format.AddItem("objectId", T::Int64, M::VarUInt, "", 0, 0.0f);
  // Adding accepts a name that differs from an earlier one only in case. Binding then takes the
  // first match, so item 6 gets the offset and item 7 stays unbound, although its spelling is the
  // exact one.
  format.AddItem("OBJECTID", T::Int64, M::VarUInt, "", 0, 0.0f);
  format.SetItemOffset("OBJECTID", 4);
  EXPECT_EQ(format.Item(6).offset, 4);
  EXPECT_EQ(format.Item(7).offset, NetworkMessageFormatItem::kUnbound);
  // No item has this name; the call must simply return.
  format.SetItemOffset("missing", 9);

  format.Clear();
  EXPECT_EQ(format.NItems(), 0);
  EXPECT_EQ(format.DiffCount(), 0);
  EXPECT_EQ(format.Errors().Size(), 0);
}

}  // namespace

#include "network/formats/network_format_description.h"
#include "network/formats/network_message_catalogue.h"

namespace {

TEST(FormatDescription, AFormatTravelsThroughARecordAndBack) {
  RegisterNetworkFormats();
  // A client reads a format record for every type as it joins: one line
  // per item would flood the report log.
  CapturedReports reports;
  NetworkMessageFormat source;
  // The three items cover a string default, a flagged value, and a message item whose kind 3 must
  // not turn into a flag on the way.
  source.AddStringItem("name", T::String, M::Compact, "blood", "", 0, 0.0f);
  const int flag = source.AddItem("on", T::Bool, M::None, "", 2, 0.0f);
  source.Item(flag).value.Allocate();
  *source.Item(flag).value.GetBool() = true;
  const int nested = source.AddItem("optional", T::OptionalMessage, M::None, "", 3, 0.0f);
  source.Item(nested).value.Allocate();
  *source.Item(nested).value.GetIntLike() = 0;

  NetworkMessageRef made = CreateNetworkMessage(NetworkMessageMsgFormat::kType);
  auto* record = static_cast<NetworkMessageMsgFormat*>(made.Get());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->index, -1);
  NetworkMessageContext sending(record, nullptr, -1, NetworkTransferDirection::ObjectToRecord);
  EXPECT_EQ(source.TransferMsg(sending), kNetworkTransferOk);
  ASSERT_EQ(record->items.Size(), 3);
  // The transfer fills in the items only; the index stays at its default.
  EXPECT_EQ(record->index, -1);

  // Over the wire and back, as a peer would see it.
  NetworkMessageWriter writer;
  ASSERT_TRUE(
      EncodeMessage(writer, *record, *GetNetworkMessageFormat(NetworkMessageMsgFormat::kType)));
  NetworkMessageRef receivedRef = CreateNetworkMessage(NetworkMessageMsgFormat::kType);
  auto* received = static_cast<NetworkMessageMsgFormat*>(receivedRef.Get());
  NetworkMessageReader reader(writer.Data(), writer.Size());
  ASSERT_TRUE(DecodeItems(*received, reader,
                          *GetNetworkMessageFormat(NetworkMessageMsgFormat::kType),
                          NetworkMessageMsgFormat::kType));

  // The receiving side's table starts longer than the new item list.
  NetworkMessageFormat target;
  // Old items, flags and error entries all differ from what arrives, so anything left behind by
  // the replacement would show below.
  for (int i = 0; i < 5; ++i) target.AddItem("old", T::Integer, M::None, "", 2, 1.5f);
  NetworkMessageContext receiving(received, nullptr, -1, NetworkTransferDirection::RecordToObject);
  ASSERT_EQ(target.TransferMsg(receiving), kNetworkTransferOk);
  ASSERT_EQ(target.NItems(), 3);
  EXPECT_STREQ(target.Item(0).name.CStr(), "name");
  EXPECT_STREQ(target.Item(0).value.GetString()->CStr(), "blood");
  EXPECT_EQ(target.Item(0).value.Compression(), M::Compact);
  EXPECT_EQ(target.Item(1).value.DataType(), T::Bool);
  EXPECT_TRUE(*target.Item(1).value.GetBool());
  EXPECT_TRUE(target.Item(1).value.Diff());
  EXPECT_FALSE(target.Item(2).value.Diff());
  EXPECT_EQ(*target.Item(2).value.GetIntLike(), 0);
  // Only "on" is flagged in the source, so the count must drop from five to one; it has to be
  // worked out anew from the received items.
  EXPECT_EQ(target.DiffCount(), source.DiffCount());
  ASSERT_EQ(target.Errors().Size(), 3);
  // The record carries no error kinds or coefficients. The table is cut to the three new items,
  // and the entries that remain keep the old 2 and 1.5 instead of the source's values.
  for (const NetworkFormatError& error : target.Errors()) {
    EXPECT_EQ(error.kind, 2);
    EXPECT_EQ(error.coefficient, 1.5f);
  }
  EXPECT_EQ(reports.Lines(), std::vector<std::string>{});
}

TEST(FormatDescription, ARegisteredFormatIsReplacedOnlyWhenAsked) {
  RegisterNetworkFormats();
  CapturedReports reports;
  NetworkMessageRef record(new NetworkMessageMsgFormat);
  NetworkMessageContext receiving(record.Get(), nullptr, -1,
                                  NetworkTransferDirection::RecordToObject);
  NetworkMessageFormat& registered = *NetworkFormatObject(NetworkMessageMsgFormatItem::kType);
  ASSERT_TRUE(registered.IsRegistered());
  EXPECT_EQ(registered.TransferMsg(receiving), kNetworkTransferRefused);
  // The record is still empty, so accepting it would have left no items here.
  EXPECT_EQ(registered.NItems(), 2);

  // A bad element leaves the format as it was.
  NetworkMessageFormat fresh;
  fresh.AddItem("kept", T::Bool, M::None, "", 2, 0.0f);
  static_cast<NetworkMessageMsgFormat&>(*record).items.Add(nullptr);
  // The elements have to be checked before the old items are dropped, otherwise a bad record would
  // leave the format half replaced.
  EXPECT_EQ(fresh.TransferMsg(receiving), kNetworkTransferBadRecord);
  EXPECT_EQ(fresh.NItems(), 1);
  EXPECT_EQ(reports.Errors().size(), 2u);

  // Only a caller that says so replaces a registered format.
  NetworkMessageFormat scratch;
  scratch.AddItem("only", T::Bool, M::None, "", 2, 0.0f);
  // A local format is marked as registered, so the replacement does not touch the shared objects
  // that other tests use.
  scratch.MarkRegistered();
  // The null element from the previous step has to go, or the transfer would fail as a bad record
  // before the permission to replace mattered.
  static_cast<NetworkMessageMsgFormat&>(*record).items.Clear();
  NetworkMessageContext replacing(record.Get(), nullptr, -1,
                                  NetworkTransferDirection::RecordToObject,
                                  ReplaceRegisteredFormat::Yes);
  EXPECT_EQ(scratch.TransferMsg(replacing), kNetworkTransferOk);
  EXPECT_EQ(scratch.NItems(), 0);
  EXPECT_EQ(scratch.Errors().Size(), 0);
}

TEST(FormatDescription, AFormatTravelsOnlyInAFormatRecord) {
  CapturedReports reports;
  NetworkMessageFormat format;
  format.AddItem("on", T::Bool, M::None, "", 2, 0.0f);
  NetworkMessageRef wrong(new NetworkMessageMsgFormatItem);
  // Both directions need a format record: one writes into it, the other reads from it. A record of
  // another class and a null record are refused alike, and the format keeps its item.
  for (const auto direction :
       {NetworkTransferDirection::ObjectToRecord, NetworkTransferDirection::RecordToObject}) {
    NetworkMessageContext context(wrong.Get(), nullptr, -1, direction);
    EXPECT_EQ(format.TransferMsg(context), kNetworkTransferBadRecord);
    NetworkMessageContext none(nullptr, nullptr, -1, direction);
    EXPECT_EQ(format.TransferMsg(none), kNetworkTransferBadRecord);
  }
  EXPECT_EQ(format.NItems(), 1);
  EXPECT_EQ(format.GetNMType(-1), 1);
}

}  // namespace
