// Encode, decode and size estimate of whole message bodies of four
// shapes, each beside a memcpy of its encoded bytes as the ceiling:
// - shot: FireWeapon, 13 items (references, raw vectors, integers, floats, a
//   table string);
// - mission header: MissionHeader, 58 items (texts, localized texts, 29
//   flags, text and float arrays);
// - login: Login, 20 items (numbers, a byte block, eleven texts);
// - inventory menu: InventoryMenu, 7 items with two nested message arrays
//   (3 actions with a byte block, 2 attachments) and a text array.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/inventory_messages.h"
#include "network/formats/system/login_and_server_state_messages.h"
#include "network/formats/system/mission_and_file_transfer_messages.h"
#include "network/formats/system/weapon_fire_messages.h"

namespace {

using T = NetworkDataType;

constexpr int32_t kShotType = NetworkMessageFireWeapon::kType;
constexpr int32_t kMissionHeaderType = NetworkMessageMissionHeader::kType;
constexpr int32_t kLoginType = NetworkMessageLogin::kType;
constexpr int32_t kInventoryMenuType = NetworkMessageInventoryMenu::kType;
constexpr int32_t kMenuActionType = NetworkMessageInventoryMenuAction::kType;

// Plausible values for every item: world positions, object references,
// table and free texts, a few array elements.
void Fill(NetworkMessage& message, int depth = 0) {
  const NetworkMessageFormat& format = *GetNetworkMessageFormat(message.GetNMType());
  for (int i = 0; i < format.NItems(); ++i) {
    const NetworkMessageFormatItem& item = format.Item(i);
    void* const field = message.Field(item.offset);
    switch (item.value.DataType()) {
      case T::Ref:
        *static_cast<NetworkRef*>(field) = {21, 123456 + i};
        break;
      case T::Vector:
        *static_cast<Vector3*>(field) = {6412.5f, 310.25f, 8021.0f};
        break;
      case T::Integer:
        *static_cast<int32_t*>(field) = 1234567 * (i % 3);
        break;
      case T::Int64:
        *static_cast<int64_t*>(field) = 76561198000000000 + i;
        break;
      case T::Time:
        *static_cast<int32_t*>(field) = -2147483647;
        break;
      case T::Float:
        *static_cast<float*>(field) = 0.8f;
        break;
      case T::Bool:
        *static_cast<bool*>(field) = (i % 2) != 0;
        break;
      case T::String:
        *static_cast<RString*>(field) = i % 2 != 0 ? "B_556x45_Ball" : "chernarusplus";
        break;
      case T::LocalizedString:
        *static_cast<NetworkLocalizedString*>(field) = {"STR_MISSION_SURVIVAL", 1};
        break;
      case T::StringArray: {
        auto& texts = *static_cast<NetworkStringArray*>(field);
        for (const char* text : {"core", "data_weapons", "data_vehicles", "worlds_chernarus"})
          texts.Add(RString(text));
        break;
      }
      case T::FloatArray:
        for (int k = 0; k < 4; ++k) static_cast<NetworkFloatArray*>(field)->Add(0.25f * k);
        break;
      case T::LocalizedStringArray:
        for (int k = 0; k < 3; ++k)
          static_cast<NetworkLocalizedStringArray*>(field)->Add({"STR_PARAM_VALUE", 1});
        break;
      case T::RawData:
        for (int k = 0; k < 8; ++k)
          static_cast<NetworkRawData*>(field)->Add(static_cast<uint8_t>(k));
        break;
      case T::MessageArray: {
        auto& elements = *static_cast<AutoArray<NetworkMessageRef>*>(field);
        const int32_t nested = *static_cast<const int32_t*>(item.value.Storage());
        for (int k = 0; k < (nested == kMenuActionType ? 3 : 2); ++k) {
          NetworkMessageRef element = CreateNetworkMessage(nested);
          Fill(*element, depth + 1);
          elements.Add(element);
        }
        break;
      }
      default:
        break;
    }
  }
}

struct Sample {
  NetworkMessageRef message;
  const NetworkMessageFormat* format;
  std::vector<uint8_t> bytes;
};

Sample MakeSample(int32_t type) {
  RegisterNetworkFormats();
  Sample sample{CreateNetworkMessage(type), GetNetworkMessageFormat(type), {}};
  Fill(*sample.message);
  NetworkMessageWriter writer;
  EncodeMessage(writer, *sample.message, *sample.format);
  sample.bytes.assign(writer.Data(), writer.Data() + writer.Size());
  return sample;
}

void Count(benchmark::State& state, const Sample& sample) {
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sample.bytes.size()));
  state.counters["body_bytes"] = static_cast<double>(sample.bytes.size());
}

void BM_Encode(benchmark::State& state, int32_t type) {
  const Sample sample = MakeSample(type);
  NetworkMessageWriter writer;
  writer.ReserveCapacity(NetworkMessageWriter::kSenderReserve);
  for (auto _ : state) {
    writer.Clear();
    benchmark::DoNotOptimize(EncodeMessage(writer, *sample.message, *sample.format));
    benchmark::DoNotOptimize(writer.Data());
  }
  Count(state, sample);
}

// Into one record reused for every message, as a receive loop over one type would.
void BM_Decode(benchmark::State& state, int32_t type) {
  const Sample sample = MakeSample(type);
  const NetworkMessageRef target = CreateNetworkMessage(type);
  for (auto _ : state) {
    NetworkMessageReader reader(sample.bytes.data(), static_cast<int>(sample.bytes.size()));
    benchmark::DoNotOptimize(DecodeItems(*target, reader, *sample.format, type));
  }
  Count(state, sample);
}

// The frame estimate against the real frame: type number, time and body.
void BM_EstimateSize(benchmark::State& state, int32_t type) {
  const Sample sample = MakeSample(type);
  int estimate = 0;
  for (auto _ : state) benchmark::DoNotOptimize(estimate = EstimateSize(*sample.message, type));
  const int framed = (type < 128 ? 1 : 2) + 4 + static_cast<int>(sample.bytes.size());
  state.counters["estimate_error_bytes"] = estimate - framed;
  state.SetItemsProcessed(state.iterations());
}

void BM_MemcpyCeiling(benchmark::State& state, int32_t type) {
  const Sample sample = MakeSample(type);
  std::vector<uint8_t> out(sample.bytes.size());
  for (auto _ : state) {
    std::memcpy(out.data(), sample.bytes.data(), out.size());
    benchmark::ClobberMemory();
  }
  Count(state, sample);
}

#define VORN_SHAPE_BENCHMARKS(shape, type)         \
  BENCHMARK_CAPTURE(BM_Encode, shape, type);       \
  BENCHMARK_CAPTURE(BM_Decode, shape, type);       \
  BENCHMARK_CAPTURE(BM_EstimateSize, shape, type); \
  BENCHMARK_CAPTURE(BM_MemcpyCeiling, shape, type)

VORN_SHAPE_BENCHMARKS(Shot, kShotType);
VORN_SHAPE_BENCHMARKS(MissionHeader, kMissionHeaderType);
VORN_SHAPE_BENCHMARKS(Login, kLoginType);
VORN_SHAPE_BENCHMARKS(InventoryMenu, kInventoryMenuType);

}  // namespace
