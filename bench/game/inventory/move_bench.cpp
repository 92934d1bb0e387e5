// One item moved by InventoryLocationMove from one crate's cargo into
// another's and back, with 100 and with 10,000 items already in the first
// crate, beside a plain erase and insert between two std::unordered_set;
// and message 56 of an AI entity with 20 synchronised variables encoded and
// decoded, beside the entity's general update (45) of the same encoded size.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_messages.h"
#include "entities/entity_ai_type.h"
#include "entities/inventory_location.h"
#include "game/inventory/inventory_location_operations.h"
#include "game/inventory/inventory_moves.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"

namespace move_bench {

constexpr int32_t kSide = 101;
constexpr int32_t kMostItems = 10000;

// A server that tells nobody: the bench measures the move itself.
class SilentMoveNetwork final : public IInventoryMoveNetwork {
 public:
  bool IsServer() override { return true; }
  void OnLocationChange(const InventoryLocation&, const InventoryLocation&, const InventoryLocation&,
                        const InventoryLocation&) override {}
  void SendCommand(int32_t, const InventoryLocation&, const InventoryLocation&, const InventoryLocation&,
                   const InventoryLocation&) override {}
};

struct MoveScene {
  ParamFile config;
  Ref<EntityAIType> itemType;
  Ref<EntityAIType> crateType;
  std::vector<Ref<EntityAI>> items;
  SilentMoveNetwork network;
};

MoveScene& TheMoveScene() {
  static MoveScene* const scene = [] {
    auto* made = new MoveScene();
    const std::string text = R"(class CfgVehicles {
      class Small { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 1}; };
      class Crate { scope = 2; simulation = "scripted"; model = ""; itemsCargoSize[] = {101, 101}; };
    };)";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    made->config.ParseStream(in);
    const ParamEntryPtr vehicles = made->config.FindEntry("CfgVehicles");
    made->itemType = Ref<EntityAIType>(new EntityAIType(vehicles->FindEntry("Small")));
    made->itemType->Load(vehicles->FindEntry("Small"), nullptr);
    made->crateType = Ref<EntityAIType>(new EntityAIType(vehicles->FindEntry("Crate")));
    made->crateType->Load(vehicles->FindEntry("Crate"), nullptr);
    for (int32_t i = 0; i <= kMostItems; ++i) {
      made->items.emplace_back(new EntityAI(nullptr, made->itemType.Get(), CreationRecord{}));
    }
    InstallInventoryMoveNetwork(&made->network);
    return made;
  }();
  return *scene;
}

InventoryLocation CargoCell(EntityAI& crate, EntityAI& item, int32_t row, int32_t col) {
  InventoryLocation location;
  location.SetCargo(&crate, &item, row, col);
  return location;
}

// Per move: the last item between two crates, the first holding
// state.range(0) other items.
void BM_InventoryLocationMove(benchmark::State& state) {
  MoveScene& scene = TheMoveScene();
  const Ref<EntityAI> from(new EntityAI(nullptr, scene.crateType.Get(), CreationRecord{}));
  const Ref<EntityAI> to(new EntityAI(nullptr, scene.crateType.Get(), CreationRecord{}));
  const auto count = static_cast<int32_t>(state.range(0));
  for (int32_t i = 0; i < count; ++i) {
    LocationAddEntity(CargoCell(*from, *scene.items[static_cast<size_t>(i)], i / kSide, i % kSide));
  }
  EntityAI& moved = *scene.items.back();
  const InventoryLocation there = CargoCell(*from, moved, kSide - 1, kSide - 1);
  const InventoryLocation here = CargoCell(*to, moved, 0, 0);
  if (!LocationAddEntity(there)) state.SkipWithError("no place");
  for (auto _ : state) {
    if (!InventoryLocationMove(there, here, true) || !InventoryLocationMove(here, there, true)) {
      state.SkipWithError("the move was refused");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * 2);
  LocationRemoveEntity(moved.CurrentLocation());
  for (int32_t i = 0; i < count; ++i) LocationRemoveEntity(scene.items[static_cast<size_t>(i)]->CurrentLocation());
}
BENCHMARK(BM_InventoryLocationMove)->Arg(100)->Arg(kMostItems);

// The peer: the item's key out of one set and into the other, and back.
void BM_UnorderedSetMove(benchmark::State& state) {
  MoveScene& scene = TheMoveScene();
  std::unordered_set<const EntityAI*> from;
  std::unordered_set<const EntityAI*> to;
  const auto count = static_cast<size_t>(state.range(0));
  for (size_t i = 0; i < count; ++i) from.insert(scene.items[i].Get());
  const EntityAI* const moved = scene.items.back().Get();
  from.insert(moved);
  for (auto _ : state) {
    from.erase(moved);
    to.insert(moved);
    to.erase(moved);
    from.insert(moved);
    benchmark::DoNotOptimize(from.size());
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_UnorderedSetMove)->Arg(100)->Arg(kMostItems);

constexpr int32_t kVariables = 20;

NetworkMessageRef AIUpdateWithVariables() {
  RegisterFormats();
  RegisterEntityMessageFormats();
  NetworkMessageRef message = CreateNetworkMessage(NetworkMessageUpdateVehicleAI::kType);
  auto& record = static_cast<NetworkMessageUpdateVehicleAI&>(*message);
  record.objectCreator = 2;
  record.objectId = 1234;
  record.variables.owner = NetworkRef{2, 1234};
  for (int32_t i = 0; i < kVariables; ++i) {
    NetworkVariable variable;
    variable.name = RString(("variable" + std::to_string(i)).c_str());
    for (int32_t b = 0; b < 5; ++b) variable.value.Add(static_cast<uint8_t>(i + b));
    record.variables.variables.Add(variable);
  }
  return message;
}

int32_t EncodedSize(NetworkMessage& message, int32_t type) {
  NetworkMessageWriter writer;
  EncodeMessage(writer, message, *GetRegisteredFormat(type));
  return writer.Size();
}

void EncodeAndDecode(benchmark::State& state, NetworkMessage& message, int32_t type) {
  const NetworkMessageFormat& format = *GetRegisteredFormat(type);
  NetworkMessageWriter writer;
  for (auto _ : state) {
    writer.Clear();
    if (!EncodeMessage(writer, message, format)) state.SkipWithError("not encoded");
    NetworkMessageRef read = CreateNetworkMessage(type);
    NetworkMessageReader reader(writer.Data(), writer.Size());
    if (!DecodeItems(*read, reader, format, type)) state.SkipWithError("not decoded");
    benchmark::DoNotOptimize(read.Get());
  }
  state.SetBytesProcessed(state.iterations() * writer.Size());
}

void BM_AIUpdateWithVariablesCodec(benchmark::State& state) {
  NetworkMessageRef message = AIUpdateWithVariables();
  EncodeAndDecode(state, *message, NetworkMessageUpdateVehicleAI::kType);
}
BENCHMARK(BM_AIUpdateWithVariablesCodec);

// The peer: the entity's general update with as many animation phases as
// bring it to the AI update's encoded size.
void BM_EntityUpdateOfTheSameSizeCodec(benchmark::State& state) {
  NetworkMessageRef ai = AIUpdateWithVariables();
  const int32_t target = EncodedSize(*ai, NetworkMessageUpdateVehicleAI::kType);
  NetworkMessageRef message = CreateNetworkMessage(45);
  auto& record = static_cast<NetworkMessageUpdateVehicle&>(*message);
  record.objectCreator = 2;
  record.objectId = 1234;
  while (EncodedSize(*message, 45) < target) record.animations.Add(0.25f);
  EncodeAndDecode(state, *message, 45);
}
BENCHMARK(BM_EntityUpdateOfTheSameSizeCodec);

}  // namespace move_bench
