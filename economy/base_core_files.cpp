// The economy's base and core files.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "economy/central_economy.h"
#include "economy/base_core_files.h"
#include "economy/central_economy_settings.h"
#include "economy/economy_class.h"
#include "economy/economy_world.h"
#include "economy/log_with_flags.h"
#include "economy/name_table.h"
#include "economy/storage_category.h"
#include "economy/storage_files.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"

namespace {

constexpr int32_t kBaseCategory = 0;
constexpr int32_t kCoreCategory = 1;
// The fewest bytes a stored class record takes: its fixed fields, the name
// flag, the parent index and five empty counts.
constexpr size_t kSmallestClassRecord = 6 * 4 + 7 * 4 + 1 + 4 + 6 * 4;

// At least 1, since LoadBaseFile divides by it to wrap the steps.
int32_t BaseCoreLootHistory() {
  const int32_t history = GetCentralEconomySettings().lootHistory;
  return history > 0 ? history : 1;
}

// The copy folder a rotated category wrote last, by its files' times: what
// the base file would have told. -1 when no copy of it is there.
int32_t NewestCopyByTime(const WRStorageCategory& category, int32_t history) {
  int32_t newest = -1;
  int64_t newestTime = 0;
  for (int32_t step = 0; step < history; ++step) {
    // A category split into cells has no whole file: its first cell stands
    // for it.
    for (const int32_t cell : {-1, 0}) {
      const std::optional<std::string> disk =
          platform::DiskPaths().Resolve(category.PathOfCopy(step, cell));
      const std::optional<int64_t> time = disk ? platform::FileModificationTime(*disk) : std::nullopt;
      if (!time) continue;
      // The strict comparison keeps the lower step when two copies have the same time.
      if (newest < 0 || *time > newestTime) {
        newest = step;
        newestTime = *time;
      }
      break;
    }
  }
  return newest;
}

}  // namespace

// Reads the entries in the order SaveBaseFile writes them: index, version, step, then the date
// after the last entry. On failure the output may be partly filled, so callers must drop it.
bool ReadBaseContent(ValuePackReader& in, std::vector<StoredCategoryStep>& stored,
                     std::string& date) {
  int32_t count;
  // An entry takes three int32, 12 bytes. Dividing the bytes left bounds the count before the
  // vector is sized: with 60 bytes left, at most 5 entries pass.
  if (!in.ReadRawInt32(count) || count < 0 || static_cast<size_t>(count) > in.Remaining() / 12) {
    return false;
  }
  stored.assign(static_cast<size_t>(count), StoredCategoryStep{});
  for (StoredCategoryStep& entry : stored) {
    if (!in.ReadRawInt32(entry.index) || !in.ReadRawInt32(entry.version) ||
        !in.ReadRawInt32(entry.step)) {
      return false;
    }
  }
  return ReadStorageString(in, date);
}

// Mirrors the order of SaveCoreFile. The returned text is a reason for refusing the copy, so null
// means success and not a missing result.
const char* ReadCoreContent(ValuePackReader& in, WRNameTable& categories, WRNameTable& tags,
                            WRNameTable& classNames, std::vector<std::unique_ptr<WRClass>>& loaded) {
  if (!categories.Load(in) || !tags.Load(in) || !classNames.Load(in)) {
    return "a name table is cut";
  }
  int32_t count;
  // At least one class is required because LoadCoreFile takes the first as the root. The smallest
  // record is 81 bytes, so 810 bytes left allow at most 10 classes.
  if (!in.ReadRawInt32(count) || count < 1 ||
      static_cast<size_t>(count) > in.Remaining() / kSmallestClassRecord) {
    return "its class count does not fit the file";
  }
  loaded.clear();
  loaded.reserve(static_cast<size_t>(count));
  // All records exist before the first is loaded, so a record can link to one that comes later in
  // the file. The pointers stay valid when the owning vector is moved from.
  for (int32_t i = 0; i < count; ++i) loaded.push_back(std::make_unique<WRClass>());
  for (int32_t i = 0; i < count; ++i) {
    if (!loaded[static_cast<size_t>(i)]->Load(in, loaded, i)) {
      return "a class record is cut or out of place";
    }
  }
  // Each child names its parent back, so the records form one tree.
  for (const std::unique_ptr<WRClass>& record : loaded) {
    for (const WRClass* child : record->children) {
      if (child->parent != record.get()) return "a class's children do not name it";
    }
  }
  return nullptr;
}

// Builds the storage root from the instance id and gives it to each category. The load and save
// methods below call it on demand while their category has no root yet.
void CentralEconomy::UpdateStoragePaths() {
  const std::string root = StorageRoot(GetCentralEconomySettings().instanceId);
  for (const std::unique_ptr<WRStorageCategory>& category : storageCategories_) {
    category->UpdatePath(root);
  }
}

bool CentralEconomy::SaveBaseFile() {
  // The category must already be registered, since the result is dereferenced directly; the same
  // holds in the other load and save methods here.
  WRStorageCategory& base = *FindStorageCategory(kBaseCategory);
  if (base.root.empty()) UpdateStoragePaths();
  StorageFileOut file(base);
  ValuePackWriter& out = file.Content();
  // The table holds each category's step as it stands now, the base file's own included, which is
  // written before Advance runs below.
  out.WriteRawInt32(static_cast<int32_t>(storageCategories_.size()));
  for (const std::unique_ptr<WRStorageCategory>& category : storageCategories_) {
    out.WriteRawInt32(category->index);
    out.WriteRawInt32(category->version);
    out.WriteRawInt32(category->rotationStep);
  }
  const EconomyWorldDate date = TheEconomyWorld().WorldDate();
  // Five ints of up to 11 characters, four slashes and the terminator need 60 bytes, so the text
  // is not cut. Fields are not padded: 2024/7/3/14/5.
  char text[80];
  std::snprintf(text, sizeof text, "%d/%d/%d/%d/%d", date.year, date.month, date.day, date.hour,
                date.minute);
  if (!WriteStorageString(out, text)) return false;
  if (!file.Commit(base.currentFilePath, SaveWriter())) return false;
  // Advances only after a successful commit, so a failed save leaves the rotation where it was.
  base.Advance(BaseCoreLootHistory());
  return true;
}

// Restores every listed category's rotation step and path, then the world date. Returns false when
// the file is absent, leaving the steps alone, and also when it is damaged, after guessing the
// steps from file times.
bool CentralEconomy::LoadBaseFile() {
  WRStorageCategory& base = *FindStorageCategory(kBaseCategory);
  if (base.root.empty()) UpdateStoragePaths();
  const int32_t history = BaseCoreLootHistory();
  StorageFileIn file;
  // The copies' steps are lost with a damaged base file: each category
  // then starts after the copy it wrote last, by the files' times, so that
  // its newest copy is read first.
  const auto stepsLost = [&] {
    base.unreadable = true;
    for (const std::unique_ptr<WRStorageCategory>& category : storageCategories_) {
      if (!category->rotated) continue;
      const int32_t newest = NewestCopyByTime(*category, history);
      if (newest < 0) continue;
      // Wraps to the start: with a history of 3 and the newest copy in step 2, the category
      // continues at step 0.
      category->rotationStep = (newest + 1) % history;
      category->UpdatePath();
    }
    return false;
  };
  if (file.OpenStrict(base, base.currentFilePath, GetCentralEconomySettings().storageAutoFix) !=
      kStorageValid) {
    // An absent file is no damage: the base category is not marked unreadable and the copies'
    // times are not consulted.
    return file.Absent() ? false : stepsLost();
  }
  ValuePackReader in = file.Content();
  std::vector<StoredCategoryStep> stored;
  std::string date;
  if (!ReadBaseContent(in, stored, date)) {
    LogWithFlags(1, "!!! Refused [Storage] data file \"%s\" (its table or date is cut).",
                 platform::DisplayPath(file.Path()).c_str());
    return stepsLost();
  }
  for (const StoredCategoryStep& entry : stored) {
    WRStorageCategory* category = FindStorageCategory(entry.index);
    // An entry for a category that is not registered is skipped, and the rest of the table still
    // applies.
    if (category == nullptr) continue;
    // A history made shorter since the file was written starts again at 0.
    category->rotationStep = entry.step >= 0 && entry.step < history ? entry.step : 0;
    // The path depends on the step, so it is rebuilt after each change.
    category->UpdatePath();
  }
  TheEconomyWorld().RestoreWorldDate(date);
  return true;
}

bool CentralEconomy::SaveCoreFile() {
  WRStorageCategory& core = *FindStorageCategory(kCoreCategory);
  if (core.root.empty()) UpdateStoragePaths();
  StorageFileOut file(core);
  ValuePackWriter& out = file.Content();
  // The tables and records are written to the file's content first. A name that does not fit ends
  // the save before Commit and Advance, so the rotation does not move on.
  if (!categoryNames_->Save(out) || !tagNames_->Save(out) || !classNames_->Save(out)) {
    LogWithFlags(1, "!!! Failed to write [Storage] data to file \"%s\" - a name is too long.",
                 platform::DisplayPath(core.currentFilePath).c_str());
    return false;
  }
  // The reader creates exactly this many records, and the order of classes_ matters too: the root
  // must come first.
  out.WriteRawInt32(ClassCount());
  for (const std::unique_ptr<WRClass>& record : classes_) {
    if (!record->Save(out)) {
      LogWithFlags(1, "!!! Failed to write [Storage] data to file \"%s\" - a name is too long.",
                   platform::DisplayPath(core.currentFilePath).c_str());
      return false;
    }
  }
  if (!file.Commit(core.currentFilePath, SaveWriter())) return false;
  core.Advance(BaseCoreLootHistory());
  return true;
}

bool CentralEconomy::LoadCoreFile() {
  WRStorageCategory& core = *FindStorageCategory(kCoreCategory);
  if (core.root.empty()) UpdateStoragePaths();
  // Loading works only into an economy without classes; otherwise the front of classes_ would not
  // be the loaded root.
  if (ClassCount() != 0) return false;
  const CentralEconomySettings& settings = GetCentralEconomySettings();
  StorageFileIn file;
  // The copy is read into local tables, so the economy's own tables and classes stay untouched
  // until one copy has passed every check.
  WRNameTable categories;
  WRNameTable tags;
  WRNameTable classNames;
  std::vector<std::unique_ptr<WRClass>> loaded;
  // A copy whose content is damaged gives way to the next older one.
  const auto whole = [&](const StorageFileIn& copy) {
    // Fresh tables for each copy tried, so names from a damaged one do not mix with the next.
    // ReadCoreContent clears the class list itself.
    categories = WRNameTable();
    tags = WRNameTable();
    classNames = WRNameTable();
    ValuePackReader in = copy.Content();
    return ReadCoreContent(in, categories, tags, classNames, loaded);
  };
  // The newest copy that opens and passes the check above wins. When none does, nothing in the
  // economy has changed.
  if (OpenNewestStorageCopy(core, BaseCoreLootHistory(), true, settings.storageAutoFix, file,
                            nullptr, -1, whole) != kStorageValid) {
    return false;
  }
  LogWithFlags(1, "Loading core file [%s]", platform::DisplayPath(file.Path()).c_str());
  *categoryNames_ = std::move(categories);
  *tagNames_ = std::move(tags);
  *classNames_ = std::move(classNames);
  for (std::unique_ptr<WRClass>& record : loaded) {
    // Read before the record is moved away, as the pointer is empty afterwards.
    const uint32_t hash = record->nameHash;
    // A record without a name is added without the stored hash; named ones keep the hash that came
    // from the file.
    if (record->name.empty()) {
      AddClass(std::move(record));
    } else {
      AddClassWithHash(std::move(record), hash);
    }
  }
  // The list was empty before and at least one record was loaded, so the front exists and is the
  // file's first record.
  rootClass_ = classes_.front().get();
  return true;
}
