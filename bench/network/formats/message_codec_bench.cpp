// Encode and decode of a whole message body of the shape of a weapon-fire
// message (13 items: references, vectors, integers, floats, a table
// string), its size estimate, and a memcpy of the encoded bytes as the
// ceiling.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"

namespace {

// Lent a reserved type number, as the codec tests do.
constexpr int32_t kShotType = 112;

class NetworkMessageBenchShot : public NetworkMessage {
 public:
  const char* GetClassName() const override { return "NetworkMessageBenchShot"; }
  int32_t GetNMType() const override { return kShotType; }
  void* Field(int32_t index) override {
    switch (index) {
      case 0:
        return &vehicle;
      case 1:
        return &gunner;
      case 2:
        return &target;
      case 3:
        return &pos;
      case 4:
        return &dir;
      case 5:
        return &weapon;
      case 6:
        return &muzzle;
      case 7:
        return &mode;
      case 8:
        return &shotTimestamp;
      case 9:
        return &magazine;
      case 10:
        return &visible;
      case 11:
        return &ammoType;
      case 12:
        return &damageByAmmo;
      default:
        return nullptr;
    }
  }
  NetworkRef vehicle, gunner, target;
  Vector3 pos, dir;
  NetworkRef weapon;
  int32_t muzzle = 0, mode = 0, shotTimestamp = 0;
  NetworkRef magazine;
  float visible = 0.0f;
  RString ammoType;
  float damageByAmmo = 0.0f;
};

const NetworkMessageFormat& ShotFormat() {
  static const NetworkMessageFormat* const format = [] {
    NetworkMessageFormat& f = *NetworkFormatObject(kShotType);
    using T = NetworkDataType;
    using M = NetworkCompression;
    const struct {
      const char* name;
      T type;
      M method;
    } items[] = {
        {"vehicle", T::Ref, M::None},
        {"gunner", T::Ref, M::None},
        {"target", T::Ref, M::None},
        {"pos", T::Vector, M::None},
        {"dir", T::Vector, M::None},
        {"weapon", T::Ref, M::None},
        {"muzzle", T::Integer, M::Compact},
        {"mode", T::Integer, M::Compact},
        {"shotTimestamp", T::Integer, M::VarUInt},
        {"magazine", T::Ref, M::None},
        {"visible", T::Float, M::None},
        {"ammoType", T::String, M::Compact},
        {"damageByAmmo", T::Float, M::None},
    };
    int index = 0;
    for (const auto& item : items) {
      f.AddItem(item.name, item.type, item.method, "", 0, 0.0f);
      f.Item(index).value.Allocate();
      f.SetItemOffset(item.name, index);
      ++index;
    }
    RegisterNetworkMessageCreator(kShotType,
                                  []() -> NetworkMessage* { return new NetworkMessageBenchShot; });
    return &f;
  }();
  return *format;
}

NetworkMessageRef MakeShot() {
  ShotFormat();
  NetworkMessageRef message = CreateNetworkMessage(kShotType);
  auto& shot = static_cast<NetworkMessageBenchShot&>(*message);
  shot.vehicle = {21, 123456};
  shot.gunner = {21, 123457};
  shot.target = {0, 0};
  shot.pos = {6412.5f, 310.25f, 8021.0f};
  shot.dir = {0.1f, -0.05f, 0.99f};
  shot.weapon = {2, 99881};
  shot.muzzle = 0;
  shot.mode = 1;
  shot.shotTimestamp = 1234567;
  shot.magazine = {2, 99882};
  shot.visible = 0.8f;
  shot.ammoType = "B_556x45_Ball";
  shot.damageByAmmo = 1.0f;
  return message;
}

void BM_ShotEncode(benchmark::State& state) {
  NetworkMessageRef shot = MakeShot();
  NetworkMessageWriter writer;
  writer.ReserveCapacity(NetworkMessageWriter::kSenderReserve);
  for (auto _ : state) {
    writer.Clear();
    EncodeMessage(writer, *shot, ShotFormat());
    benchmark::DoNotOptimize(writer.Data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * writer.Size());
}
BENCHMARK(BM_ShotEncode);

void BM_ShotDecode(benchmark::State& state) {
  NetworkMessageRef shot = MakeShot();
  NetworkMessageWriter writer;
  EncodeMessage(writer, *shot, ShotFormat());
  NetworkMessageBenchShot target;
  target.AddRef();  // lives on the stack
  for (auto _ : state) {
    NetworkMessageReader reader(writer.Data(), writer.Size());
    benchmark::DoNotOptimize(DecodeItems(target, reader, ShotFormat(), kShotType));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * writer.Size());
}
BENCHMARK(BM_ShotDecode);

void BM_ShotEstimateSize(benchmark::State& state) {
  NetworkMessageRef shot = MakeShot();
  NetworkMessageWriter writer;
  EncodeMessage(writer, *shot, ShotFormat());
  int estimate = 0;
  for (auto _ : state) benchmark::DoNotOptimize(estimate = EstimateItemsSize(*shot, ShotFormat()));
  state.counters["estimate_error_bytes"] = estimate - writer.Size();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShotEstimateSize);

void BM_ShotMemcpyCeiling(benchmark::State& state) {
  NetworkMessageRef shot = MakeShot();
  NetworkMessageWriter writer;
  EncodeMessage(writer, *shot, ShotFormat());
  std::vector<uint8_t> out(static_cast<size_t>(writer.Size()));
  for (auto _ : state) {
    std::memcpy(out.data(), writer.Data(), out.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * writer.Size());
}
BENCHMARK(BM_ShotMemcpyCeiling);

}  // namespace
