// System formats that share a builder or an offset table, the one update
// message among them, the nested marker, and the bodies of the login and the
// mission header.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/chat_radio_and_marker_messages.h"
#include "network/formats/system/login_and_server_state_messages.h"
#include "network/formats/system/mission_and_file_transfer_messages.h"
#include "network/formats/system/system_message_types.h"
#include "tests/network/formats/codec_test_support.h"
#include "tests/network/formats/random_values.h"

namespace {

using vorn::test::Bytes;
using vorn::test::Hex;
using vorn::test::Written;
using T = NetworkDataType;
using M = NetworkCompression;

class SharedSystemFormats : public ::testing::Test {
 protected:
  void SetUp() override { RegisterNetworkFormats(); }

  static Bytes Encode(NetworkMessage& message, int32_t type) {
    NetworkMessageWriter writer;
    EXPECT_TRUE(EncodeMessage(writer, message, *GetNetworkMessageFormat(type)));
    return Written(writer);
  }

  static NetworkMessageRef Decode(const Bytes& bytes, int32_t type) {
    NetworkMessageRef message = CreateNetworkMessage(type);
    NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(DecodeItems(*message, reader, *GetNetworkMessageFormat(type), type));
    EXPECT_EQ(reader.Remaining(), 0);
    return message;
  }
};

// Name, data type, method, diff flag, default bytes and bound field of every item.
std::string Describe(const NetworkMessageFormat& format) {
  std::string text;
  for (int i = 0; i < format.NItems(); ++i) {
    const NetworkMessageFormatItem& item = format.Item(i);
    const NetworkFormatValue& value = item.value;
    NetworkMessageWriter defaultBytes;
    if (!IsNetworkMessageType(value.DataType())) {
      NetworkWriteValue(defaultBytes, value.DataType(), value.Compression(), value.Storage());
    }
    text += std::string(item.name.CStr()) + " " + NetworkDataTypeName(value.DataType()) + "/" +
            std::to_string(static_cast<int>(value.Compression())) + (value.Diff() ? " diff" : "") +
            " [" + Hex(Written(defaultBytes)) + "] @" + std::to_string(item.offset) + "\n";
  }
  return text;
}

std::vector<std::string> Names(const NetworkMessageFormat& format) {
  std::vector<std::string> names;
  for (int i = 0; i < format.NItems(); ++i) names.emplace_back(format.Item(i).name.CStr());
  return names;
}

TEST_F(SharedSystemFormats, TheLoginBuilderMakesThePlayerUpdateListOnlyForUpdateClassTwo) {
  const std::vector<std::string> login = {
      "dpnid",  "playerid",   "inaddr",      "steamID", "steamSessionTicket",
      "id",     "name",       "face",        "glasses", "speaker",
      "pitch",  "squad",      "fullname",    "email",   "icq",
      "remark", "filesCount", "clientState", "version", "build"};
  const std::vector<std::string> update = {"dpnid",        "minPing",      "avgPing",
                                           "maxPing",      "minBandwidth", "avgBandwidth",
                                           "maxBandwidth", "desync",       "rights"};
  for (const int32_t updateClass : {-1, 0, 1, 2, 4}) {
    SCOPED_TRACE(updateClass);
    NetworkMessageFormat format;
    NetworkLoginRecord::CreateFormat(updateClass, format);
    EXPECT_EQ(Names(format), updateClass == 2 ? update : login);
  }

  // The update's items weigh their changes: the key with kind 1, the values
  // with kind 3 and 0.1 (as the nearest float) or 10.
  NetworkMessageFormat format;
  NetworkLoginRecord::CreateFormat(2, format);
  const NetworkFormatError expected[] = {{1, 0.0f}, {3, 0.1f}, {3, 10.0f}, {3, 0.1f}, {3, 0.1f},
                                         {3, 0.1f}, {3, 0.1f}, {3, 10.0f}, {3, 10.0f}};
  ASSERT_EQ(format.Errors().Size(), 9);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(format.Errors()[i].kind, expected[i].kind) << i;
    EXPECT_EQ(format.Errors()[i].coefficient, expected[i].coefficient) << i;
  }
  EXPECT_EQ(format.DiffCount(), 9);
}

// The update travels as a difference: only the items its mask names.
TEST_F(SharedSystemFormats, APlayerUpdateCarriesOnlyTheItemsItsMaskNames) {
  const NetworkMessageRef update = CreateNetworkMessage(NetworkMessagePlayerUpdate::kType);
  ASSERT_NE(update, nullptr);
  EXPECT_EQ(update->GetNMType(), -1);
  auto& fields = static_cast<NetworkMessagePlayerUpdate&>(*update);
  fields.dpnid = 0x01020304;
  fields.minPing = 55;
  fields.avgPing = 300;
  NetworkDiffMask mask;
  mask.Resize(9);
  mask.Set(0);
  mask.Set(2);
  update->SetDiffMask(mask);

  const Bytes bytes = Encode(*update, NetworkMessagePlayerUpdate::kType);
  // Mask 0b101, dpnid as four bytes, avgPing 300 as a varuint.
  EXPECT_EQ(Hex(bytes), "05 04 03 02 01 AC 02");

  const NetworkMessageRef received = Decode(bytes, NetworkMessagePlayerUpdate::kType);
  const auto& got = static_cast<const NetworkMessagePlayerUpdate&>(*received);
  EXPECT_EQ(got.dpnid, 0x01020304);
  EXPECT_EQ(got.avgPing, 300);
  EXPECT_EQ(got.minPing, 10) << "an item left out keeps its default";
}

// 22, 24 and 25 differ only in their type number (the group test of
// system_message_travel_test.cpp encodes them alike).
TEST_F(SharedSystemFormats, TheThreeFileTransfersHaveOneItemList) {
  const std::string transferFile = Describe(*GetNetworkMessageFormat(22));
  EXPECT_EQ(Describe(*GetNetworkMessageFormat(24)), transferFile);
  EXPECT_EQ(Describe(*GetNetworkMessageFormat(25)), transferFile);
  const NetworkMessageRef segment = CreateNetworkMessage(25);
  EXPECT_EQ(static_cast<NetworkFileSegmentRecord&>(*segment).totSegments, 1)
      << "a single-segment file by default";
}

// Each pair binds its records through one offset table in code, not copies.
TEST_F(SharedSystemFormats, TypesThatShareAnOffsetTableUseTheSameOne) {
  const int32_t kShared[][2] = {{233, 234}, {216, 218}, {35, 216}, {93, 101}, {22, 24}, {22, 25}};
  for (const auto& [first, second] : kShared) {
    SCOPED_TRACE(std::to_string(first) + " and " + std::to_string(second));
    const NetworkMessageTypeBinding* const a = FindSystemMessageType(first);
    const NetworkMessageTypeBinding* const b = FindSystemMessageType(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->scanOffsets, b->scanOffsets);
    const NetworkMessageFormat& formatA = *GetNetworkMessageFormat(first);
    const NetworkMessageFormat& formatB = *GetNetworkMessageFormat(second);
    ASSERT_EQ(formatA.NItems(), formatB.NItems());
    for (int i = 0; i < formatA.NItems(); ++i) {
      EXPECT_EQ(formatA.Item(i).offset, formatB.Item(i).offset);
    }
  }
  // 233 and 234 also share their builder; 216 and 218 theirs, with another
  // default than 35's.
  EXPECT_EQ(FindSystemMessageType(233)->createFormat, FindSystemMessageType(234)->createFormat);
  EXPECT_EQ(FindSystemMessageType(216)->createFormat, FindSystemMessageType(218)->createFormat);
  EXPECT_EQ(FindSystemMessageType(13)->createFormat, FindSystemMessageType(82)->createFormat);
}

// The nested marker travels with its own format, defaults and all.
TEST_F(SharedSystemFormats, AMarkerCreateCarriesANestedMarker) {
  const NetworkMessageFormat& format = *GetNetworkMessageFormat(36);
  const NetworkMessageFormatItem& marker = format.Item(3);
  ASSERT_STREQ(marker.name.CStr(), "marker");
  EXPECT_EQ(marker.value.DataType(), T::Message);
  EXPECT_EQ(*static_cast<const int32_t*>(marker.value.Storage()), 96);

  const NetworkMessageRef create = CreateNetworkMessage(36);
  auto& fields = static_cast<NetworkMarkerCreateRecord&>(*create);
  fields.channel = 5;
  fields.sender = {2, 7};
  fields.marker = CreateNetworkMessage(96);
  static_cast<NetworkMarkerRecord&>(*fields.marker).name = "m";
  // Channel 5 as a compact integer, the sender, no units, then the marker:
  // zero position, "m", "", shape 0, "", "Default", alpha 254/254, "Solid",
  // a 1, b 1, angle 0, no border.
  const Bytes bytes = Encode(*create, 36);
  EXPECT_EQ(Hex(bytes),
            "0A 02 07 00 00 00 00 00 00 00 00 00 00 00 00 00 6D 00 00 00 00 "
            "44 65 66 61 75 6C 74 00 FE 53 6F 6C 69 64 00 00 00 80 3F 00 00 80 3F "
            "00 00 00 00 00");

  const NetworkMessageRef received = Decode(bytes, 36);
  const auto& back = static_cast<const NetworkMarkerCreateRecord&>(*received);
  ASSERT_NE(back.marker, nullptr);
  EXPECT_STREQ(back.marker->GetClassName(), "NetworkMessageMarker");
  EXPECT_EQ(back.marker->GetNMType(), 96);
  EXPECT_STREQ(static_cast<const NetworkMarkerRecord&>(*back.marker).name.CStr(), "m");
  EXPECT_EQ(back.sender, (NetworkRef{2, 7}));
}

TEST_F(SharedSystemFormats, ARandomMissionHeaderTravelsWhole) {
  const NetworkMessageFormat& format = *GetNetworkMessageFormat(20);
  ASSERT_EQ(format.NItems(), 58);
  vorn::test::ValueMaker maker(20);
  for (int round = 0; round < 10; ++round) {
    const NetworkMessageRef header = CreateNetworkMessage(20);
    for (int i = 0; i < format.NItems(); ++i) {
      const NetworkMessageFormatItem& item = format.Item(i);
      maker.Fill(item.value.DataType(), item.value.Compression(), header->Field(item.offset));
    }
    auto& fields = static_cast<NetworkMissionHeaderRecord&>(*header);
    fields.randomSeed = 0x7EADBEEF;
    fields.estimatedEndTime = -2147483647;
    const Bytes bytes = Encode(*header, 20);
    const NetworkMessageRef received = Decode(bytes, 20);
    EXPECT_EQ(Hex(Encode(*received, 20)), Hex(bytes));
    const auto& back = static_cast<const NetworkMissionHeaderRecord&>(*received);
    EXPECT_EQ(back.randomSeed, 0x7EADBEEF);
    EXPECT_EQ(back.estimatedEndTime, -2147483647);
    EXPECT_EQ(back.addOns.Size(), fields.addOns.Size());
    EXPECT_EQ(back.diffExtendetInfoType, fields.diffExtendetInfoType);
  }
}

// A handler may make a record itself rather than through the registry: its
// fields then start from the same defaults (an unset position, build -1).
TEST_F(SharedSystemFormats, ARecordMadeDirectlyHoldsItsFormatsDefaults) {
  for (int32_t type = 0; type < kNetworkMessageTypeCount; ++type) {
    const NetworkMessageTypeBinding* const binding = FindSystemMessageType(type);
    if (binding == nullptr) continue;
    SCOPED_TRACE(NetworkMessageClassName(type));
    const NetworkMessageRef made(binding->create());
    const NetworkMessageFormat& format = *GetNetworkMessageFormat(type);
    for (int i = 0; i < format.NItems(); ++i) {
      const NetworkMessageFormatItem& item = format.Item(i);
      const T data = item.value.DataType();
      if (IsNetworkMessageType(data)) continue;
      SCOPED_TRACE(item.name.CStr());
      // Raw bits where the type has them, so no quantisation hides a difference.
      const M method =
          NetworkAcceptsCompression(data, M::None) ? M::None : item.value.Compression();
      NetworkMessageWriter field, byDefault;
      NetworkWriteValue(field, data, method, made->Field(item.offset));
      NetworkWriteValue(byDefault, data, method, item.value.Storage());
      EXPECT_EQ(Hex(Written(field)), Hex(Written(byDefault)));
    }
  }
}

// The ticket is a credential: a Login cut inside it is reported by item,
// without the bytes around it.
TEST_F(SharedSystemFormats, ALoginCutInsideItsTicketIsReportedWithoutItsBytes) {
  const NetworkMessageRef login = CreateNetworkMessage(13);
  auto& fields = static_cast<NetworkLoginRecord&>(*login);
  for (int i = 0; i < 40; ++i) fields.steamSessionTicket.Add(static_cast<uint8_t>(0xC0 + i));
  Bytes bytes = Encode(*login, 13);
  bytes.resize(4 + 4 + 4 + 8 + 1 + 20);

  std::vector<std::string> lines;
  NetworkDecodeOptions options;
  options.reportUser = &lines;
  options.report = [](void* user, const char* line) {
    static_cast<std::vector<std::string>*>(user)->push_back(line);
  };
  const NetworkMessageRef received = CreateNetworkMessage(13);
  NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_FALSE(DecodeItems(*received, reader, *GetNetworkMessageFormat(13), 13, options));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "Unexpected message data (message NetworkMessageLogin, item steamSessionTicket)");
}

}  // namespace
