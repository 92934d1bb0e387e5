#include "economy/class_hierarchy.h"

#include <algorithm>

#include "core/value_pack.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/economy_class.h"
#include "economy/storage_category.h"
#include "economy/storage_files.h"
#include "economy/log_with_flags.h"
#include "economy/name_hash.h"
#include "world/missing_step.h"

namespace {

MissingStepNotice totalsNotice("Report the economy's type totals");
MissingStepNotice statisticsNotice("Sync the economy's statistics");

constexpr int32_t kSpawnMask = WRStatItem::kDoesNotSpawn | WRStatItem::kTouched |
                               WRStatItem::kClassExists | WRStatItem::kHasLootGroups;
constexpr int32_t kSpawnable = WRStatItem::kClassExists | WRStatItem::kHasLootGroups;

constexpr int32_t kTypesCategory = 2;

}  // namespace

WRClassHierarchy::WRClassHierarchy() = default;

WRClassHierarchy::~WRClassHierarchy() = default;

void WRClassHierarchy::Tick(float dt) {
  ForEachType([dt](WRStatItem& type) {
    if (type.restockTimer > 0.0f) type.restockTimer -= dt;
  });
}

WRStatItem* WRClassHierarchy::Register(WRClass& economyClass) {
  const auto id = static_cast<int32_t>(EconomyNameHash(economyClass.name));
  if (types_.Find(id) != nullptr) {
    LogWithFlags(3, "!!! DB type not present in WRClassHierarchy: \"%s\"", economyClass.name.c_str());
    return nullptr;
  }
  auto type = std::make_unique<WRStatItem>();
  type->economyClass = &economyClass;
  type->classId = id;
  type->flags = (type->flags & ~(WRStatItem::kClassExists | WRStatItem::kDoesNotSpawn)) |
                ((economyClass.flags & WRClass::kPublic) != 0 ? WRStatItem::kClassExists : 0) |
                ((economyClass.flags & WRClass::kCrafted) != 0 ? WRStatItem::kDoesNotSpawn : 0);
  WRStatItem* const filed = type.get();
  File(std::move(type));
  economyClass.statItem = filed;
  dirty_ = true;
  return filed;
}

void WRClassHierarchy::File(std::unique_ptr<WRStatItem> type) {
  type->category = type->economyClass != nullptr ? type->economyClass->category : -1;
  types_.Insert(type->classId, type.get());
  records_.push_back(std::move(type));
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
  ForEachType([](WRStatItem& type) {
    type.count = type.cargo = type.attachment = type.player = 0;
    type.infected = type.animal = type.vehicle = 0;
  });
}

void WRClassHierarchy::ReportTotals() {
  totalsNotice.Report();
}

WRStatItem* WRClassHierarchy::NextRespawnCandidate() {
  bool anyMarked = false;
  ForEachType([&](WRStatItem& type) { anyMarked = anyMarked || type.candidate; });
  if (!anyMarked) ForEachType([](WRStatItem& type) { type.candidate = true; });
  WRStatItem* chosen = nullptr;
  int64_t best = 0;
  ForEachType([&](WRStatItem& type) {
    const bool qualifies = (type.flags & kSpawnMask) == kSpawnable && type.candidate &&
                           type.nominal > 0 && type.restockTimer <= 0.0f;
    if (!qualifies) {
      type.candidate = false;
      return;
    }
    const int64_t score = (type.flags & WRStatItem::kMissing) != 0
                              ? (static_cast<int64_t>(type.nominal) - type.count) * type.cost
                              : 0;
    if (score > best) {
      best = score;
      chosen = &type;
    }
  });
  if (chosen == nullptr) {
    ForEachType([](WRStatItem& type) { type.candidate = true; });
    return nullptr;
  }
  chosen->flags |= WRStatItem::kTouched;
  return chosen;
}

void WRClassHierarchy::StatisticsSync() {
  statisticsNotice.Report();
}

void WRClassHierarchy::SaveTypesFile() {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return;
  WRStorageCategory& types = *economy->FindStorageCategory(kTypesCategory);
  if (types.root.empty()) economy->UpdateStoragePaths();
  SaveTypes(types, std::max(1, GetCentralEconomySettings().lootHistory));
}

void WRClassHierarchy::WriteTypes(ValuePackWriter& out) {
  out.WriteRawInt32(TypeCount());
  ForEachType([&](const WRStatItem& type) {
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
  });
  dirty_ = false;
}

bool WRClassHierarchy::ReadTypes(ValuePackReader& in,
                                 const std::function<WRClass*(int32_t classId)>& classById) {
  constexpr size_t kTypeBytes = 11 * 4;
  int32_t count;
  if (!in.ReadRawInt32(count) || count < 0 ||
      static_cast<size_t>(count) > in.Remaining() / kTypeBytes) {
    return false;
  }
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
    if (old->economyClass != nullptr && old->economyClass->statItem == old.get()) {
      old->economyClass->statItem = nullptr;
    }
  }
  records_.clear();
  types_.Clear();
  for (std::unique_ptr<WRStatItem>& type : loaded) {
    // A second record of one id would never be found: the first one stays.
    if (types_.Find(type->classId) != nullptr) continue;
    WRClass* const economyClass = classById(type->classId);
    type->economyClass = economyClass;
    // Filing takes the category from the class, -1 without one.
    File(std::move(type));
    if (economyClass != nullptr) economyClass->statItem = records_.back().get();
  }
  return true;
}

bool WRClassHierarchy::SaveTypes(WRStorageCategory& category, int32_t lootHistory) {
  StorageFileOut file(category);
  WriteTypes(file.Content());
  if (!file.Commit(category.currentFilePath)) {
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
  if (OpenNewestStorageCopy(category, lootHistory, false, autoFix, file) != kStorageValid) {
    return false;
  }
  ValuePackReader in = file.Content();
  if (!ReadTypes(in, classById)) {
    LogWithFlags(1, "!!! Types file [%s] refused: its records are cut.", file.Path().c_str());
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
  bool whole = true;
  for (int32_t i = 0; i < count && whole; ++i) {
    const int32_t id = in.ReadInt();
    const int32_t flags = in.ReadInt();
    const int32_t lifetime = in.ReadInt();
    uint8_t length = 0;
    ValuePackReader rest(nullptr, 0);
    if (in.Failed() || !in.ReadBytesTo(1, &length) || !in.SubReader(length, rest)) {
      whole = false;
      break;
    }
    WRStatItem* const type = FindTypeById(id);
    if (type == nullptr) continue;
    ++found;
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
      type->minimum = std::min(std::max(0, minimum), type->nominal);
      type->restock = static_cast<float>(restock);
      type->quantityMinimum = quantityMinimum;
      type->quantityMaximum = quantityMaximum;
      type->cost = cost;
    }
    type->flags |= WRStatItem::kFromBackEnd;
    if ((flags & 0x40) != 0) type->flags |= WRStatItem::kCountsWithoutNominal;
    if ((flags & 0x80) != 0) type->flags |= WRStatItem::kDoesNotSpawn;
    type->lifetime = lifetimeOverride > 0.0f ? lifetimeOverride : static_cast<float>(lifetime);
    type->countFlags = flags;
  }
  backEndNotFound_ = count - found;
  localNotSent_ = TypeCount() - found;
  return whole;
}
