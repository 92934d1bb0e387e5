// The seed inputs of the formats' fuzz targets, made by the codec's own
// encoder: for the item decoder (and the message records' target, which
// picks its type the same way) every registered type's default record body
// and the descriptions of a few formats, each behind the two selector bytes
// that pick its type; for the frame reader those records framed alone and
// together; for the value reader the formats' own (type, method) pairs with
// their defaults. Every seed is checked to read as its target reads it;
// with VORN_WRITE_FUZZ_SEEDS naming a folder, they are also written there,
// into <target>_seeds/ (the committed corpora beside the targets came from
// this).

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "network/formats/network_format_description.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_simple_object.h"
#include "network/formats/network_value_codec.h"
#include "network/formats/framing.h"
#include "tests/network/formats/test_frames.h"
#include "tests/support/fuzz_seed_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The two bytes the target reads its type from: below 0x4000 the types 0
// and 1, above it every type by its remainder.
Bytes Selector(int32_t type) {
  int selector = type < 2 ? type : 0x4000;
  while (type >= 2 && selector % kNetworkMessageTypeCount != type) ++selector;
  return {static_cast<uint8_t>(selector), static_cast<uint8_t>(selector >> 8)};
}

bool Encoded(NetworkMessage& message, int32_t type, Bytes& seed) {
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
  if (format == nullptr) return false;
  NetworkMessageWriter writer;
  if (!EncodeMessage(writer, message, *format)) return false;
  seed = Selector(type);
  seed.insert(seed.end(), writer.Data(), writer.Data() + writer.Size());
  return true;
}

std::vector<Bytes> DecodeItemsSeeds() {
  std::vector<Bytes> seeds;
  for (int32_t type = 2; type < kNetworkMessageTypeCount; ++type) {
    const NetworkMessageRef message = CreateNetworkMessage(type);
    Bytes seed;
    if (message && Encoded(*message, type, seed)) seeds.push_back(std::move(seed));
  }
  // The descriptions of the first few described formats.
  for (int32_t described = 2; described < 12; ++described) {
    const NetworkMessageFormat* const format = GetNetworkMessageFormat(described);
    const NetworkMessageRef record = CreateNetworkMessage(NetworkMessageMsgFormat::kType);
    if (format == nullptr || !record) continue;
    static_cast<NetworkMessageMsgFormat&>(*record).index = described;
    NetworkMessageContext context(record.Get(), nullptr, -1,
                                  NetworkTransferDirection::ObjectToRecord);
    if (const_cast<NetworkMessageFormat*>(format)->TransferMsg(context) > 1) continue;
    Bytes seed;
    if (Encoded(*record, NetworkMessageMsgFormat::kType, seed)) seeds.push_back(std::move(seed));
  }
  return seeds;
}

TEST(FormatsFuzzSeeds, EveryDecodeItemsSeedDecodesAsItsType) {
  RegisterNetworkFormats();
  const std::vector<Bytes> seeds = DecodeItemsSeeds();
  ASSERT_FALSE(seeds.empty());
  for (const Bytes& seed : seeds) {
    const int selector = seed[0] | seed[1] << 8;
    const int32_t type = selector < 0x4000 ? selector % 2 : selector % kNetworkMessageTypeCount;
    const NetworkMessageRef message = CreateNetworkMessage(type);
    ASSERT_TRUE(message) << type;
    NetworkMessageReader reader(seed.data() + 2, static_cast<int>(seed.size() - 2));
    EXPECT_TRUE(DecodeItems(*message, reader, *GetNetworkMessageFormat(type), type)) << type;
  }
  vorn::test::WriteFuzzSeedsOnRequest("decode_items_fuzz", seeds);
  // The message records' target picks its type with the same selector.
  vorn::test::WriteFuzzSeedsOnRequest("record_decode_fuzz", seeds);
}


// The frame target's seeds: a byte that leaves the time list alone, then
// each registered type's default record framed alone, and containers of
// several.
std::vector<Bytes> FrameSeeds() {
  std::vector<Bytes> seeds;
  std::vector<NetworkMessageRef> records;
  std::vector<vorn::test::FrameEntry> container;
  for (int32_t type = 2; type < kNetworkMessageTypeCount; ++type) {
    NetworkMessageRef record = CreateNetworkMessage(type);
    if (!record || GetNetworkMessageFormat(type) == nullptr) continue;
    record->time = 1000 + type;
    const vorn::test::FrameEntry entry{type, record.Get()};
    Bytes frame = vorn::test::EncodeFrame(std::span(&entry, 1));
    // A record of defaults may leave out a nested record it needs.
    if (vorn::test::ReadFrameMessages(frame) != 1) continue;
    frame.insert(frame.begin(), 0);
    seeds.push_back(std::move(frame));
    if (container.size() < 6 && type % 7 == 0) container.push_back(entry);
    records.push_back(std::move(record));
  }
  Bytes aggregate = vorn::test::EncodeFrame(container, 777);
  aggregate.insert(aggregate.begin(), 0);
  seeds.push_back(aggregate);
  // The same container with its first type framed without time.
  aggregate[0] = static_cast<uint8_t>(container[0].type << 1 | 1);
  seeds.push_back(aggregate);
  return seeds;
}


TEST(FormatsFuzzSeeds, EveryFrameSeedReadsWhole) {
  RegisterNetworkFormats();
  const std::vector<Bytes> seeds = FrameSeeds();
  ASSERT_GT(seeds.size(), 2u);
  // The container holds six; the last seed is the same container read with
  // its first type framed without time, which this reader does not know.
  EXPECT_EQ(vorn::test::ReadFrameMessages(std::span(seeds[seeds.size() - 2]).subspan(1)), 6);
  vorn::test::WriteFuzzSeedsOnRequest("frame_fuzz", seeds);
}

// The value reader's seeds: the (data type, method) pairs that the
// registered formats use, up to eight per seed, each followed by the items'
// default values in pair order.
std::vector<Bytes> ValueReaderSeeds() {
  std::set<std::pair<int32_t, int32_t>> seen;
  std::vector<const NetworkFormatValue*> values;
  for (int32_t type = 0; type < kNetworkMessageTypeCount; ++type) {
    const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
    if (format == nullptr) continue;
    for (int i = 0; i < format->NItems(); ++i) {
      const NetworkFormatValue& value = format->Item(i).value;
      if (!value.HasStorage()) continue;
      const std::pair key(static_cast<int32_t>(value.DataType()),
                          static_cast<int32_t>(value.Compression()));
      if (seen.insert(key).second) values.push_back(&value);
    }
  }
  std::vector<Bytes> seeds;
  for (size_t first = 0; first < values.size(); first += 8) {
    const size_t count = std::min<size_t>(8, values.size() - first);
    Bytes seed{static_cast<uint8_t>(count - 1)};
    NetworkMessageWriter writer;
    size_t written = 0;
    for (size_t n = first; n < first + count; ++n) {
      const NetworkFormatValue& value = *values[n];
      if (!NetworkWriteValue(writer, value.DataType(), value.Compression(), value.Storage())) break;
      seed.push_back(static_cast<uint8_t>(static_cast<int32_t>(value.DataType()) + 1));
      seed.push_back(static_cast<uint8_t>(static_cast<int32_t>(value.Compression()) + 1));
      ++written;
    }
    if (written == 0) continue;
    seed[0] = static_cast<uint8_t>(written - 1);
    seed.insert(seed.end(), writer.Data(), writer.Data() + writer.Size());
    seeds.push_back(std::move(seed));
  }
  return seeds;
}

TEST(FormatsFuzzSeeds, EveryValueReaderSeedReadsToItsEnd) {
  RegisterNetworkFormats();
  const std::vector<Bytes> seeds = ValueReaderSeeds();
  ASSERT_FALSE(seeds.empty());
  for (const Bytes& seed : seeds) {
    const size_t pairs = 1 + seed[0];
    NetworkMessageReader reader(seed.data() + 1 + 2 * pairs,
                                static_cast<int>(seed.size() - 1 - 2 * pairs));
    for (size_t n = 0; n < pairs; ++n) {
      const auto type = static_cast<NetworkDataType>(seed[1 + 2 * n] - 1);
      const auto method = static_cast<NetworkCompression>(seed[2 + 2 * n] - 1);
      NetworkFormatValue value(type, method, false);
      value.Allocate();
      ASSERT_TRUE(NetworkReadValue(reader, type, method, value.Storage(), {}))
          << static_cast<int>(type) << " " << static_cast<int>(method);
    }
    EXPECT_EQ(reader.Remaining(), 0);
  }
  vorn::test::WriteFuzzSeedsOnRequest("value_reader_fuzz", seeds);
}

}  // namespace
