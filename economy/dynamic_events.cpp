/*
 * Keeps the dynamic event types with their children and positions, and builds the spawners that
 * serve them. Types are added by name or read from a packed record; ChainEvents then turns chained
 * name hashes into pointers and gives each type a primary spawner and, if it is chained, a
 * secondary one. Names and hashes must therefore be set before ChainEvents runs. The types own
 * their spawners while DynamicEvents lists them by plain pointer, so a spawner has to leave the
 * list before it is destroyed.
 */
#include "economy/dynamic_events.h"

#include <algorithm>
#include <unordered_map>

#include "core/value_pack.h"
#include "economy/class_hierarchy.h"
#include "economy/economy_world.h"
#include "economy/infected_spawner.h"
#include "economy/log_with_flags.h"
#include "economy/loot_groups.h"
#include "economy/name_hash.h"
#include "world/missing_step.h"

namespace {

// The uniform draw over n elements; the caller has more than one.
size_t DrawIndex(size_t count, const EventUniform& uniform) {
  return LootRandomStart(count, uniform());
}
}  // namespace

float GlobalEventUniform() { return GlobalLootUniform(); }

// Name and hash must change together: FindType compares the text, while FindTypeByNameHash and the
// chaining go by the hash.
void DynamicEventType::SetName(std::string_view text) {
  name = std::string(text);
  nameHash = EconomyNameHash(text);
}

// The pointer reaches into children, so do not keep it across a change of that list.
DynamicEventChild* DynamicEventType::FindChild(uint32_t type) {
  const auto found =
      std::find_if(children.begin(), children.end(),
                   [type](const DynamicEventChild& child) { return child.type == type; });
  return found == children.end() ? nullptr : &*found;
}

// The first child of a class wins and a second is refused, unlike in ReadTypesRecord, where a
// later entry replaces the settings of the present one.
bool DynamicEventType::AddChild(const DynamicEventChild& child) {
  if (FindChild(child.type) != nullptr) return false;
  children.push_back(child);
  return true;
}

bool DynamicEventType::HasChildClass(uint32_t type) const {
  return std::any_of(children.begin(), children.end(),
                     [type](const DynamicEventChild& child) { return child.type == type; });
}

DynamicEventChild* DynamicEventType::PickChild(const EventUniform& uniform) {
  if (children.empty()) return nullptr;
  // A single child is returned without a draw, so uniform is not called and its sequence does not
  // advance.
  if (children.size() == 1) return &children.front();
  return &children[DrawIndex(children.size(), uniform)];
}

DynamicEventPosition* DynamicEventType::PickPosition(const EventUniform& uniform) {
  if (positions.empty()) return nullptr;
  if (positions.size() == 1) return &positions.front();
  return &positions[DrawIndex(positions.size(), uniform)];
}

// The spawner leaves the registry's list first, as the list would otherwise hold a pointer to a
// destroyed object. A type without a registry just drops it.
void DynamicEventType::DeletePrimarySpawner() {
  if (primarySpawner == nullptr) return;
  if (registry != nullptr) registry->RemoveSpawner(*primarySpawner);
  primarySpawner.reset();
}

void DynamicEventType::DeleteSecondarySpawner() {
  if (secondarySpawner == nullptr) return;
  if (registry != nullptr) registry->RemoveSpawner(*secondarySpawner);
  secondarySpawner.reset();
}

// Looks at the secondary spawner only, so an event qualifies through the event it is chained to.
// CleanupQueue uses this to decide whether a ruined object gets its contents filled.
bool DynamicEventType::HasInfectedZoneSpawner() const {
  return secondarySpawner != nullptr && secondarySpawner->Category() == EventCategory::kInfected;
}

DynamicEvents::DynamicEvents(const CentralEconomySettings* settings) : settings_(settings) {}

DynamicEvents::~DynamicEvents() {
  // Types are destroyed one after another, so links between them are cut first. Clearing registry
  // as well keeps a type from calling back into a list that is going away.
  for (const auto& type : types_) type->chainedEvent = nullptr;
  // The spawners leave the list with their types.
  spawners_.clear();
  for (const auto& type : types_) type->registry = nullptr;
}

// The nameless row must stay first, because CategoryOf returns the front row when no prefix
// matches.
const std::array<EventCategoryRow, kEventCategoryCount>& DynamicEvents::Categories() {
  static constexpr std::array<EventCategoryRow, kEventCategoryCount> kRows = {{
      {"", EventCategory::kNone},
      {"Vehicle", EventCategory::kVehicle},
      {"Static", EventCategory::kStatic},
      {"Loot", EventCategory::kLoot},
      {"Infected", EventCategory::kInfected},
      {"Animal", EventCategory::kAnimal},
      {"Ambient", EventCategory::kAmbient},
  }};
  return kRows;
}

const EventCategoryRow& DynamicEvents::CategoryOf(const DynamicEventType& type) {
  const auto& rows = Categories();
  for (const EventCategoryRow& row : rows) {
    // Matches by prefix and case: "InfectedArmy" falls under "Infected", "infectedArmy" under
    // none. The empty name is skipped because every string starts with it.
    if (!row.name.empty() && std::string_view(type.name).starts_with(row.name)) return row;
  }
  return rows.front();
}

// configEvent decides the kind and name of the spawner, owner is the type that will hold it; for a
// primary spawner both are the same. The list gets only a plain pointer, so the caller must keep
// the returned object alive or take it off the list. Null means that the category has no spawner,
// and then nothing was counted or listed.
std::unique_ptr<WRSpawner> DynamicEvents::CreateSpawner(DynamicEventType& configEvent,
                                                        DynamicEventType& owner,
                                                        std::string_view tag) {
  const EventCategoryRow& row = CategoryOf(configEvent);
  std::unique_ptr<WRSpawner> spawner;
  switch (row.category) {
    case EventCategory::kNone:
      LogWithFlags(1, "[DynEvent] %s failed to initialize spawner - unknown type?!",
                   configEvent.name.c_str());
      return nullptr;
    case EventCategory::kVehicle:
    case EventCategory::kStatic:
      spawner = std::make_unique<WRSpawnerVehicle>(row.category, settings_);
      break;
    case EventCategory::kLoot:
      spawner = std::make_unique<WRSpawnerLoot>(settings_);
      break;
    case EventCategory::kInfected:
      spawner = std::make_unique<WRSpawnerZombies>(settings_);
      break;
    case EventCategory::kAnimal:
      spawner = std::make_unique<WRSpawnerAnimals>(settings_);
      break;
    case EventCategory::kAmbient:
      LogWithFlags(1, "[DynEvent] %s failed to initialize spawner!", configEvent.name.c_str());
      return nullptr;
  }
  // Numbers the spawners within their category from 0: two vehicle spawners and then a loot
  // spawner get 0, 1 and 0.
  spawner->categoryIndex = categoryCounters_[static_cast<size_t>(row.category)]++;
  spawner->configEvent = &configEvent;
  spawner->ownerEvent = &owner;
  spawner->SetNames(configEvent.name, row.name, tag);
  AddSpawner(*spawner);
  return spawner;
}

// Resolves the chains, then makes the spawners of types that have none yet. It can be called again
// after types were added, since spawnersMade keeps finished ones from being rebuilt. The answer
// covers only the types handled in this call.
bool DynamicEvents::ChainEvents() {
  constexpr int32_t kChainInfectedArmy = 0x40000000;
  for (const auto& type : types_) {
    if ((type->flags & kChainInfectedArmy) != 0) {
      // The flag replaces whatever chained hash the type had, but only if an event named
      // InfectedArmy exists; otherwise the old hash stays in force.
      if (const DynamicEventType* army = FindType("InfectedArmy")) {
        type->chainedNameHash = army->nameHash;
      }
    }
    // A hash of 0 stands for no chain and is not reported as a missing type.
    if (type->chainedNameHash == 0) continue;
    if (DynamicEventType* const chained = FindTypeByNameHash(type->chainedNameHash)) {
      type->chainedEvent = chained;
    } else {
      LogWithFlags(1, "[DynEvent] %s failed to chain events - missing type?!", type->name.c_str());
    }
  }
  bool allMade = true;
  for (const auto& type : types_) {
    if (type->spawnersMade) continue;
    if (std::unique_ptr<WRSpawner> primary = CreateSpawner(*type, *type, "PRI")) {
      type->DeletePrimarySpawner();
      type->primarySpawner = std::move(primary);
    } else {
      allMade = false;
    }
    if (type->chainedEvent != nullptr) {
      // The settings come from the chained event, but this type owns the spawner, so one event can
      // serve as the chain of several others.
      if (std::unique_ptr<WRSpawner> secondary = CreateSpawner(*type->chainedEvent, *type, "SEC")) {
        type->DeleteSecondarySpawner();
        secondary->secondary = 1;
        type->secondarySpawner = std::move(secondary);
      } else {
        allMade = false;
      }
    }
    // Set even if a spawner could not be made, so a failed type is not tried again and its message
    // is not repeated by the next call.
    type->spawnersMade = true;
  }
  return allMade;
}

void DynamicEvents::AddSpawner(WRSpawner& spawner) {
  if (std::find(spawners_.begin(), spawners_.end(), &spawner) == spawners_.end())
    spawners_.push_back(&spawner);
}

// The last entry fills the gap, so the order is not kept: removing A from A, B, C leaves C, B.
void DynamicEvents::RemoveSpawner(WRSpawner& spawner) {
  const auto found = std::find(spawners_.begin(), spawners_.end(), &spawner);
  if (found == spawners_.end()) return;
  *found = spawners_.back();
  spawners_.pop_back();
}

WRSpawner* DynamicEvents::FindSpawner(uint32_t nameHash) {
  for (WRSpawner* const spawner : spawners_) {
    if (spawner->NameHash() == nameHash) return spawner;
  }
  return nullptr;
}

// Child classes are stored as name hashes, so the entity's type name is hashed to compare. If
// several events share a class, the one added first is returned.
DynamicEventType* DynamicEvents::FindTypeOfEntity(const Entity& entity,
                                                  const IEconomyWorld& world) {
  const std::string_view typeName = world.StatisticsTypeName(entity);
  if (typeName.empty()) return nullptr;
  const uint32_t hash = EconomyNameHash(typeName);
  for (const auto& type : types_) {
    if (type->HasChildClass(hash)) return type.get();
  }
  return nullptr;
}

// Each type lives in its own allocation, so pointers to it, such as chainedEvent, stay valid when
// types_ grows. The index is its place in the list, and the name is still to be set.
DynamicEventType& DynamicEvents::AddType() {
  types_.push_back(std::make_unique<DynamicEventType>());
  types_.back()->index = static_cast<int32_t>(types_.size() - 1);
  types_.back()->registry = this;
  return *types_.back();
}

DynamicEventType& DynamicEvents::FindOrAddType(std::string_view name) {
  if (DynamicEventType* const present = FindType(name)) return *present;
  DynamicEventType& added = AddType();
  added.SetName(name);
  return added;
}

DynamicEventType* DynamicEvents::FindType(std::string_view name) {
  for (const auto& type : types_) {
    if (type->name == name) return type.get();
  }
  return nullptr;
}

DynamicEventType* DynamicEvents::FindTypeByNameHash(uint32_t hash) {
  for (const auto& type : types_) {
    if (type->nameHash == hash) return type.get();
  }
  return nullptr;
}

int32_t DynamicEvents::CountChildren() const {
  size_t total = 0;
  for (const auto& type : types_) total += type->children.size();
  return static_cast<int32_t>(total);
}

int32_t DynamicEvents::CountPositions() const {
  size_t total = 0;
  for (const auto& type : types_) total += type->positions.size();
  return static_cast<int32_t>(total);
}

// Merges the record into the types present: a known event gets new values and keeps children the
// record does not mention. On failure it returns false at once, and what was read before that
// stays in place.
bool DynamicEvents::ReadTypesRecord(ValuePackReader& reader) {
  // An event takes 16 bytes at least (name, ten values, child count), a
  // child 6.
  constexpr size_t kEventBytes = 16;
  constexpr size_t kChildBytes = 6;
  int32_t count = 0;
  // Checks the count against the bytes left before anything is created: with 160 bytes left at
  // most 10 events are accepted, so a damaged count cannot cause a huge loop.
  if (!reader.ReadRawInt32(count) || count < 0 ||
      static_cast<size_t>(count) > reader.Remaining() / kEventBytes) {
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    const std::string name = reader.ReadString();
    if (reader.Failed()) return false;
    DynamicEventType& type = FindOrAddType(name);
    type.waves = std::max(0, reader.ReadInt());
    type.nominal = std::max(0, reader.ReadInt());
    type.minimum = std::max(0, reader.ReadInt());
    // The maximum is raised to the minimum where needed: 5 and 3 become 5 and 5. Negative counts
    // become 0.
    type.maximum = std::max(type.minimum, reader.ReadInt());
    type.lifetime = static_cast<float>(reader.ReadInt());
    type.restock = static_cast<float>(reader.ReadInt());
    type.safeRadius = static_cast<float>(reader.ReadInt());
    type.distanceRadius = static_cast<float>(reader.ReadInt());
    type.cleanupRadius = static_cast<float>(reader.ReadInt());
    type.flags = reader.ReadInt();
    int32_t children = 0;
    if (reader.Failed() || !reader.ReadRawInt32(children) || children < 0 ||
        static_cast<size_t>(children) > reader.Remaining() / kChildBytes) {
      return false;
    }
    // By class, so that a long record stays linear.
    std::unordered_map<uint32_t, size_t> childAt;
    bool cut = false;
    for (size_t at = 0; at < type.children.size(); ++at)
      childAt.emplace(type.children[at].type, at);
    for (int32_t c = 0; c < children; ++c) {
      DynamicEventChild child;
      child.type = static_cast<uint32_t>(reader.ReadInt());
      child.minimum = std::max(0, reader.ReadInt());
      child.maximum = std::max(child.minimum, reader.ReadInt());
      child.lootMinimum = std::max(0, reader.ReadInt());
      child.lootMaximum = std::max(child.lootMinimum, reader.ReadInt());
      child.flags = reader.ReadInt();
      if (reader.Failed()) return false;
      const auto present = childAt.find(child.type);
      if (present == childAt.end()) {
        // Only new classes are dropped at the limit; known ones are still updated. The loop reads
        // on to the end, because the next event starts right after the last child.
        if (type.children.size() >= kMaxEventChildren) {
          if (!cut) {
            LogWithFlags(1, "[DynEvent] %s: more than %zu children, the rest are dropped",
                         type.name.c_str(), kMaxEventChildren);
            cut = true;
          }
          continue;
        }
        childAt.emplace(child.type, type.children.size());
        type.children.push_back(child);
      } else {
        const auto at = present;
        // The count of a known child is carried over, since the record brings settings only and
        // would reset it.
        child.count = type.children[at->second].count;
        type.children[at->second] = child;
      }
    }
  }
  return true;
}

// Copies the event's lifetime to the record of each child class and changes only the named flag
// bits. If a class belongs to several events, the last one in the list sets the lifetime.
void DynamicEvents::MarkEventClasses(WRClassHierarchy& types) {
  for (const auto& type : types_) {
    for (const DynamicEventChild& child : type->children) {
      WRStatItem* const record = types.FindTypeById(static_cast<int32_t>(child.type));
      if (record == nullptr) continue;
      record->flags = (record->flags | WRStatItem::kTracked) & ~(WRStatItem::kClassExists | 0x8);
      record->lifetime = type->lifetime;
    }
  }
}



// The pointers are borrowed from spawners_ and end with the types that own them, so fetch the list
// anew after spawners change.
std::vector<WRSpawnerLoot*> DynamicEvents::LootSpawners() const {
  std::vector<WRSpawnerLoot*> loot;
  for (WRSpawner* spawner : spawners_) {
    if (auto* const lootSpawner = dynamic_cast<WRSpawnerLoot*>(spawner)) loot.push_back(lootSpawner);
  }
  return loot;
}
