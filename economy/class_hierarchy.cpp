/*
 * Keeps one record per economy class, found by its class id, and runs the cycle that decides what
 * is restocked. A counting pass needs ResetCounts first; CountObject then adds the objects found,
 * and ReportTotals turns the counts into missing marks and keeps the totals for the statistics.
 * NextRespawnCandidate picks among the marked types whose restock timer Tick has run down. Records
 * come from the two register methods or from a types file, which replaces them all, and the back
 * end's settings are laid over those present. records_ owns the records; the map, the ordered list
 * and the classes hold plain pointers.
 */
#include "economy/class_hierarchy.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <unordered_set>
#include <utility>

#include "core/diagnostics.h"
#include "core/value_pack.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/dynamic_events.h"
#include "economy/economy_class.h"
#include "economy/economy_hive.h"
#include "economy/economy_tracker.h"
#include "economy/economy_world.h"
#include "economy/log_with_flags.h"
#include "economy/loot_manager.h"
#include "economy/name_hash.h"
#include "economy/storage_category.h"
#include "economy/storage_files.h"
#include "platform/path_resolver.h"

namespace {

// Of these four bits a type that may be chosen has exactly kClassExists and kHasLootGroups set:
// masked with 0x87 its flags must give 0x84. Bits outside the mask, such as kMissing, play no part
// in this test.
constexpr int32_t kSpawnMask = WRStatItem::kDoesNotSpawn | WRStatItem::kTouched |
                               WRStatItem::kClassExists | WRStatItem::kHasLootGroups;
constexpr int32_t kSpawnable = WRStatItem::kClassExists | WRStatItem::kHasLootGroups;

constexpr int32_t kTypesCategory = 2;

// The debug log flag that exports the types and sends every type's count,
// and the custom setup flag that reads the types from the back end.
constexpr int32_t kTypesStatisticsFlag = 0x40;
constexpr int32_t kReadTypesSetupFlag = 0x4;

// A record without a class falls under kind 0.
int32_t KindOf(const WRStatItem& type) {
  return type.economyClass != nullptr ? type.economyClass->storageCategory : 0;
}

const char* NameOf(const WRStatItem& type) {
  return type.economyClass != nullptr ? type.economyClass->name.c_str() : "";
}

// The code handed to the contents of an object found at a place.
int32_t ContentsCode(int32_t placeCode) {
  // Nested objects stay with their outermost holder: something at place 5, in a player's cargo,
  // gives 7 here, and CargoCode turns that back into 5 for its own contents.
  if (placeCode >= 4 && placeCode <= 6) return WRClassHierarchy::kPlayerContents;
  if (placeCode >= 8 && placeCode <= 11) return WRClassHierarchy::kInfectedContents;
  if (placeCode >= 12 && placeCode <= 15) return WRClassHierarchy::kAnimalContents;
  if (placeCode >= 16 && placeCode <= 19) return WRClassHierarchy::kVehicleContents;
  return WRClassHierarchy::kMapContents;
}

// The places of the objects in cargo and attached below a contents code.
int32_t CargoCode(int32_t contentsCode) {
  // A contents code lies two above its cargo place, so 11 gives 9 for cargo and 10 for attached
  // objects. Map contents, 20, breaks that pattern and leads to 2 and 3.
  return contentsCode == WRClassHierarchy::kMapContents ? WRClassHierarchy::kInMapCargo
                                                        : contentsCode - 2;
}

// Collects one level of contents with their places.
class ContentsCollector final : public EconomyContentVisitor {
 public:
  ContentsCollector(std::vector<std::pair<Entity*, int32_t>>& pending, int32_t contentsCode)
      : pending_(pending), cargo_(CargoCode(contentsCode)) {}
  void Visit(Entity& content, bool attached) override {
    pending_.emplace_back(&content, attached ? cargo_ + 1 : cargo_);
  }

 private:
  std::vector<std::pair<Entity*, int32_t>>& pending_;
  int32_t cargo_;
};

void AppendLine(std::string& out, const char* format, ...) VORN_PRINTF(2, 3);
void AppendLine(std::string& out, const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (length < 0) return;
  // vsnprintf returns the length the whole line would need, not what it wrote. A line of 1500
  // characters is therefore added as the 1023 that fit, and still gets its line end.
  out.append(line, std::min(static_cast<size_t>(length), sizeof line - 1));
  out += "\r\n";
}

}  // namespace

WRClassHierarchy::WRClassHierarchy() = default;

WRClassHierarchy::~WRClassHierarchy() = default;

void WRClassHierarchy::Tick(float dt) {
  ForEachType([dt](WRStatItem& type) {
    // The timer may end a little below 0 and then rests there: 0.5 with a dt of 1 becomes -0.5.
    // The restock choice accepts 0 or less, so no clamping is needed.
    if (type.restockTimer > 0.0f) type.restockTimer -= dt;
  });
}

WRStatItem* WRClassHierarchy::Register(WRClass& economyClass) {
  const auto id = static_cast<int32_t>(EconomyNameHash(economyClass.name));
  if (types_.Find(id) != nullptr) {
    ErrF("%s(%d) : Assertion failed '%s', '%s'", "WorldRes\\WorldStatistic", 236, "false",
         "DB type not present in WRClassHierarchy");
    return nullptr;
  }
  auto type = std::make_unique<WRStatItem>();
  type->economyClass = &economyClass;
  type->classId = id;
  // Both bits are cleared before the class decides them, since a new record starts with
  // kClassExists set. A public and crafted class ends at 0xD: the default 0x8 with 0x4 and 0x1.
  // kHasLootGroups is left to SyncWithClasses.
  type->flags = (type->flags & ~(WRStatItem::kClassExists | WRStatItem::kDoesNotSpawn)) |
                ((economyClass.flags & WRClass::kPublic) != 0 ? WRStatItem::kClassExists : 0) |
                ((economyClass.flags & WRClass::kCrafted) != 0 ? WRStatItem::kDoesNotSpawn : 0);
  // Taken before the move, because File takes over the ownership and leaves type null.
  WRStatItem* const filed = type.get();
  File(std::move(type));
  economyClass.statItem = filed;
  dirty_ = true;
  return filed;
}

// The id must not be in the map yet; all three callers check that first. Each record is its own
// allocation, so the pointers given to the map and the classes stay valid while records_ grows.
// The category set here replaces whatever the record held before.
void WRClassHierarchy::File(std::unique_ptr<WRStatItem> type) {
  type->category = type->economyClass != nullptr ? type->economyClass->category : -1;
  types_.Insert(type->classId, type.get());
  orderedStale_ = true;
  records_.push_back(std::move(type));
}

WRStatItem* WRClassHierarchy::RegisterClass(std::string_view className) {
  const auto id = static_cast<int32_t>(EconomyNameHash(className));
  if (WRStatItem* const present = types_.Find(id)) return present;
  CentralEconomy* const economy = CentralEconomy::Get();
  WRClass* const economyClass =
      economy != nullptr ? economy->FindClassByHash(static_cast<uint32_t>(id)) : nullptr;
  if (economyClass == nullptr) {
    const std::string name(className);
    LstF("!!! Failed to register class within Central Economy: \"%s\", not inhterited properly?",
         name.c_str());
    return nullptr;
  }
  // Unlike in Register, the record keeps its default flags, so kClassExists is set without a look
  // at the class's public and crafted bits.
  auto type = std::make_unique<WRStatItem>();
  type->economyClass = economyClass;
  type->classId = id;
  WRStatItem* const filed = type.get();
  File(std::move(type));
  economyClass->statItem = filed;
  dirty_ = true;
  return filed;
}

WRStatItem* WRClassHierarchy::FindType(std::string_view typeName) {
  return FindTypeById(static_cast<int32_t>(EconomyNameHash(typeName)));
}

WRStatItem* WRClassHierarchy::FindTypeById(int32_t classId) const {
  return types_.Find(classId);
}

int32_t WRClassHierarchy::ClassIdOf(std::string_view name) const {
  const auto id = static_cast<int32_t>(EconomyNameHash(name));
  return types_.Find(id) != nullptr ? id : 0;
}

void WRClassHierarchy::ResetCounts() {
  // The previous totals are left alone, since the statistics report them while the new pass is
  // still counting.
  for (KindTotal& total : totals_) total.current = 0;
  ForEachType([](WRStatItem& type) {
    type.count = type.cargo = type.attachment = type.player = 0;
    type.infected = type.animal = type.vehicle = 0;
  });
}

bool WRClassHierarchy::CountObject(Entity& entity, int32_t placeCode, float time) {
  IEconomyWorld& world = TheEconomyWorld();
  CentralEconomy* const economy = CentralEconomy::Get();
  // Contents are walked from a list, not by recursion: containers nest.
  std::vector<std::pair<Entity*, int32_t>> pending{{&entity, placeCode}};
  bool first = true;
  bool counted = false;
  while (!pending.empty()) {
    // Copied rather than bound by reference: the element is removed on the next line, and the
    // collector may later move the whole list by appending to it.
    const auto [at, code] = pending.back();
    pending.pop_back();
    const std::string_view typeName = world.StatisticsTypeName(*at);
    WRStatItem* const type = typeName.empty() ? nullptr : FindType(typeName);
    // The result speaks for the object passed in alone; contents without a record don't change it.
    if (first) counted = type != nullptr;
    first = false;
    // An object without a record also hides what it holds, because its contents are never put on
    // the list.
    if (type == nullptr) continue;
    ++countedInCycle_;
    const int32_t kind = KindOf(*type);
    // The kind comes from the class and indexes a fixed array, so a value outside 0 to 12 is left
    // out of the totals. The place doesn't matter here: an object in cargo raises its kind as much
    // as one on the map.
    if (kind >= 0 && kind < kKindCount) ++totals_[static_cast<size_t>(kind)].current;
    if (code == kOnMap) {
      // count is the figure held against minimum and nominal, and the type's count flags say which
      // places feed it: 0x1 the map, 0x2 cargo on the map, 0x4 players. The fields for single
      // places rise whatever those flags are.
      if ((type->countFlags & 0x1) != 0) ++type->count;
    } else if (code == kInMapCargo) {
      ++type->cargo;
      if ((type->countFlags & 0x2) != 0) ++type->count;
    } else if (code == kAttachedOnMap) {
      // Attached objects, like those on infected, animals and vehicles below, never enter count,
      // so they don't hold back a restock.
      ++type->attachment;
    } else if (code >= 4 && code <= 6) {
      ++type->player;
      if ((type->countFlags & 0x4) != 0) ++type->count;
    } else if (code >= 8 && code <= 11) {
      ++type->infected;
    } else if (code >= 12 && code <= 15) {
      ++type->animal;
    } else if (code >= 16 && code <= 19) {
      ++type->vehicle;
    }
    const bool tracked = (type->flags & WRStatItem::kTracked) != 0;
    // Tracked objects and players' characters are not opened here but handed to the tracker, and
    // without an economy they end at their own count. FileContents starts from the contents, so it
    // can count what such an object holds.
    if (!tracked && kind != kPlayerKind) {
      ContentsCollector collector(pending, ContentsCode(code));
      world.VisitContents(*at, collector);
    } else if (economy != nullptr) {
      economy->Tracker().TallyObject(*at, time);
      if (tracked) economy->Events().CountObject(*at);
    }
  }
  return counted;
}

void WRClassHierarchy::FileContents(Entity& entity, int32_t contentsCode, float time) {
  std::vector<std::pair<Entity*, int32_t>> pending;
  ContentsCollector collector(pending, contentsCode);
  TheEconomyWorld().VisitContents(entity, collector);
  // The entity itself is not counted, only what was collected from it. With kPlayerContents, cargo
  // is counted at place 5 and attached objects at 6, and CountObject follows each of them further
  // down.
  for (const auto& [content, code] : pending) CountObject(*content, code, time);
}

void WRClassHierarchy::ReportTotals() {
  ForEachType([](WRStatItem& type) {
    // The mark set by NextRespawnCandidate lasts until here, so a chosen type isn't chosen again
    // before a pass has counted anew.
    type.flags &= ~WRStatItem::kTouched;
    // The mark goes on below minimum but comes off only at nominal, which stops a type from
    // flipping around one limit. With minimum 5 and nominal 10, a count of 4 sets it, 7 keeps it
    // and 10 clears it; a later fall to 7 doesn't set it again.
    const bool missing = type.count < type.minimum ||
                         ((type.flags & WRStatItem::kMissing) != 0 && type.count < type.nominal);
    type.flags = missing ? type.flags | WRStatItem::kMissing : type.flags & ~WRStatItem::kMissing;
  });
  if (reportOnce_) {
    const EconomyBackendSetup& backend = GetCentralEconomySettings().backend;
    LstF("[&] Overall content stats");
    for (int32_t i = 0; i < kKindCount; ++i) {
      LstF("%d %s [%d]", i, backend.kinds[static_cast<size_t>(i)].name.c_str(),
           totals_[static_cast<size_t>(i)].current);
    }
    CentralEconomy* const economy = CentralEconomy::Get();
    const WRLoot* const loot = economy != nullptr ? &economy->Loot() : nullptr;
    LstF("Groups in map:%d", loot != nullptr ? loot->GroupCount() : 0);
    LstF("  slots:%d", loot != nullptr ? loot->SlotCount() : 0);
    LstF("  occupied:%d", loot != nullptr ? loot->OccupiedCount() : 0);
    reportOnce_ = false;
  }
  // Hands the finished pass to the statistics, which read the kinds from previous alone and so
  // never see them half counted.
  for (KindTotal& total : totals_) total.previous = total.current;
}

// Belongs after the records are loaded: ReadTypes makes new ones, whose default flags lack
// kHasLootGroups, and the restock choice passes over types without it.
void WRClassHierarchy::SyncWithClasses(const WRLoot& loot) {
  ForEachType([&](WRStatItem& type) {
    type.flags &= ~WRStatItem::kClassExists;
    type.tags.clear();
    const WRClass* const economyClass = type.economyClass;
    // A record without a class leaves here with no tags and without kClassExists, which also bars
    // it from the restock choice.
    if (economyClass == nullptr) return;
    if (economyClass->category >= 0 && loot.CountGroupsWithCategory(economyClass->category)) {
      type.flags |= WRStatItem::kHasLootGroups;
    }
    type.tags = economyClass->tags;
    type.flags |= WRStatItem::kClassExists;
  });
}

void WRClassHierarchy::WriteStatistics(ValuePackWriter& out) const {
  const auto previous = [this](int32_t kind) { return PreviousTotal(kind); };
  // The values carry no keys, so the receiver can tell them apart by position only: kinds 2 and 1,
  // players, items, then kinds 5, 6, 4 and 3.
  out.WriteInt(previous(2));
  out.WriteInt(previous(1));
  out.WriteInt(playersCounted_);
  out.WriteInt(itemsCounted_);
  out.WriteInt(previous(5));
  out.WriteInt(previous(6));
  out.WriteInt(previous(4));
  out.WriteInt(previous(3));
  if ((GetCentralEconomySettings().backend.debugLogFlags & kTypesStatisticsFlag) == 0) return;
  // The count comes first because pairs of class id and map count follow, one for each type.
  out.WriteInt(TypeCount());
  ForEachType([&](const WRStatItem& type) {
    out.WriteInt(type.classId);
    out.WriteInt(type.count);
  });
}

void WRClassHierarchy::RequestStatisticsSync() {
  const EconomyBackendSetup& backend = GetCentralEconomySettings().backend;
  if ((backend.debugLogFlags & kTypesStatisticsFlag) != 0) TheEconomyHive().ExportTypes();
  if ((backend.customSetupFlags & kReadTypesSetupFlag) != 0) TheEconomyHive().ReadTypes();
  syncRequested_ = true;
}

// Adds cargo and player objects only where count doesn't hold them yet. Take 2 objects on the map
// and 3 in cargo: with count flags 7 count is already 5 and cargo is left out, with flags 5 count
// is 2 and cargo is added, and both give 5.
int32_t WRClassHierarchy::Total(const WRStatItem& type) {
  int32_t total = type.count + type.attachment + type.vehicle + type.animal + type.infected;
  if ((type.countFlags & 0x2) == 0) total += type.cargo;
  if ((type.countFlags & 0x4) == 0) total += type.player;
  return total;
}

void WRClassHierarchy::WriteRestockLines(std::string& out) const {
  ForEachType([&](const WRStatItem& type) {
    // The fields follow the order of kRestockHeader. The two times lose their fraction, so a timer
    // of 12.9 is written as 12.
    AppendLine(out, "%s,%d,%d,%d,%d,%d", NameOf(type), type.nominal, type.count, Total(type),
               static_cast<int>(type.restockTimer), static_cast<int>(type.restock));
  });
}

void WRClassHierarchy::WritePositionLines(
    std::string& out,
    const std::function<EconomyTypePositions(const WRStatItem&)>& positions) const {
  ForEachType([&](const WRStatItem& type) {
    const EconomyTypePositions p = positions(type);
    AppendLine(out, "%s,%d,%d,%d,%d,%d,%d,%d,%d", NameOf(type), type.nominal, type.count, p[0],
               p[1], p[2], p[3], p[4], p[5]);
  });
}

void WRClassHierarchy::WritePlaceLines(std::string& out, bool missingOnly,
                                       bool separateData) const {
  // The spawn rule of the data mode: class present and spawning, and in
  // area flag mode loot groups for its category.
  const int32_t mask = separateData ? WRStatItem::kDoesNotSpawn | WRStatItem::kClassExists
                                    : WRStatItem::kDoesNotSpawn | WRStatItem::kClassExists |
                                          WRStatItem::kHasLootGroups;
  // kTouched is left out here, unlike in kSpawnMask, so a type that was just chosen for a restock
  // still shows as missing.
  const int32_t wanted = separateData ? WRStatItem::kClassExists
                                      : WRStatItem::kClassExists | WRStatItem::kHasLootGroups;
  ForEachType([&](const WRStatItem& type) {
    // Compares the count itself instead of reading kMissing: with minimum 5 and nominal 10, a type
    // at 7 is listed even while it isn't marked.
    if (missingOnly &&
        !(type.count < type.nominal && type.nominal > 0 && (type.flags & mask) == wanted)) {
      return;
    }
    AppendLine(out, "%s,%d,%d,%d,%d,%d,%d,%d,%d,%d", NameOf(type), type.nominal, Total(type),
               type.count, type.cargo, type.attachment, type.player, type.infected, type.animal,
               type.vehicle);
  });
}

const std::vector<WRStatItem*>& WRClassHierarchy::Ordered() const {
  // Whatever changes the map must set orderedStale_, or walks would miss new types or follow
  // pointers to freed records. The list is rebuilt inside a const method, so even a call that only
  // reads may write to it.
  if (orderedStale_) {
    ordered_.clear();
    ordered_.reserve(types_.Used());
    types_.ForEach([this](int32_t, WRStatItem* type) { ordered_.push_back(type); });
    orderedStale_ = false;
  }
  return ordered_;
}

// Works in rounds kept in the candidate marks. A type that fails the test drops out until the
// round ends, and the round ends when nothing scores. With two missing types scoring 600 and 300,
// the first call returns the 600 one and marks it touched, the second call drops it and returns
// the other, and the third returns null and makes every type a candidate again.
WRStatItem* WRClassHierarchy::NextRespawnCandidate() {
  const std::vector<WRStatItem*>& types = Ordered();
  if (std::none_of(types.begin(), types.end(),
                   [](const WRStatItem* type) { return type->candidate; })) {
    for (WRStatItem* type : types) type->candidate = true;
  }
  WRStatItem* chosen = nullptr;
  int64_t best = 0;
  // The records lie wherever they were allocated, in another order than the
  // map's: the next ones are fetched while this one is weighed.
  constexpr size_t kPrefetchAhead = 8;
  for (size_t i = 0; i < types.size(); ++i) {
    if (i + kPrefetchAhead < types.size()) __builtin_prefetch(types[i + kPrefetchAhead], 1);
    WRStatItem& type = *types[i];
    const bool qualifies = (type.flags & kSpawnMask) == kSpawnable && type.candidate &&
                           type.nominal > 0 && type.restockTimer <= 0.0f;
    if (!qualifies) {
      type.candidate = false;
      continue;
    }
    // Widened to 64 bits before multiplying: 50000 missing objects at a cost of 100000 give
    // 5000000000, more than an int32 holds.
    const int64_t score = (type.flags & WRStatItem::kMissing) != 0
                              ? (static_cast<int64_t>(type.nominal) - type.count) * type.cost
                              : 0;
    // A score has to beat 0, so a type that isn't marked missing, or has a cost of 0, keeps its
    // candidate mark but is never returned.
    if (score > best) {
      best = score;
      chosen = &type;
    }
  }
  if (chosen == nullptr) {
    for (WRStatItem* type : types) type->candidate = true;
    return nullptr;
  }
  chosen->flags |= WRStatItem::kTouched;
  return chosen;
}

bool WRClassHierarchy::SaveTypesFile() {
  CentralEconomy* const economy = CentralEconomy::Get();
  // Having no economy means there is nothing to save, which doesn't count as a failure.
  if (economy == nullptr) return true;
  WRStorageCategory& types = *economy->FindStorageCategory(kTypesCategory);
  if (types.root.empty()) economy->UpdateStoragePaths();
  // At least one copy is kept, even when the setting is 0 or negative.
  return SaveTypes(types, std::max(1, GetCentralEconomySettings().lootHistory),
                   economy->SaveWriter());
}

bool WRClassHierarchy::LoadTypesFile(bool autoFix) {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return false;
  const WRStorageCategory& types = *economy->FindStorageCategory(kTypesCategory);
  if (types.root.empty()) economy->UpdateStoragePaths();
  return LoadTypes(types, std::max(1, GetCentralEconomySettings().lootHistory), autoFix,
                   [economy](int32_t classId) { return economy->FindClassByHash(static_cast<uint32_t>(classId)); });
}

namespace class_hierarchy {

// Both the types file and the import of new types use this layout. ReadTypes must read the same
// eleven values in the same order, and its kTypeBytes must follow any change. Nominal is not among
// them, so a record read back starts with 0 and can't be chosen until something sets it.
void WriteTypeRecord(ValuePackWriter& out, const WRStatItem& type) {
  out.WriteRawInt32(type.classId);
  out.WriteRawInt32(type.count);
  out.WriteRawInt32(type.minimum);
  out.WriteRawInt32(type.maximum);
  out.WriteRawInt32(type.cost);
  out.WriteRawInt32(type.storedFirst);
  out.WriteRawInt32(type.storedSecond);
  out.WriteRawInt32(type.category);
  out.WriteRawFloat(type.lifetime);
  out.WriteRawFloat(type.restock);
  out.WriteRawFloat(type.restockTimer);
}

}  // namespace class_hierarchy

void WRClassHierarchy::WriteTypes(ValuePackWriter& out) {
  out.WriteRawInt32(TypeCount());
  ForEachType([&](const WRStatItem& type) { class_hierarchy::WriteTypeRecord(out, type); });
  // Cleared once the content is built, before it has reached the disk; SaveTypes sets it again
  // when the commit fails.
  dirty_ = false;
}

void WRClassHierarchy::WriteNewTypes(ValuePackWriter& out) const {
  std::vector<const WRStatItem*> types;
  // Ids are looked up again because ReadTypes may have replaced the records since they were noted.
  // Those no longer found are dropped before the count is written, so the count matches the
  // records that follow.
  for (const int32_t id : newTypeIds_) {
    if (const WRStatItem* type = FindTypeById(id)) types.push_back(type);
  }
  out.WriteRawInt32(static_cast<int32_t>(types.size()));
  for (const WRStatItem* type : types) {
    out.WriteString(type->economyClass != nullptr ? type->economyClass->name : std::string());
    class_hierarchy::WriteTypeRecord(out, *type);
  }
}

bool WRClassHierarchy::ReadTypes(ValuePackReader& in,
                                 const std::function<WRClass*(int32_t classId)>& classById) {
  constexpr size_t kTypeBytes = 11 * 4;
  int32_t count;
  // Checked before any memory is reserved, so a damaged count can't ask for a huge list. With 440
  // bytes left, 440 / 44 allows 10 records, and a count of 11 is refused. Dividing also avoids the
  // overflow a multiplication could run into.
  if (!in.ReadRawInt32(count) || count < 0 ||
      static_cast<size_t>(count) > in.Remaining() / kTypeBytes) {
    return false;
  }
  // The content is read into a list of its own first, so a failure halfway returns with the
  // present records untouched.
  std::vector<std::unique_ptr<WRStatItem>> loaded;
  loaded.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    auto type = std::make_unique<WRStatItem>();
    if (!in.ReadRawInt32(type->classId) || !in.ReadRawInt32(type->count) ||
        !in.ReadRawInt32(type->minimum) || !in.ReadRawInt32(type->maximum) ||
        !in.ReadRawInt32(type->cost) || !in.ReadRawInt32(type->storedFirst) ||
        !in.ReadRawInt32(type->storedSecond) || !in.ReadRawInt32(type->category) ||
        !in.ReadRawFloat(type->lifetime) || !in.ReadRawFloat(type->restock) ||
        !in.ReadRawFloat(type->restockTimer)) {
      return false;
    }
    loaded.push_back(std::move(type));
  }
  // The classes must not point at the records about to go.
  for (const std::unique_ptr<WRStatItem>& old : records_) {
    // Only a link to this very record is cut, since the class may already point at another one.
    if (old->economyClass != nullptr && old->economyClass->statItem == old.get()) {
      old->economyClass->statItem = nullptr;
    }
  }
  // Ends the life of every earlier record: WRStatItem pointers that callers kept are invalid from
  // here on. ordered_ still holds such pointers, which is why it is marked stale before anything
  // walks it.
  records_.clear();
  types_.Clear();
  orderedStale_ = true;
  for (std::unique_ptr<WRStatItem>& type : loaded) {
    // A second record of one id would never be found: the first one stays.
    if (types_.Find(type->classId) != nullptr) continue;
    WRClass* const economyClass = classById(type->classId);
    type->economyClass = economyClass;
    // Filing takes the category from the class, -1 without one.
    File(std::move(type));
    // type is empty after the move, so the record is reached as the last one in records_, where
    // File has just put it.
    if (economyClass != nullptr) economyClass->statItem = records_.back().get();
  }
  return true;
}

bool WRClassHierarchy::SaveTypes(WRStorageCategory& category, int32_t lootHistory,
                                 StorageFileWriter* writer) {
  StorageFileOut file(category);
  WriteTypes(file.Content());
  // The category moves on to its next copy only after a successful commit. A failed save leaves it
  // where it was, and the dirty flag, cleared by WriteTypes, is set again so the types still count
  // as unsaved.
  if (!file.Commit(category.currentFilePath, writer)) {
    dirty_ = true;
    return false;
  }
  category.Advance(lootHistory);
  return true;
}

bool WRClassHierarchy::LoadTypes(const WRStorageCategory& category, int32_t lootHistory,
                                 bool autoFix,
                                 const std::function<WRClass*(int32_t classId)>& classById) {
  StorageFileIn file;
  // Any result other than a valid copy returns before ReadTypes, so the present records stay.
  if (OpenNewestStorageCopy(category, lootHistory, false, autoFix, file) != kStorageValid) {
    return false;
  }
  ValuePackReader in = file.Content();
  if (!ReadTypes(in, classById)) {
    LogWithFlags(1, "!!! Types file [%s] refused: its records are cut.", platform::DisplayPath(file.Path()).c_str());
    return false;
  }
  return true;
}

bool WRClassHierarchy::LoadBackEndTypes(const uint8_t* data, size_t size) {
  ValuePackReader in(data, size);
  int32_t count;
  // Every record takes four bytes at least.
  if (!in.ReadRawInt32(count) || count < 0 || static_cast<size_t>(count) > in.Remaining() / 4) {
    return false;
  }
  int32_t found = 0;
  std::unordered_set<int32_t> named;
  bool whole = true;
  for (int32_t i = 0; i < count && whole; ++i) {
    const int32_t id = in.ReadInt();
    const int32_t flags = in.ReadInt();
    const int32_t lifetime = in.ReadInt();
    uint8_t length = 0;
    ValuePackReader rest(nullptr, 0);
    // The rest of the record is split off by its length before the type is looked up. An unknown
    // type can then be passed over, and values beyond those read here don't shift the next record.
    if (in.Failed() || !in.ReadBytesTo(1, &length) || !in.SubReader(length, rest)) {
      whole = false;
      break;
    }
    WRStatItem* const type = FindTypeById(id);
    if (type == nullptr) continue;
    ++found;
    named.insert(id);
    // With bit 0x80 the record brings none of these seven values: the type keeps its own and is
    // marked as not spawning further down.
    if ((flags & 0x80) == 0) {
      const int32_t nominal = rest.ReadInt();
      const int32_t restock = rest.ReadInt();
      const int32_t minimum = rest.ReadInt();
      const int32_t maximum = rest.ReadInt();
      const int32_t quantityMinimum = rest.ReadInt();
      const int32_t quantityMaximum = rest.ReadInt();
      const int32_t cost = rest.ReadInt();
      type->nominal = std::max(0, nominal);
      type->maximum = std::max(0, maximum);
      // Needs the nominal set above. A minimum of 5 with a nominal of 3 becomes 3; left at 5, a
      // count of 4 would be marked missing in ReportTotals although it is above nominal, and its
      // score would be negative.
      type->minimum = std::min(std::max(0, minimum), type->nominal);
      type->restock = static_cast<float>(restock);
      type->quantityMinimum = quantityMinimum;
      type->quantityMaximum = quantityMaximum;
      type->cost = cost;
    }
    type->flags |= WRStatItem::kFromBackEnd;
    if ((flags & 0x40) != 0) type->flags |= WRStatItem::kCountsWithoutNominal;
    if ((flags & 0x80) != 0) type->flags |= WRStatItem::kDoesNotSpawn;
    // Stands outside the block above, so types that don't spawn get their lifetime as well.
    type->lifetime = lifetimeOverride > 0.0f ? lifetimeOverride : static_cast<float>(lifetime);
    // The whole flag word is kept, but CountObject and Total test only bits 0x1, 0x2 and 0x4 of
    // it.
    type->countFlags = flags;
  }
  // Records that a cut left unread count as not found too: 10 announced and 6 applied give 4.
  backEndNotFound_ = count - found;
  localNotSent_ = TypeCount() - found;
  newTypeIds_.clear();
  if (whole) {
    ForEachType([&](const WRStatItem& type) {
      if (!named.contains(type.classId)) newTypeIds_.push_back(type.classId);
    });
  }
  return whole;
}
