// Records of every registered type: a new one holds its format's defaults,
// random ones travel there and back, and the size estimate matches what the
// encoder writes.

#include <gtest/gtest.h>

#include <string>

#include "network/formats/network_format_description.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "tests/network/formats/codec_test_support.h"
#include "tests/network/formats/random_records.h"
#include "tests/network/formats/random_values.h"

namespace {

using vorn::test::Bytes;
using vorn::test::HasMaker;
using vorn::test::Hex;
using vorn::test::IsExactlySized;
using vorn::test::kNestingToFill;
using vorn::test::NestedType;
using vorn::test::RecordFiller;
using vorn::test::ValueMaker;
using vorn::test::Written;
using T = NetworkDataType;
using M = NetworkCompression;

// Whether every item the type's body may carry, nested ones included, has
// an exact encoded size.
bool IsBodyExactlySized(int32_t type, int depth = 0) {
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
  if (format == nullptr || depth > kNestingToFill) return true;
  for (int i = 0; i < format->NItems(); ++i) {
    const NetworkMessageFormatItem& item = format->Item(i);
    const T data = item.value.DataType();
    if (IsNetworkMessageType(data) ? !IsBodyExactlySized(NestedType(item), depth + 1)
                                   : !IsExactlySized(data)) {
      return false;
    }
  }
  return true;
}

class RegisteredRecords : public ::testing::Test {
 protected:
  void SetUp() override { RegisterNetworkFormats(); }
};

TEST_F(RegisteredRecords, ANewRecordHoldsItsFormatsDefaults) {
  for (int32_t type = 0; type < kNetworkMessageTypeCount; ++type) {
    const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
    if (format == nullptr) continue;
    SCOPED_TRACE(GetNetworkMessageTypeName(type));
    const NetworkMessageRef fresh = CreateNetworkMessage(type);
    ASSERT_NE(fresh, nullptr);
    // A random record, so ApplyDefaults has to overwrite every bound field.
    const NetworkMessageRef defaulted =
        RecordFiller(static_cast<uint32_t>(type)).Make(type, kNestingToFill);
    ApplyDefaults(*defaulted, *format);
    for (int i = 0; i < format->NItems(); ++i) {
      const NetworkMessageFormatItem& item = format->Item(i);
      const T data = item.value.DataType();
      // An item without a default leaves its field to the record.
      if (item.offset == NetworkMessageFormatItem::kUnbound || !HasMaker(data) ||
          !item.value.HasStorage()) {
        continue;
      }
      SCOPED_TRACE(item.name.CStr());
      // Raw bits where the type has them, so no quantisation hides a difference.
      const M method =
          NetworkAcceptsCompression(data, M::None) ? M::None : item.value.Compression();
      NetworkMessageWriter freshBytes, defaultBytes;
      NetworkWriteValue(freshBytes, data, method, fresh->Field(item.offset));
      NetworkWriteValue(defaultBytes, data, method, defaulted->Field(item.offset));
      EXPECT_EQ(Hex(Written(freshBytes)), Hex(Written(defaultBytes)));
    }
  }
}

TEST_F(RegisteredRecords, RandomRecordsTravelAndTheEstimateIsTheItemBytes) {
  vorn::test::CapturedReports reports;
  for (int32_t type = 0; type < kNetworkMessageTypeCount; ++type) {
    const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
    if (format == nullptr || type == 3) continue;
    SCOPED_TRACE(GetNetworkMessageTypeName(type));
    const bool exact = IsBodyExactlySized(type);
    RecordFiller filler(static_cast<uint32_t>(type) * 7919u);
    for (int round = 0; round < 20; ++round) {
      const NetworkMessageRef sent = filler.Make(type, 0);
      ASSERT_NE(sent, nullptr);
      NetworkMessageWriter writer;
      ASSERT_TRUE(EncodeMessage(writer, *sent, *format));
      NetworkMessageWriter mask;
      sent->WriteDiffMask(mask, *format);
      if (exact) {
        EXPECT_EQ(EstimateItemsSize(*sent, *format), writer.Size() - mask.Size())
            << Hex(Written(writer));
        EXPECT_EQ(EstimateSize(*sent, type),
                  (type < 128 ? 1 : 2) + 4 + writer.Size() - mask.Size());
      }
      const NetworkMessageRef received = CreateNetworkMessage(type);
      NetworkMessageReader reader(writer.Data(), writer.Size());
      ASSERT_TRUE(DecodeItems(*received, reader, *format, type)) << Hex(Written(writer));
      EXPECT_EQ(reader.Remaining(), 0);
      if (HasFailure()) return;
    }
  }
  EXPECT_TRUE(reports.Errors().empty());
}

TEST_F(RegisteredRecords, EstimateSizeCountsTheTypeNumberAndTheTime) {
  // Type 130: an Int64 and an Integer of four bytes each, and a Bool.
  const NetworkMessageRef plain = CreateNetworkMessage(130);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(EstimateSize(*plain, 130), 2 + 4 + 8 + 4 + 1);
  EXPECT_EQ(EstimateSize(*plain, 130, NetworkTimeField::Omitted), 2 + 8 + 4 + 1);

  // Type 1 with its two items: index -1 as a varuint (5 bytes), no elements (1 byte).
  const NetworkMessageRef format = CreateNetworkMessage(NetworkMessageMsgFormat::kType);
  EXPECT_EQ(EstimateSize(*format, NetworkMessageMsgFormat::kType), 1 + 4 + 5 + 1);
  // A number without a format carries no items.
  EXPECT_EQ(EstimateSize(*format, 112, NetworkTimeField::Omitted), 1);
}

}  // namespace
