// One item moved by InventoryLocationMove from one crate's cargo into
// another's and back, with 100 and with 10,000 items already in the first
// crate, beside a plain erase and insert between two std::unordered_set
// and beside a plain cargo move in standard parts that makes the move's
// checks and records; and message 56 of an AI entity with 20 synchronised variables encoded and
// decoded, beside the entity's general update (45) of the same encoded size.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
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

// The honest peer: what a plain cargo move must do, in standard parts.
// A crate keeps its entries in the order they came, an index by item and
// the occupancy of its cells; an item keeps its current and previous
// location, whose parent and item are weak links (a location outlives its
// entities), its parent and its dirty mark. A move checks that the item
// is where the request saw it, that the cells are free and that the source
// holds it, then takes it out (cells freed, entry and index node kept for
// the next add) and puts it in (index, entry, cells, the new location
// recorded, the old one kept as the previous, the parent set, both crates
// and the item marked dirty).
namespace plain_cargo {

struct Crate;
struct Item;

struct Location {
  std::weak_ptr<Crate> parent;
  std::weak_ptr<Item> item;
  int32_t row = -1;
  int32_t col = -1;

  bool operator==(const Location& other) const {
    return row == other.row && col == other.col && !parent.owner_before(other.parent) &&
           !other.parent.owner_before(parent) && !item.owner_before(other.item) &&
           !other.item.owner_before(item);
  }
};

struct Item {
  Location current;
  Location previous;
  std::weak_ptr<Crate> parent;
  bool dirty = false;
};

struct Entry {
  int32_t row = 0;
  int32_t col = 0;
  std::shared_ptr<Item> item;
};

struct Crate {
  explicit Crate(int32_t side)
      : side(side), cells(static_cast<size_t>(side) * static_cast<size_t>(side), 0) {}

  bool Free(int32_t row, int32_t col) const {
    return row >= 0 && col >= 0 && row < side && col < side &&
           cells[static_cast<size_t>(row) * static_cast<size_t>(side) + static_cast<size_t>(col)] ==
               0;
  }
  void Mark(int32_t row, int32_t col, uint8_t value) {
    cells[static_cast<size_t>(row) * static_cast<size_t>(side) + static_cast<size_t>(col)] = value;
  }

  using Index = std::unordered_map<const Item*, std::list<Entry>::iterator>;
  int32_t side;
  std::vector<uint8_t> cells;
  std::list<Entry> entries;
  Index byItem;
  std::list<Entry> spareEntries;
  std::vector<Index::node_type> spareNodes;
  bool dirty = false;
};

bool Add(const std::shared_ptr<Crate>& crate, const std::shared_ptr<Item>& item, int32_t row,
         int32_t col) {
  if (!crate->Free(row, col)) return false;
  Crate::Index::iterator indexed;
  if (crate->spareNodes.empty()) {
    const auto [at, inserted] = crate->byItem.try_emplace(item.get(), crate->entries.end());
    if (!inserted) return false;
    indexed = at;
  } else {
    crate->spareNodes.back().key() = item.get();
    auto result = crate->byItem.insert(std::move(crate->spareNodes.back()));
    if (!result.inserted) {
      crate->spareNodes.back() = std::move(result.node);
      return false;
    }
    crate->spareNodes.pop_back();
    indexed = result.position;
  }
  if (crate->spareEntries.empty()) {
    crate->entries.push_back({row, col, item});
  } else {
    crate->entries.splice(crate->entries.end(), crate->spareEntries, crate->spareEntries.begin());
    crate->entries.back() = {row, col, item};
  }
  indexed->second = std::prev(crate->entries.end());
  crate->Mark(row, col, 1);
  Location location{crate, item, row, col};
  item->previous = std::move(item->current);
  item->current = std::move(location);
  item->parent = crate;
  item->dirty = true;
  crate->dirty = true;
  return true;
}

bool Remove(Crate& crate, Item& item) {
  const auto found = crate.byItem.find(&item);
  if (found == crate.byItem.end()) return false;
  const auto entry = found->second;
  const std::shared_ptr<Item> kept = std::move(entry->item);
  crate.Mark(entry->row, entry->col, 0);
  crate.spareNodes.push_back(crate.byItem.extract(found));
  crate.spareEntries.splice(crate.spareEntries.end(), crate.entries, entry);
  kept->parent.reset();
  kept->dirty = true;
  crate.dirty = true;
  return true;
}

bool Move(const Location& from, const Location& to) {
  const std::shared_ptr<Item> item = to.item.lock();
  const std::shared_ptr<Crate> source = from.parent.lock();
  const std::shared_ptr<Crate> destination = to.parent.lock();
  if (item == nullptr || source == nullptr || destination == nullptr) return false;
  if (!(item->current == from)) return false;
  if (!destination->Free(to.row, to.col) || source->byItem.find(item.get()) == source->byItem.end())
    return false;
  Remove(*source, *item);
  return Add(destination, item, to.row, to.col);
}

}  // namespace plain_cargo

void BM_PlainCargoMove(benchmark::State& state) {
  const auto from = std::make_shared<plain_cargo::Crate>(kSide);
  const auto to = std::make_shared<plain_cargo::Crate>(kSide);
  const auto count = static_cast<int32_t>(state.range(0));
  std::vector<std::shared_ptr<plain_cargo::Item>> items;
  for (int32_t i = 0; i <= count; ++i) items.push_back(std::make_shared<plain_cargo::Item>());
  for (int32_t i = 0; i < count; ++i)
    plain_cargo::Add(from, items[static_cast<size_t>(i)], i / kSide, i % kSide);
  const std::shared_ptr<plain_cargo::Item>& moved = items.back();
  plain_cargo::Add(from, moved, kSide - 1, kSide - 1);
  const plain_cargo::Location there{from, moved, kSide - 1, kSide - 1};
  const plain_cargo::Location here{to, moved, 0, 0};
  for (auto _ : state) {
    if (!plain_cargo::Move(there, here) || !plain_cargo::Move(here, there)) {
      state.SkipWithError("the move was refused");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_PlainCargoMove)->Arg(100)->Arg(kMostItems);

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
