/*
 * Keeps a diary as pages of records, shows each page through a sorted index, and saves and loads
 * it all. Pages come from the configuration, from AddPage or from the first conversation, and
 * Diary finds them by name and passes new records on to them. Adding a record marks its page as
 * changed, and RebuildIndex then filters and sorts positions without moving the records
 * themselves. The index is not saved, so loading marks pages as changed too. Loading takes two
 * passes, and several steps belong to just one of them.
 */
#include "missions/tasks/diary.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <unordered_map>

#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "missions/tasks/identity.h"
#include "missions/tasks/mission_persons.h"
#include "missions/tasks/tasks_archive.h"
#include "objects/object.h"

namespace diary {

RString NameOf(const Object* unit) { return unit != nullptr ? CurrentMissionPersons().PersonName(unit) : RString(""); }

// The fallback covers a missing entry only; an entry with an empty text is returned as it is.
RString ReadString(const ParamEntry& entry, const char* name, const RString& fallback) {
  const ParamEntryPtr member = entry.FindEntry(name);
  return member ? member->GetValueString() : fallback;
}

// Negative when a is earlier; seconds resolution, as the records keep.
int CompareDates(const std::tm& a, const std::tm& b) {
  // From the largest unit to the smallest, so the first difference decides. The day of the year
  // stands in for month and day, so tm_yday must be filled in before dates are compared.
  const int fields[][2] = {{a.tm_year, b.tm_year}, {a.tm_yday, b.tm_yday}, {a.tm_hour, b.tm_hour},
                           {a.tm_min, b.tm_min},   {a.tm_sec, b.tm_sec}};
  for (const auto& pair : fields) {
    if (pair[0] != pair[1]) return pair[0] < pair[1] ? -1 : 1;
  }
  return 0;
}

// 0 stands for no unit, which gives such records a fixed place among units of equal name.
int64_t UnitId(const Object* unit) { return unit != nullptr ? unit->GetObjectIdValue() : 0; }

// The result is not empty, because GetPersonName ends with "Unknown" when no other name is found.
RString UnitName(const DiaryRecord& record) {
  if (const Object* const unit = record.unit.Get()) {
    const RString current = NameOf(unit);
    if (current.GetLength() > 0) return current;
  }
  return record.GetPersonName();
}

}  // namespace diary

// Prefers the name the unit has now, then the one stored when the record was made. A record
// therefore still shows a name after its unit is gone.
RString DiaryRecord::GetPersonName() const {
  if (const Object* const person = unit.Get()) {
    const RString current = diary::NameOf(person);
    if (current.GetLength() > 0) return current;
  }
  if (personName.GetLength() > 0) return personName;
  return RString("Unknown");
}

namespace diary {

// What one record is compared by, taken out once before the sort.
struct SortKey {
  std::tm date;
  const Task* task;
  // Shared by the records of one task.
  const std::vector<int32_t>* chain;
  // Only the task tree fills in the chain and this number, and only the order by unit fills in the
  // two fields at the end.
  uint64_t sequence;
  const Object* unit;
  std::string unitName;
  int64_t unitId;
};

// The id chains of the tasks met, each taken once.
class TaskChains {
 public:
  // Pointers into the map stay valid while more tasks are added, since an unordered_map does not
  // move its elements. The map itself must outlive the keys that point into it.
  const std::vector<int32_t>* Of(const Task& task) {
    auto [at, added] = chains_.try_emplace(&task);
    if (added) at->second = TaskIdChain(task);
    return &at->second;
  }

 private:
  std::unordered_map<const Task*, std::vector<int32_t>> chains_;
};

// Takes out only what the given order needs. A record without a task keeps a null chain, which
// CompareKeys does not reach because it checks the tasks first.
SortKey KeyOf(const DiaryRecord& record, int32_t sortKind, TaskChains& chains) {
  SortKey key{record.date, record.task.Get(), nullptr, 0, record.unit.Get(), {}, 0};
  if (sortKind == DiaryPage::kTaskTree && key.task != nullptr) {
    key.chain = chains.Of(*key.task);
    key.sequence = key.task->GetCreationSequence();
  } else if (sortKind == DiaryPage::kByUnit) {
    key.unitName = UnitName(record).CStr();
    key.unitId = UnitId(key.unit);
  }
  return key;
}

int CompareKeys(const SortKey& a, const SortKey& b, int32_t sortKind) {
  switch (sortKind) {
    case DiaryPage::kByDateNewestFirst:
      // The sign is turned, so the later date comes first.
      return -CompareDates(a.date, b.date);
    case DiaryPage::kTaskTree: {
      // Records of one task stay together, the oldest first. Two records without a task also meet
      // here.
      if (a.task == b.task) return CompareDates(a.date, b.date);
      // Records without a task go behind all those that have one.
      if (a.task == nullptr || b.task == nullptr) return a.task == nullptr ? 1 : -1;
      if (const int tree = CompareTaskIdChains(*a.chain, *b.chain); tree != 0) return tree;
      ErrF("Unaccessible");
      // Different tasks of equal id chains (numbered by different owners):
      // the older task first keeps the order total.
      return a.sequence < b.sequence ? -1 : 1;
    }
    case DiaryPage::kByUnit: {
      if (a.unit == b.unit) return CompareDates(a.date, b.date);
      if (const int names = strcasecmp(a.unitName.c_str(), b.unitName.c_str()); names != 0) return names;
      // Different units can share a name; their ids then keep each one's records together.
      return a.unitId == b.unitId ? 0 : (a.unitId < b.unitId ? -1 : 1);
    }
    default:
      return 0;
  }
}

}  // namespace diary

DiaryPage::DiaryPage(RString name, RString displayName, RString picture)
    : name_(std::move(name)), displayName_(std::move(displayName)), picture_(std::move(picture)) {}

// Absent names and pictures become empty, while the titles, icon and text keep what the page
// already has. The defaults set by a page class thus survive a configuration that does not mention
// them.
void DiaryPage::LoadConfig(const ParamEntry& entry) {
  name_ = entry.GetName();
  displayName_ = diary::ReadString(entry, "displayName", RString(""));
  picture_ = diary::ReadString(entry, "picture", RString(""));
  shortcuts_.clear();
  if (const ParamEntryPtr keys = entry.FindEntry("shortcuts"); keys && keys->IsArray()) {
    const int n = keys->GetSize();
    for (int i = 0; i < n; ++i) shortcuts_.push_back(keys->GetItem(i).GetInt());
  }
  indexTitle_ = diary::ReadString(entry, "indexTitle", indexTitle_);
  indexIcon_ = diary::ReadString(entry, "indexIcon", indexIcon_);
  recordTitle_ = diary::ReadString(entry, "recordTitle", recordTitle_);
  // The configuration calls this entry "text", but the archive in Serialize calls it "recordText".
  recordText_ = diary::ReadString(entry, "text", recordText_);
  if (const ParamEntryPtr show = entry.FindEntry("showEmpty")) showEmpty_ = show->GetInt() != 0;
}

void DiaryPagePlayers::LoadConfig(const ParamEntry& entry) {
  DiaryPage::LoadConfig(entry);
  squad_ = diary::ReadString(entry, "squad", RString(""));
}

DiaryRecord* DiaryPage::AddRecord(RString title, RString text, Task* task, int32_t state, Object* unit,
                                  Object* target, bool readOnly) {
  Ref<DiaryRecord> record(new DiaryRecord());
  record->date = CurrentMissionPersons().CurrentDate();
  record->title = std::move(title);
  record->text = std::move(text);
  record->task = task;
  record->state = state;
  record->unit = ObjectLink(unit);
  // The names are stored beside the links, as a link may no longer lead to an object when the
  // record is shown.
  record->personName = diary::NameOf(unit);
  record->target = ObjectLink(target);
  record->targetName = diary::NameOf(target);
  record->readOnly = readOnly;
  // Ids count up within one page, so two pages can hold records of the same id.
  record->id = nextRecordId_++;
  records_.push_back(record);
  changed_ = true;
  // Adding a record can change the task itself. TSNone prevents that, which lets the tasks page
  // list tasks without touching their state.
  if (task != nullptr && state != TSNone) task->SetState(state);
  return record.Get();
}

DiaryRecord* DiaryPage::FindRecord(int32_t id) const {
  for (const Ref<DiaryRecord>& record : records_) {
    if (record->id == id) return record.Get();
  }
  return nullptr;
}

// The numbering starts again at 0, so ids handed out before this call may now belong to other
// records.
void DiaryPage::ClearRecords() {
  records_.clear();
  index_.clear();
  nextRecordId_ = 0;
}

void DiaryPage::RebuildIndex() {
  index_.clear();
  const bool onlyLiveTasks = GetSortKind() == kTaskTree;
  for (size_t i = 0; i < records_.size(); ++i) {
    // The tree order has no place for a record whose task is gone. It stays in the page and is
    // only left out of the index.
    if (onlyLiveTasks && records_[i]->task.IsNull()) continue;
    index_.push_back(static_cast<int32_t>(i));
  }
  // The index holds positions in records_, so it has to be rebuilt after records are added or
  // removed. Clearing the mark says that it is up to date.
  SortDiaryIndex(records_, GetSortKind(), index_);
  changed_ = false;
}

void DiaryPage::Refresh(const Object* person) { RebuildIndex(); }

// Builds the page anew from the person's tasks instead of keeping its history. A person without an
// identity or an AI unit gets an empty page.
void DiaryPageTasks::Refresh(const Object* person) {
  ClearRecords();
  const MissionPersons& persons = CurrentMissionPersons();
  Identity* const identity = persons.IdentityOf(person);
  if (person == nullptr || identity == nullptr || !persons.HasAIUnit(person)) return;
  // The AI unit's own tasks belong to the unit AI, which has none here;
  // the identity's tasks follow with their ancestors.
  std::vector<Task*> collected;
  for (const Ref<Task>& owned : identity->GetTasks()) {
    // Walks up from each owned task to the root, so that the tree has its parents even when the
    // person does not own them. For tasks A and B below P, A brings in A and P, and B then adds
    // only itself.
    for (Task* at = owned.Get(); at != nullptr; at = at->GetParent()) {
      if (std::find(collected.begin(), collected.end(), at) == collected.end()) collected.push_back(at);
    }
  }
  Object* const unit = const_cast<Object*>(person);
  // The empty texts leave the record to be shown through its task, and TSNone keeps that task's
  // state.
  for (Task* const task : collected) AddRecord(RString(""), RString(""), task, TSNone, unit, nullptr, true);
  changed_ = true;
  RebuildIndex();
}

void DiaryPagePlayers::Refresh(const Object* person) {
  ClearRecords();
  changed_ = true;
  RebuildIndex();
}

// Class names match in any letter case. An unknown or null name gives an empty reference, which
// callers must check for: InitFixedPages passes over the entry, and loading leaves an empty slot.
Ref<DiaryPage> CreateDiaryPage(const char* className) {
  if (className == nullptr) return Ref<DiaryPage>();
  if (strcasecmp(className, "DiaryPage") == 0) return Ref<DiaryPage>(new DiaryPage());
  if (strcasecmp(className, "DiaryPageConversation") == 0) return Ref<DiaryPage>(new DiaryPageConversation());
  if (strcasecmp(className, "DiaryPageDiary") == 0) return Ref<DiaryPage>(new DiaryPageDiary());
  if (strcasecmp(className, "DiaryPagePlayers") == 0) return Ref<DiaryPage>(new DiaryPagePlayers());
  if (strcasecmp(className, "DiaryPageTasks") == 0) return Ref<DiaryPage>(new DiaryPageTasks());
  return Ref<DiaryPage>();
}

void SortDiaryIndex(const std::vector<Ref<DiaryRecord>>& records, int32_t sortKind, std::vector<int32_t>& index) {
  if (sortKind == DiaryPage::kInsertion) return;
  const bool newestFirst = sortKind == DiaryPage::kByDateNewestFirst;
  std::vector<diary::SortKey> keys;
  keys.reserve(records.size());
  diary::TaskChains chains;
  // Keys are made for all records, not just the indexed ones, so that a value from the index can
  // be used directly as a position in the keys.
  for (const Ref<DiaryRecord>& record : records) keys.push_back(diary::KeyOf(*record, sortKind, chains));
  // Keys are computed once beforehand, because looking up names and id chains in each comparison
  // would repeat that work many times over.
  std::stable_sort(index.begin(), index.end(), [&](int32_t a, int32_t b) {
    const int order = diary::CompareKeys(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)], sortKind);
    if (order != 0) return order < 0;
    // Equal keys: the record position decides, the later first where the
    // page shows the newest first.
    return newestFirst ? a > b : a < b;
  });
}

Diary::Diary() { InitFixedPages(); }

// Starts over from the configuration, dropping pages that were added before. Entries that are no
// class, have no type or name an unknown type are passed over.
void Diary::InitFixedPages() {
  pages_.clear();
  const ParamEntryPtr diaryClass = GlobalConfig().FindEntry("CfgDiary");
  const ParamEntryPtr fixed = diaryClass && diaryClass->IsClass() ? diaryClass->FindEntry("FixedPages") : ParamEntryPtr();
  if (fixed && fixed->IsClass()) {
    const int n = fixed->GetEntryCount();
    for (int i = 0; i < n; ++i) {
      const ParamEntryPtr entry = fixed->GetEntryByIndex(i);
      if (!entry || !entry->IsClass()) continue;
      const ParamEntryPtr type = entry->FindEntry("type");
      if (!type) continue;
      Ref<DiaryPage> page = CreateDiaryPage(type->GetValueString().CStr());
      if (page.IsNull()) continue;
      page->LoadConfig(*entry);
      pages_.push_back(page);
    }
  }
  changed_ = true;
  // Counts the pages that were made, not the configured entries: five entries of which one lacks a
  // type give 4.
  fixedSubjects_ = static_cast<int32_t>(pages_.size());
}

// The first match in page order wins, with letter case ignored. The subject must not be null,
// since strcasecmp reads it.
int32_t Diary::FindPage(const char* subject) const {
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (strcasecmp(pages_[i]->GetName().CStr(), subject) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

DiaryPage* Diary::GetPage(const char* subject) const {
  const int32_t position = FindPage(subject);
  return position >= 0 ? pages_[static_cast<size_t>(position)].Get() : nullptr;
}

int32_t Diary::AddPage(RString subject, RString displayName, RString picture) {
  // A subject that exists keeps its display name and picture; the new ones are ignored.
  if (const int32_t existing = FindPage(subject.CStr()); existing >= 0) return existing;
  pages_.push_back(Ref<DiaryPage>(new DiaryPage(std::move(subject), std::move(displayName), std::move(picture))));
  changed_ = true;
  return static_cast<int32_t>(pages_.size()) - 1;
}

// Null means that there is no such page or that the diary is full. The page owns the returned
// record, so the pointer is good only while the page keeps it.
DiaryRecord* Diary::AddRecord(const char* subject, RString title, RString text, Task* task, int32_t state,
                              Object* unit, Object* target, bool readOnly) {
  DiaryPage* const page = GetPage(subject);
  if (page == nullptr) return nullptr;
  size_t held = 0;
  // The limit holds for all pages together, so the total is counted anew before each record is
  // added.
  for (const Ref<DiaryPage>& each : pages_) held += each->GetRecords().size();
  if (held >= static_cast<size_t>(kMaxDiaryRecords)) {
    LstF("Diary: already %d records; no more are added to \"%s\"", kMaxDiaryRecords, subject);
    return nullptr;
  }
  changed_ = true;
  return page->AddRecord(std::move(title), std::move(text), task, state, unit, target, readOnly);
}

DiaryRecord* Diary::AddConversation(RString text, Object* speaker, Object* listener) {
  constexpr const char* kSubject = "Conversation";
  if (FindPage(kSubject) < 0) {
    // Made directly, because AddPage would create a plain DiaryPage instead of the conversation
    // class.
    pages_.push_back(Ref<DiaryPage>(new DiaryPageConversation(RString(kSubject))));
    changed_ = true;
  }
  // There is no task, so the state of 0 is only stored and not applied to anything.
  return AddRecord(kSubject, RString(), std::move(text), nullptr, 0, speaker, listener, true);
}

namespace diary {

// Tells whether a page is defined by the configuration. Each missing level, and an empty name,
// gives an empty pointer.
ParamEntryPtr FixedPageClass(const RString& name) {
  const ParamEntryPtr diaryClass = GlobalConfig().FindEntry("CfgDiary");
  const ParamEntryPtr fixed = diaryClass && diaryClass->IsClass() ? diaryClass->FindEntry("FixedPages") : ParamEntryPtr();
  if (!fixed || !fixed->IsClass() || name.IsEmpty()) return ParamEntryPtr();
  const ParamEntryPtr page = fixed->FindEntry(name.CStr());
  return page && page->IsClass() ? page : ParamEntryPtr();
}

LSError Int(ParamArchive& archive, const char* name, int& value) {
  int32_t number = value;
  const LSError result = archive.SerializeInt(name, number, 0);
  value = number;
  return result;
}

}  // namespace diary

// Stops at the first failing field and returns its error, so a record can be left partly read.
LSError DiaryRecord::Serialize(ParamArchive& archive) {
  if (const LSError result = archive.SerializeInt("id", id, 0); result != LSOK) return result;
  if (const LSError result = tasks_archive::StringDef(archive, "title", title, ""); result != LSOK) return result;
  if (const LSError result = archive.SerializeString("text", text, 0); result != LSOK) return result;
  if (const LSError result = tasks_archive::TaskLink(archive, "Task", task); result != LSOK) return result;
  if (const LSError result = archive.SerializeEnum("state", state, 0, TaskStateNames()); result != LSOK) return result;
  if (const LSError result = tasks_archive::ObjectLinkRef(archive, "Unit", unit); result != LSOK) return result;
  if (const LSError result = archive.SerializeString("personName", personName, 0); result != LSOK) return result;
  if (const LSError result = tasks_archive::ObjectLinkRef(archive, "Target", target); result != LSOK) return result;
  if (const LSError result = archive.SerializeString("targetName", targetName, 0); result != LSOK) return result;
  // The numbers keep the form of std::tm, with years from 1900 and months from 0: March 2035 is
  // stored as 135 and 2.
  for (const auto& [name, field] : {std::pair{"year", &date.tm_year}, std::pair{"mon", &date.tm_mon},
                                    std::pair{"day", &date.tm_mday}}) {
    if (const LSError result = diary::Int(archive, name, *field); result != LSOK) return result;
  }
  if (archive.IsLoading() && archive.GetPass() == 1) {
    // Midday keeps the day whatever the local zone; mktime fills the
    // weekday and the day of the year the date sort uses.
    date.tm_min = 0;
    date.tm_sec = 0;
    date.tm_hour = 12;
    date.tm_isdst = -1;
    std::mktime(&date);
  }
  // Read after the date has been completed; in the other order the midday set above would
  // overwrite the saved time.
  for (const auto& [name, field] : {std::pair{"hour", &date.tm_hour}, std::pair{"min", &date.tm_min},
                                    std::pair{"sec", &date.tm_sec}}) {
    if (const LSError result = diary::Int(archive, name, *field); result != LSOK) return result;
  }
  return tasks_archive::BoolDef(archive, "readOnly", readOnly, false);
}

LSError DiaryPage::Serialize(ParamArchive& archive) {
  // Only written here. On loading, SerializeMembers has already read the type to decide which
  // class of page to make.
  if (archive.IsSaving()) {
    RString typeName(GetClassName());
    if (const LSError result = archive.SerializeString("typeInfoName", typeName, 0); result != LSOK) return result;
  }
  if (const LSError result = archive.SerializeString("name", name_, 0); result != LSOK) return result;
  // The name has to be read before this test, as it decides the branch. A page from the
  // configuration saves no texts and takes them from there again on loading, so later changes to
  // the configuration reach old saves.
  if (const ParamEntryPtr fixed = diary::FixedPageClass(name_)) {
    if (archive.IsLoading() && archive.GetPass() == 1) LoadConfig(*fixed);
  } else {
    for (const auto& [key, field, fallback] :
         {std::tuple{"displayName", &displayName_, ""}, std::tuple{"picture", &picture_, ""}}) {
      if (const LSError result = tasks_archive::StringDef(archive, key, *field, fallback); result != LSOK) return result;
    }
    AutoArray<float> keys;
    if (archive.IsSaving()) {
      for (const int32_t key : shortcuts_) keys.Add(static_cast<float>(key));
    }
    // An empty list is not written, which is why a missing entry is accepted on loading and read
    // as no shortcuts.
    if (!archive.IsSaving() || !shortcuts_.empty()) {
      const LSError result = archive.SerializeFloatArray("shortcuts", keys, 0);
      if (result != LSOK && !(archive.IsLoading() && result == LSNoEntry)) return result;
      // The array is local to this call, so the page takes the numbers over in the first pass and
      // leaves them alone in the second.
      if (archive.IsLoading() && archive.GetPass() == 1) {
        shortcuts_.clear();
        // A saved game is outside input: numbers no key can have read as 0.
        for (int i = 0; i < keys.Size(); ++i) {
          const float key = keys[i];
          // The bound is the largest float below 2^31. Converting a greater value, or one that is
          // not a number, to int32_t is undefined: 1e10 is stored as 0, while 28 stays 28.
          const bool fits = std::isfinite(key) && key >= -2147483520.0f && key <= 2147483520.0f;
          shortcuts_.push_back(fits ? static_cast<int32_t>(key) : 0);
        }
      }
    }
    // The defaults given here apply to a saved page that lacks the entry.
    for (const auto& [key, field, fallback] :
         {std::tuple{"indexTitle", &indexTitle_, "%TITLE"}, std::tuple{"indexIcon", &indexIcon_, ""},
          std::tuple{"recordTitle", &recordTitle_, "%DATE, %TIME"}, std::tuple{"recordText", &recordText_, "%TEXT"}}) {
      if (const LSError result = tasks_archive::StringDef(archive, key, *field, fallback); result != LSOK) return result;
    }
    if (const LSError result = tasks_archive::BoolDef(archive, "showEmpty", showEmpty_, true); result != LSOK) {
      return result;
    }
  }
  if (const LSError result = tasks_archive::Items<DiaryRecord>(
          archive, "Log", records_, [](ParamArchive&) { return Ref<DiaryRecord>(new DiaryRecord()); },
          kMaxDiaryRecords);
      result != LSOK) {
    return result;
  }
  // Saved so that numbering goes on where it stopped: with records 0 to 4 the next one gets 5 and
  // not an id already in use.
  if (const LSError result = ParamArchive::SerializeTemplate(archive, "nextRecordId", nextRecordId_, 0, 0);
      result != LSOK) {
    return result;
  }
  if (archive.IsLoading()) changed_ = true;
  return LSOK;
}

LSError Diary::Serialize(ParamArchive& archive) {
  const LSError result = SerializeMembers(archive);
  // Pages that could not be made leave null slots until the second pass;
  // a load that stops early drops them too.
  if (archive.IsLoading() && (result != LSOK || archive.GetPass() == 2)) tasks_archive::DropNulls(pages_);
  return result;
}

LSError Diary::SerializeMembers(ParamArchive& archive) {
  if (const LSError result = tasks_archive::Items<DiaryPage>(
          archive, "Pages", pages_,
          [](ParamArchive& item) {
            // Looks at the type name before the page exists, because the class must be known to
            // make it. A missing or unknown type leaves an empty slot, and loading goes on with
            // the next page.
            RString typeName;
            if (item.Exists("typeInfoName")) item.SerializeString("typeInfoName", typeName, 0);
            if (typeName.IsEmpty()) {
              ErrF("Error");
              return Ref<DiaryPage>();
            }
            Ref<DiaryPage> page = CreateDiaryPage(typeName.CStr());
            if (page.IsNull()) LstF("No diary page class \"%s\"; the saved page is skipped", typeName.CStr());
            return page;
          },
          1024);
      result != LSOK) {
    return result;
  }
  // The saved count replaces the one InitFixedPages worked out from the configuration.
  if (const LSError result = archive.SerializeInt("fixedSubjects", fixedSubjects_, 0); result != LSOK) return result;
  if (const LSError result = archive.SerializeString("currentSubject", currentSubject_, 0); result != LSOK) {
    return result;
  }
  if (archive.IsLoading()) changed_ = true;
  return LSOK;
}
