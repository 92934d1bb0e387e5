// The seed inputs of the item decoder's fuzz target, made by the codec's
// own encoder: for every registered type its default record's body, and the
// descriptions of a few formats, each behind the two selector bytes that
// pick its type. Every seed is checked to decode; with
// VORN_WRITE_FUZZ_SEEDS naming a folder, they are also written there, into
// decode_items_fuzz_seeds/ (the committed corpus in fuzz/network/formats/
// came from this).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "network/formats/network_format_description.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_simple_object.h"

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
  const char* const folder = std::getenv("VORN_WRITE_FUZZ_SEEDS");
  if (folder == nullptr) return;
  const std::filesystem::path target = std::filesystem::path(folder) / "decode_items_fuzz_seeds";
  std::filesystem::create_directories(target);
  for (size_t n = 0; n < seeds.size(); ++n) {
    std::ofstream out(target / ("seed_" + std::to_string(n)), std::ios::binary);
    out.write(reinterpret_cast<const char*>(seeds[n].data()),
              static_cast<std::streamsize>(seeds[n].size()));
  }
}

}  // namespace
