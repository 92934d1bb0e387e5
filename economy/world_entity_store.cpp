#include "economy/world_entity_store.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/binarized_save_tree.h"
#include "config/param_archive.h"
#include "core/math/matrix4.h"
#include "core/value_pack.h"
#include "economy/central_economy.h"
#include "economy/class_hierarchy.h"
#include "economy/economy_world.h"
#include "economy/infected_zone.h"
#include "economy/loot_models.h"
#include "economy/storage_state.h"
#include "economy/stored_record_offsets.h"
#include "economy/stored_object_stream.h"
#include "entities/economy_link.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_events.h"
#include "entities/entity_type.h"
#include "game/characters/light_ai/light_ai.h"
#include "game/inventory/magazine.h"
#include "game/inventory/surface_placement.h"
#include "landscape/house_storage.h"
#include "objects/object_landscape.h"
#include "objects/object_link.h"

namespace {

// Version 2 adds the entity's storage record (its inventory tree and
// stored variables) behind the archive; version 1 payloads still load.
constexpr int32_t kPayloadVersion = 2;
constexpr int32_t kPayloadVersionWithoutStorage = 1;
// The archive version the payload's entity archive is written with.
constexpr int32_t kPayloadArchiveVersion = 1;
// Bounds of what a payload may claim: a type name and an entity's archive.
constexpr int32_t kMaxTypeNameBytes = 256;
constexpr int32_t kMaxArchiveBytes = 1 << 20;
// The loot category of an economy item.
constexpr int32_t kLootCategory = 1;

EntityAI* AsEntityAI(Entity& entity) {
  return entity.IsEntityAI() ? static_cast<EntityAI*>(&entity) : nullptr;
}

const EntityAI* AsEntityAI(const Entity& entity) {
  return entity.IsEntityAI() ? static_cast<const EntityAI*>(&entity) : nullptr;
}

std::string ClassNameOf(const Entity& entity) {
  const EntityType* const type = entity.GetEntityType();
  return type != nullptr ? std::string(type->GetClassName().CStr()) : std::string();
}

// The fixed head of a payload, as ReadPayload and PayloadIdentity read it.
struct PayloadHead {
  int32_t version = 0;
  int32_t persistentId = 0;
  std::string typeName;
  float lifetime = 0.0f;
  int32_t sourceKind = 0;
  int32_t eventSpawnIndex = -1;
};

bool ReadHead(StoredObjectStream& in, PayloadHead& head) {
  int32_t& version = head.version;
  int32_t nameBytes = 0;
  if (!in.ReadInt32(version) || (version != kPayloadVersion && version != kPayloadVersionWithoutStorage) ||
      !in.ReadInt32(head.persistentId) ||
      !in.ReadInt32(nameBytes) || nameBytes < 0 || nameBytes > kMaxTypeNameBytes ||
      static_cast<size_t>(nameBytes) > in.Remaining()) {
    return false;
  }
  head.typeName.resize(static_cast<size_t>(nameBytes));
  return in.ReadBytes(head.typeName.size(), head.typeName.data()) && in.ReadFloat(head.lifetime) &&
         in.ReadInt32(head.sourceKind) && in.ReadInt32(head.eventSpawnIndex);
}

bool SameTypeName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The children of a storage record as the economy's own item records,
// nested in the file being written or read.
class EconomyStorageChildren final : public StorageRecordChildren {
 public:
  EconomyStorageChildren() = default;
  // Reading: the reader starts at the stream's offset.
  EconomyStorageChildren(StoredObjectStream& stream, size_t base) : stream_(&stream), base_(base) {}

  void WriteChild(ValuePackWriter& out, EntityAI& item, EntityAI& parent) override {
    WRItem record;
    record.entity = &item;
    WRItem::Save(record, out, &parent);
  }
  bool RestoreInCargo(ValuePackReader& in, EntityAI& parent, int32_t row, int32_t column) override {
    return Restore(in, parent, 1, row, column, -1);
  }
  bool RestoreInSlot(ValuePackReader& in, EntityAI& parent, int32_t slot) override {
    return Restore(in, parent, 3, slot, -1, -1);
  }
  bool RestoreInProxyCargo(ValuePackReader& in, EntityAI& parent, int32_t proxy, int32_t row,
                           int32_t column) override {
    return Restore(in, parent, 2, proxy, row, column);
  }
  size_t FileOffset(const ValuePackReader& in) const override { return base_ + in.Position(); }
  bool SkipChild(ValuePackReader& in) override {
    ValuePackReader field = in;
    int32_t end = 0;
    const size_t here = FileOffset(in);
    if (!field.ReadRawInt32(end) || end < 0 || static_cast<size_t>(end) <= here ||
        static_cast<size_t>(end) - here > in.Remaining()) {
      return false;
    }
    return in.Skip(static_cast<size_t>(end) - here);
  }
  // The writer's size is the file offset the record now starts at.
  void WriteKeptChild(ValuePackWriter& out, std::span<const uint8_t> record, size_t storedAt) override {
    std::vector<uint8_t> moved(record.begin(), record.end());
    MoveStoredRecord(moved, storedAt, out.Size());
    out.WriteRawBytes(moved.data(), moved.size());
  }

 private:
  bool Restore(ValuePackReader& in, EntityAI& parent, int32_t mode, int32_t a, int32_t b, int32_t c) {
    ValuePackReader field = in;
    int32_t end = 0;
    const size_t here = FileOffset(in);
    if (!field.ReadRawInt32(end) || end < 0 || static_cast<size_t>(end) <= here ||
        static_cast<size_t>(end) - here > in.Remaining()) {
      return false;
    }
    CentralEconomy* const economy = CentralEconomy::Get();
    if (stream_ != nullptr && economy != nullptr && stream_->SeekTo(here)) {
      WRItem record;
      economy->RestoreStorage(record, *stream_, &parent, true, mode, a, b, c);
    }
    // The record's end, whatever the economy made of it.
    return in.Skip(static_cast<size_t>(end) - here);
  }

  StoredObjectStream* stream_ = nullptr;
  size_t base_ = 0;
};

}  // namespace

EconomyLink* WorldEconomyEntityStore::Link(Entity& entity) {
  EntityAI* const ai = AsEntityAI(entity);
  return ai != nullptr ? ai->EconomyLinkIfAny() : nullptr;
}

EconomyLink* WorldEconomyEntityStore::EnsureLink(Entity& entity) {
  EntityAI* const ai = AsEntityAI(entity);
  if (ai == nullptr) return nullptr;
  if (EconomyLink* const link = ai->EconomyLinkIfAny()) return link;
  EconomyLink& link = ai->EnsureEconomyLink();
  link.sourceKind = EconomyLink::kLoot;
  return &link;
}

// No item types without the inventory: no quantity, no damage cap.
EconomyItemType WorldEconomyEntityStore::ItemType(const Entity&) const { return {}; }

bool WorldEconomyEntityStore::HasScriptVariables(const Entity&) const { return false; }

void WorldEconomyEntityStore::SetQuantity(Entity& entity, int32_t quantity) {
  if (EntityAI* const ai = AsEntityAI(entity)) ai->SetVariable("quantity", GameValue(static_cast<float>(quantity)));
}

float WorldEconomyEntityStore::TotalDamage(const Entity& entity) const { return entity.GetDamage(); }

bool WorldEconomyEntityStore::IsRuined(const Entity& entity) const {
  return entity.IsDestroyedFlag() || entity.GetDamage() >= 1.0f;
}

void WorldEconomyEntityStore::SetDamage(Entity& entity, float damage) {
  entity.SetDamageRaw(std::clamp(damage, 0.0f, 1.0f));
}

void WorldEconomyEntityStore::SetAmmoCount(Entity& entity, int32_t count) {
  if (Magazine* const magazine = AsMagazine(&entity)) magazine->SetAmmoCount(count);
}

void WorldEconomyEntityStore::LoadTooltipResources(Entity& entity) {
  if (EntityAI* const ai = AsEntityAI(entity)) ai->LoadTooltipResources();
}

// A model's own placement offset comes with the inventory items; an entity
// stands where it is put.
float WorldEconomyEntityStore::GroundOffsetY(const Entity&) const { return 0.0f; }

void WorldEconomyEntityStore::Place(Entity& entity, const EconomyItemPlacement& placement) {
  Matrix4 transform = entity.GetVisualState().Transform();
  if (placement.fromPoint) transform.orientation.SetDirectionAndUp(placement.direction, placement.up);
  Vector3 position = placement.position;
  if (placement.placeOnSurface) {
    position.y = TheEconomySurface().SurfaceY(position.x, position.z);
  }
  transform.position = position;
  if (EntityAI* const ai = AsEntityAI(entity)) {
    // A loot point's own vectors give the item its stand; elsewhere it
    // tilts to the terrain under it.
    float slopeX = 0.0f;
    float slopeZ = 0.0f;
    if (!placement.fromPoint) CurrentObjectLandscape().SurfaceSlope(position.x, position.z, slopeX, slopeZ);
    ApplyPlacementRules(*ai, static_cast<uint32_t>(placement.placementMode), transform, position, slopeX, slopeZ,
                        static_cast<float>(placement.placementValue), RestingBox(*ai));
  }
  transform.position = transform.position + placement.offset;
  entity.Move(transform);
}

// The lifetime clock starts with the type's lifetime; an event's object
// has its event's, set by the event.
void WorldEconomyEntityStore::SetUpAsLoot(Entity& entity) {
  EntityAI* const ai = AsEntityAI(entity);
  if (ai == nullptr) return;
  ai->SetLootCategory(kLootCategory);
  EconomyLink* const link = EnsureLink(entity);
  CentralEconomy* const economy = CentralEconomy::Get();
  if (link->type == nullptr && economy != nullptr)
    link->type = economy->ClassHierarchy().FindType(ClassNameOf(entity));
  if (link->event == nullptr && link->lifetime == 0.0f && link->type != nullptr)
    link->lifetime = link->type->lifetime;
}

void WorldEconomyEntityStore::DisableSimulation(Entity& entity) { entity.SetSimulationDisabled(true); }

void WorldEconomyEntityStore::Publish(Entity& entity, bool) { RaiseEntityNetworkUpdate(entity); }

void WorldEconomyEntityStore::InitialiseCharacter(Entity& entity, void* aiGroup) {
  if (LightAI* const character = CastToLightAICharacter(&entity)) {
    // Animals come with the group their spawner keeps.
    if (aiGroup != nullptr) {
      character->CreateAIAgent(*static_cast<zrn::AIGroup*>(aiGroup));
    } else {
      character->CreateAIAgent();
    }
  }
  // Placed again, so that its agent and the world take the spawn place.
  entity.SetTransform(entity.GetTransform());
  constexpr int32_t kInitEvent = 13;
  if (EntityAI* const ai = AsEntityAI(entity)) ai->OnEvent(kInitEvent);
}

void WorldEconomyEntityStore::AssignInfectedZone(Entity& entity, InfectedZone* zone) {
  if (zone == nullptr) return;
  LightAI* const character = CastToLightAICharacter(&entity);
  if (character == nullptr || character->Agent() == nullptr) return;
  character->Agent()->SetHomeZone(zone->position, zone->radius);
}

Entity* WorldEconomyEntityStore::Attach(Entity& entity, std::string_view className) {
  EntityAI* const ai = AsEntityAI(entity);
  return ai != nullptr ? ai->CreateAttachment(std::string(className).c_str()) : nullptr;
}

bool WorldEconomyEntityStore::HasCargo(const Entity& entity) const {
  const EntityAI* const ai = AsEntityAI(entity);
  return ai != nullptr && ai->GetCargo() != nullptr;
}

Entity* WorldEconomyEntityStore::CreateInCargo(Entity& entity, std::string_view className) {
  EntityAI* const ai = AsEntityAI(entity);
  return ai != nullptr ? ai->CreateEntityInCargo(std::string(className).c_str()) : nullptr;
}

void WorldEconomyEntityStore::DeleteWithContents(Entity& entity) {
  if (EntityAI* const ai = AsEntityAI(entity)) {
    ai->DeleteWithContents();
    return;
  }
  entity.SetDelete();
}

EconomyTransform WorldEconomyEntityStore::Transform(const Entity& entity) const {
  const Matrix4& frame = entity.GetVisualState().Transform();
  EconomyTransform transform;
  transform.position = frame.position;
  transform.orientation = {frame.orientation.Aside(), frame.orientation.Up(), frame.orientation.Direction()};
  return transform;
}

void WorldEconomyEntityStore::SetTransform(Entity& entity, const EconomyTransform& transform) {
  Matrix4 frame = entity.GetVisualState().Transform();
  frame.orientation.SetDirectionAndUp(transform.orientation[2], transform.orientation[1]);
  frame.position = transform.position;
  entity.Move(frame);
}

Entity* WorldEconomyEntityStore::HierarchyParent(const Entity& entity) const { return entity.HierParent(); }

int32_t WorldEconomyEntityStore::AttachedState(const Entity& entity) const { return entity.HierState(); }

WorldEconomyEntityStore::WorldEconomyEntityStore() : payloadTree_(new BinarizedSaveTree) {}

WorldEconomyEntityStore::~WorldEconomyEntityStore() = default;

bool WorldEconomyEntityStore::WritePayload(Entity& entity, ValuePackWriter& out) {
  int32_t id = 0;
  PersistentId(entity, id);
  const EconomyLink* const link = Link(entity);
  // The archive is written as plain values straight into its binarized
  // form, the bytes a configuration tree of it would give.
  payloadTree_->Clear();
  bool archived = false;
  {
    ParamArchiveSave archive(kPayloadArchiveVersion, Ref<ClassDb>(payloadTree_.Get()));
    archived = entity.Serialize(archive) == LSOK;
  }
  std::span<const uint8_t> archiveBytes;
  if (archived) {
    archiveBytes = payloadTree_->File();
    archived = !archiveBytes.empty();
  }
  const EntityType* const type = entity.GetEntityType();
  const std::string_view typeName = type != nullptr ? std::string_view(type->GetClassName().CStr()) : std::string_view();
  out.WriteRawInt32(kPayloadVersion);
  out.WriteRawInt32(id);
  out.WriteRawInt32(static_cast<int32_t>(typeName.size()));
  out.WriteRawBytes(typeName.data(), typeName.size());
  out.WriteRawFloat(link != nullptr ? link->lifetime : 0.0f);
  out.WriteRawInt32(link != nullptr ? link->sourceKind : EconomyLink::kForeign);
  out.WriteRawInt32(link != nullptr ? link->eventSpawnIndex : -1);
  const auto size = archived ? static_cast<int32_t>(archiveBytes.size()) : 0;
  out.WriteRawInt32(size);
  if (size > 0) out.WriteRawBytes(archiveBytes.data(), archiveBytes.size());
  // The children reuse the archive tree: the entity's own bytes are out.
  if (EntityAI* const ai = AsEntityAI(entity)) {
    EconomyStorageChildren children;
    ai->SaveStorage(out, children);
  }
  return archived;
}

bool WorldEconomyEntityStore::ReadPayload(Entity& entity, StoredObjectStream& in) {
  PayloadHead head;
  int32_t archiveBytes = 0;
  if (!ReadHead(in, head) || !in.ReadInt32(archiveBytes) || archiveBytes < 0 ||
      archiveBytes > kMaxArchiveBytes || static_cast<size_t>(archiveBytes) > in.Remaining()) {
    return false;
  }
  // A record of another type is not this entity's, whatever its bytes say.
  if (!SameTypeName(head.typeName, ClassNameOf(entity))) return false;
  const std::span<const uint8_t> archived = in.Rest().first(static_cast<size_t>(archiveBytes));
  if (archiveBytes > 0) {
    QIStrStream bytes(archived.data(), archiveBytes);
    ParamArchiveLoad archive;
    if (!archive.LoadStream(bytes, true)) return false;
    // The entity keeps the id the running World gave it.
    const CreationRecord made{entity.CreationId(), entity.GetObjectIdValue()};
    archive.SetPass(1);
    LSError read = entity.Serialize(archive);
    if (read == LSOK && !entity.FinishLoadWithoutArchive()) {
      archive.SetPass(2);
      read = entity.Serialize(archive);
    }
    entity.SetIdRecord(made);
    if (read != LSOK) return false;
  }
  if (!in.SeekTo(in.Offset() + static_cast<size_t>(archiveBytes))) return false;
  ReserveId(head.persistentId);
  EntityAI* const ai = AsEntityAI(entity);
  if (head.version != kPayloadVersionWithoutStorage && ai != nullptr) {
    const std::span<const uint8_t> rest = in.Rest();
    ValuePackReader record(rest.data(), rest.size());
    EconomyStorageChildren children(in, in.Offset());
    const size_t base = in.Offset();
    const bool read = ai->LoadStorage(record, children);
    if (!in.SeekTo(base + record.Position()) || !read) return false;
  }
  if (EconomyLink* const link = EnsureLink(entity)) {
    link->persistentId = head.persistentId;
    link->lifetime = head.lifetime;
    link->sourceKind = head.sourceKind;
    link->eventSpawnIndex = head.eventSpawnIndex;
  }
  return true;
}

bool WorldEconomyEntityStore::PersistentId(const Entity& entity, int32_t& id) const {
  const EntityAI* const ai = AsEntityAI(entity);
  EconomyLink* const link = ai != nullptr ? ai->EconomyLinkIfAny() : nullptr;
  if (link == nullptr) return false;
  if (link->persistentId == 0) link->persistentId = nextPersistentId_++;
  id = link->persistentId;
  return true;
}

bool WorldEconomyEntityStore::PayloadIdentity(std::span<const uint8_t> payload, std::string& typeName,
                                              int32_t& persistentId) const {
  StoredObjectStream in(payload, 0);
  PayloadHead head;
  if (!ReadHead(in, head)) return false;
  typeName = head.typeName;
  persistentId = head.persistentId;
  ReserveId(head.persistentId);
  return true;
}

namespace world_entity_store_offsets {

// The storage record's children at the position: each an item record of
// its own, whose offsets are gathered at its place.
bool ChildOffsets(std::span<const uint8_t> bytes, size_t bytesAt, size_t& at, std::vector<size_t>& positions,
                  int32_t depth) {
  size_t end = 0;
  if (!StoredEndWithin(bytes, bytesAt, at, at, end)) return false;
  std::vector<size_t> nested;
  if (!StoredRecordFileOffsets(bytes.subspan(at, end - at), bytesAt + at, nested, depth)) return false;
  for (const size_t position : nested) positions.push_back(at + position);
  at = end;
  return true;
}

bool ReadCount(std::span<const uint8_t> bytes, size_t& at, int32_t& count) {
  if (!ReadStoredInt32(bytes, at, count) || count < 0 || static_cast<size_t>(count) > bytes.size()) return false;
  at += sizeof(int32_t);
  return true;
}

bool ReadByteAt(std::span<const uint8_t> bytes, size_t& at, uint8_t& value) {
  if (at >= bytes.size()) return false;
  value = bytes[at++];
  return true;
}

}  // namespace world_entity_store_offsets

bool WorldEconomyEntityStore::PayloadFileOffsets(std::span<const uint8_t> payload, size_t payloadAt,
                                                 std::vector<size_t>& positions, int32_t depth) const {
  namespace here = world_entity_store_offsets;
  StoredObjectStream in(payload, 0);
  PayloadHead head;
  int32_t archiveBytes = 0;
  if (!ReadHead(in, head) || !in.ReadInt32(archiveBytes) || archiveBytes < 0 ||
      static_cast<size_t>(archiveBytes) > in.Remaining()) {
    return false;
  }
  if (head.version == kPayloadVersionWithoutStorage) return true;
  size_t at = in.Offset() + static_cast<size_t>(archiveBytes);
  // The storage record: its cargo entries, its attachments, then its
  // stored-variable block's end.
  int32_t count = 0;
  if (!here::ReadCount(payload, at, count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t present = 0;
    if (!here::ReadByteAt(payload, at, present)) return false;
    if (present == 0) continue;
    at += 2 * sizeof(int32_t);
    if (!here::ChildOffsets(payload, payloadAt, at, positions, depth)) return false;
  }
  if (!here::ReadCount(payload, at, count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t present = 0;
    if (!here::ReadByteAt(payload, at, present)) return false;
    if (present == 0 || present >= 0x80) continue;
    uint8_t low = 0;
    uint8_t high = 0;
    if (!here::ReadByteAt(payload, at, low) || !here::ReadByteAt(payload, at, high)) return false;
    at += static_cast<size_t>(low) | (static_cast<size_t>(high) << 8);
    if (!here::ChildOffsets(payload, payloadAt, at, positions, depth)) return false;
  }
  size_t blockEnd = 0;
  if (!StoredEndWithin(payload, payloadAt, at, at, blockEnd)) return false;
  positions.push_back(at);
  return true;
}

void WorldEconomyEntityStore::ReserveId(int32_t id) const {
  if (id >= nextPersistentId_ && id < INT32_MAX) nextPersistentId_ = id + 1;
}

void WorldEconomyEntityStore::RaiseRestoreEvent(Entity& entity) {
  if (EntityAI* const ai = AsEntityAI(entity)) ai->OnEvent(EntityEventTypeFromName("Restore"));
}

// The script classes' methods are the game scripts' to call; the older
// entities have none.
void WorldEconomyEntityStore::CallScriptMethod(Entity&, const char*) {}

// No navigation mesh exists for an entity to shape.
bool WorldEconomyEntityStore::AffectsNavMesh(const Entity&) const { return false; }

void WorldEconomyEntityStore::UpdateNavMesh(Entity&) {}

Entity* WorldEconomyEntityStore::CreateItem(std::string_view className) {
  // A stored child makes only an inventory item: its class is outside
  // input.
  if (!CurrentEntityStoreHooks().IsStorableItemClass(std::string(className).c_str())) return nullptr;
  EconomyCreation creation;
  creation.typeName = className;
  creation.refuseAIBrain = true;
  return TheEconomyWorld().CreateVehicle(creation);
}

// 1: the cargo at (a, b), anywhere with -1 (an item that no longer fits
// lies beside its parent rather than being lost); 2: proxy cargo a at
// (b, c); 3: the attachment slot a, any slot with -1.
bool WorldEconomyEntityStore::PlaceInParent(Entity& parent, Entity& item, int32_t mode, int32_t a, int32_t b,
                                            int32_t c) {
  EntityAI* const holder = AsEntityAI(parent);
  EntityAI* const placed = AsEntityAI(item);
  if (holder == nullptr || placed == nullptr) return false;
  switch (mode) {
    case 1: return holder->GetCargo() != nullptr && holder->RestoreInCargo(*placed, a, b);
    case 2: return holder->AddEntityInProxyCargo(*placed, a, b, c);
    case 3: return a >= 0 ? holder->AddAttachment(*placed, a) : holder->AddAttachment(*placed);
    default: return false;
  }
}

void WorldEconomyEntityStore::AnnounceInventoryPlace(Entity& item) { RaiseEntityNetworkUpdate(item); }

int64_t WorldEconomyEntityStore::StaticObjectId(const Entity& entity) const {
  const int64_t id = entity.GetObjectIdValue();
  return id < 0 ? id : 0;
}

Entity* WorldEconomyEntityStore::FindStaticObject(int64_t id) {
  if (id >= 0) return nullptr;
  // The link's lock loads the object's cell; the landscape keeps it.
  const ObjectLink link(id);
  Object* const object = link.Get();
  return dynamic_cast<Entity*>(object);
}

// A building without a state of its own (no doors and the like) stores
// nothing and reads nothing back.
bool WorldEconomyEntityStore::WriteHouseState(Entity& building, ValuePackWriter& out) {
  auto* const house = dynamic_cast<HouseStateStorage*>(&building);
  if (house == nullptr) return true;
  QOStrStream state;
  SerializeBinStream stateStream(state);
  if (!house->SaveHouseState(stateStream)) return false;
  out.WriteRawBytes(state.GetData(), static_cast<size_t>(state.Tell()));
  return true;
}

bool WorldEconomyEntityStore::ReadHouseState(Entity& building, StoredObjectStream& in) {
  auto* const house = dynamic_cast<HouseStateStorage*>(&building);
  if (house == nullptr) return true;
  // The building reads what it wrote from the rest of the record; the
  // stream moves on by what it read.
  const std::span<const uint8_t> rest = in.Rest();
  QIStrStream bytes(rest.data(), static_cast<int32_t>(std::min<size_t>(rest.size(), INT32_MAX)));
  SerializeBinStream stateStream(bytes);
  const bool read = house->LoadHouseState(stateStream) && stateStream.GetError() == LSOK;
  const auto used = static_cast<size_t>(std::min<uint64_t>(bytes.Tell(), rest.size()));
  return in.SeekTo(in.Offset() + used) && read;
}

// Length-framed: a building whose cargos no longer match its record stops
// reading early, and what follows in the record is still found.
bool WorldEconomyEntityStore::WriteBuildingStorage(Entity& building, ValuePackWriter& out) {
  EntityAI* const ai = AsEntityAI(building);
  const size_t at = out.Size();
  out.WriteRawInt32(0);
  if (ai != nullptr) {
    EconomyStorageChildren children;
    ai->SaveStorage(out, children);
  }
  out.PatchInt32(at, static_cast<int32_t>(out.Size() - at - sizeof(int32_t)));
  return true;
}

bool WorldEconomyEntityStore::ReadBuildingStorage(Entity& building, StoredObjectStream& in) {
  int32_t bytes = 0;
  if (!in.ReadInt32(bytes) || bytes < 0 || static_cast<size_t>(bytes) > in.Remaining()) return false;
  const size_t base = in.Offset();
  bool read = true;
  EntityAI* const ai = AsEntityAI(building);
  if (ai != nullptr && bytes > 0) {
    ValuePackReader record(in.Rest().data(), static_cast<size_t>(bytes));
    EconomyStorageChildren children(in, base);
    read = ai->LoadStorage(record, children);
  }
  return in.SeekTo(base + static_cast<size_t>(bytes)) && read;
}

void InstallWorldEconomyEntityStore() {
  static WorldEconomyEntityStore store;
  InstallEconomyEntityStore(&store);
}
