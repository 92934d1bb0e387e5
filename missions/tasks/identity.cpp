/*
 * Keeps a person's tasks and what it has said to each listener, and saves and loads both together
 * with the diary, the custom mark and the skills. AddSaid appends to a listener's history and
 * WasSaid searches it, both finding the entry by the same number; a bucket count grown along the
 * way decides only the order in which entries are saved. Loading takes two passes: the first
 * builds tasks and histories, the second checks the history count and ends by dropping the slots
 * that stayed empty.
 */
#include "missions/tasks/identity.h"

#include <strings.h>

#include <algorithm>
#include <string>

#include "app/ai_names.h"
#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "missions/tasks/tasks_archive.h"
#include "objects/object.h"

namespace identity {

// A null or empty filter accepts any kept text; otherwise the whole text must match, ignoring
// case, so "Intro" matches "intro" but not "intro2".
bool Matches(const RString& kept, const char* asked) {
  return asked == nullptr || asked[0] == '\0' || strcasecmp(kept.CStr(), asked) == 0;
}

}  // namespace identity

std::unique_ptr<SerializeClass> MakeMissionIdentity() { return std::make_unique<Identity>(); }

// Returns the task's position, not its id, or -1 when full, in which case no id is used up. The
// two drift apart after a removal: with ids 0, 1 and 2 held and 0 removed, the next task gets id 3
// at position 2.
int32_t Identity::AddTask(Task* task) {
  if (tasks_.size() >= static_cast<size_t>(kMaxIdentityTasks)) {
    LstF("Identity: already %d tasks; task \"%s\" is not added", kMaxIdentityTasks, task->GetName().CStr());
    return -1;
  }
  task->SetId(nextTaskId_++);
  tasks_.emplace_back(task);
  return static_cast<int32_t>(tasks_.size()) - 1;
}

// Compares by pointer, not by id. The held reference is released and later tasks move down one
// position, so positions returned by AddTask before this may no longer fit.
bool Identity::RemoveTask(const Task* task) {
  const auto found = std::find_if(tasks_.begin(), tasks_.end(), [&](const Ref<Task>& held) { return held.Get() == task; });
  if (found == tasks_.end()) return false;
  tasks_.erase(found);
  return true;
}

Task* Identity::FindTask(int32_t id) const {
  for (const Ref<Task>& task : tasks_) {
    // The null check is needed during loading, when tasks_ may hold empty slots between the
    // passes.
    if (!task.IsNull() && task->GetId() == id) return task.Get();
  }
  return nullptr;
}

// Keeps the low 32 bits of the object id, so 0x100000005 gives 5. The listener must not be null;
// both callers test that first. The same key is saved as "oid", so changing it would part saved
// histories from their listeners.
int32_t Identity::ListenerKey(const Object* listener) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(listener->GetObjectIdValue())));
}

void Identity::AddSaid(const Object* listener, RString topic, RString sentenceId, Time now) {
  if (listener == nullptr) return;
  const int32_t key = ListenerKey(listener);
  auto entry = std::find_if(said_.begin(), said_.end(), [&](const SaidEntry& each) { return each.key == key; });
  if (entry == said_.end()) {
    // Sized for the entry about to be inserted, hence the plus one. Growing moves nothing in
    // said_, which stays in insertion order.
    saidBuckets_ = GrownBuckets(saidBuckets_, static_cast<int32_t>(said_.size()) + 1);
    entry = said_.insert(said_.end(), SaidEntry{key, {}});
  }
  // A long-lived person would otherwise keep every sentence it ever said.
  if (entry->history.size() >= kMaxSaidPerListener) entry->history.pop_front();
  entry->history.push_back(SaidItem{std::move(topic), std::move(sentenceId), now});
}

bool Identity::WasSaid(const Object* listener, const char* topic, const char* sentenceId, float maxAge,
                       Time now) const {
  if (listener == nullptr) return false;
  const int32_t key = ListenerKey(listener);
  const auto entry = std::find_if(said_.begin(), said_.end(), [&](const SaidEntry& each) { return each.key == key; });
  if (entry == said_.end()) return false;
  // The limit is inclusive: at time 100 with a maxAge of 30, an item said at 70 still counts. One
  // single item must pass the age, topic and sentence tests together.
  const Time oldest = now.SubSeconds(maxAge);
  return std::any_of(entry->history.begin(), entry->history.end(), [&](const SaidItem& item) {
    return item.time >= oldest && identity::Matches(item.topic, topic) && identity::Matches(item.sentenceId, sentenceId);
  });
}

// Keeps the count while it allows 16 entries per bucket, else doubles from one above it until the
// entries fit. With 15 buckets, 240 entries still fit; for 241, b starts at 16, 32 * 16 - 16 = 496
// is enough, and the result is 31. The 64-bit arithmetic keeps the products from overflowing.
int32_t Identity::GrownBuckets(int32_t buckets, int32_t entries) {
  if (int64_t{16} * buckets >= entries) return buckets;
  int64_t b = int64_t{buckets} + 1;
  while (32 * b - 16 < entries) b *= 2;
  return static_cast<int32_t>(2 * b - 1);
}

LSError Identity::SerializeSaidEntry(ParamArchive& archive, SaidEntry& entry) {
  const bool creating = archive.IsLoading() && archive.GetPass() == 1;
  // An empty history writes no "History" class, and loading accordingly takes a missing one as
  // empty, not as an error.
  if (archive.IsSaving() && !entry.history.empty()) {
    ParamArchive list;
    if (!archive.OpenSubclass("History", list)) return archive.OnError(LSStructure, "History");
    int32_t count = static_cast<int32_t>(entry.history.size());
    if (const LSError result = list.SerializeInt("items", count, 0); result != LSOK) return result;
    for (int32_t i = 0; i < count; ++i) {
      const RString name = tasks_archive::ItemName(i);
      ParamArchive item;
      if (!list.OpenSubclass(name.CStr(), item)) return list.OnError(LSStructure, name.CStr());
      SaidItem& said = entry.history[static_cast<size_t>(i)];
      if (const LSError result = item.SerializeString("topic", said.topic, 0); result != LSOK) return result;
      if (const LSError result = item.SerializeString("sentenceId", said.sentenceId, 0); result != LSOK) return result;
      if (const LSError result = item.SerializeTime("time", said.time, 0); result != LSOK) return result;
      list.CloseSubclass(item);
    }
    archive.CloseSubclass(list);
  } else if (creating) {
    entry.history.clear();
    ParamArchive list;
    if (archive.OpenSubclass("History", list)) {
      int32_t count = 0;
      if (const LSError result = list.SerializeInt("items", count, 0); result != LSOK) return result;
      // Only the newest items are kept, as while playing.
      const int32_t first = std::max(0, count - static_cast<int32_t>(kMaxSaidPerListener));
      // Items are saved oldest first, so skipping from the front drops the oldest: a count ten
      // above the limit starts at item 10. A zero or negative count reads nothing.
      for (int32_t i = first; i < count; ++i) {
        const RString name = tasks_archive::ItemName(i);
        ParamArchive item;
        if (!list.OpenSubclass(name.CStr(), item)) return list.OnError(LSNoEntry, name.CStr());
        SaidItem said;
        if (const LSError result = item.SerializeString("topic", said.topic, 0); result != LSOK) return result;
        if (const LSError result = item.SerializeString("sentenceId", said.sentenceId, 0); result != LSOK) return result;
        if (const LSError result = item.SerializeTime("time", said.time, 0); result != LSOK) return result;
        entry.history.push_back(std::move(said));
      }
    }
  }
  return ParamArchive::SerializeTemplate(archive, "oid", entry.key, 0, 0);
}

LSError Identity::SerializeSaid(ParamArchive& archive) {
  ParamArchive said;
  if (!archive.OpenSubclass("Said", said)) {
    if (archive.IsSaving()) return archive.OnError(LSStructure, "Said");
    // The class is required in the first pass, even for a person who has said nothing, since
    // saving always writes it.
    return archive.GetPass() == 1 ? archive.OnError(LSNoEntry, "Said") : LSOK;
  }
  if (archive.IsSaving()) {
    int32_t count = static_cast<int32_t>(said_.size());
    if (const LSError result = said.SerializeInt("items", count, 0); result != LSOK) return result;
    if (count > 0) {
      int32_t slots = saidBuckets_;
      if (const LSError result = said.SerializeInt("slots", slots, 0); result != LSOK) return result;
    }
    // Bucket by bucket, each in insertion order.
    std::vector<size_t> order(said_.size());
    // Positions are sorted instead of the entries, so saving leaves said_ as it was. With 15
    // buckets, key 1 falls in bucket 233 % 15 = 8 and key 2 in 466 % 15 = 1, so key 2 is written
    // first. The unsigned cast keeps a negative key from giving a negative bucket.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto bucket = [&](size_t i) {
      return (static_cast<uint32_t>(said_[i].key) * 233u) % static_cast<uint32_t>(saidBuckets_);
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return bucket(a) < bucket(b); });
    for (size_t n = 0; n < order.size(); ++n) {
      const RString name = tasks_archive::ItemName(static_cast<int>(n));
      ParamArchive item;
      if (!said.OpenSubclass(name.CStr(), item)) return said.OnError(LSStructure, name.CStr());
      if (const LSError result = SerializeSaidEntry(item, said_[order[n]]); result != LSOK) return result;
      said.CloseSubclass(item);
    }
    archive.CloseSubclass(said);
    return LSOK;
  }
  if (archive.GetPass() == 1) {
    ClearSaid();
    int32_t count = 0;
    if (const LSError result = said.SerializeInt("items", count, 0); result != LSOK) return result;
    int32_t slots = 0;
    if (said.Exists("slots")) {
      if (const LSError result = said.SerializeInt("slots", slots, 0); result != LSOK) return result;
    }
    // A count that names more entries than the class holds fails below at
    // the first missing one; the bucket count cannot grow past the entries.
    count = std::max(count, 0);
    const int32_t members = said.GetEntryCount();
    if (count > members) return said.OnError(LSNoEntry, tasks_archive::ItemName(members).CStr());
    // A saved bucket count is taken only from 1 to 16 * (count + 1), so with two entries up to 48;
    // otherwise it is worked out afresh from the entry count. It must never be zero, because
    // saving divides by it.
    saidBuckets_ = slots > 0 && slots <= 16 * (count + 1) ? slots : GrownBuckets(kSaidStartBuckets, count);
    for (int32_t i = 0; i < count; ++i) {
      const RString name = tasks_archive::ItemName(i);
      ParamArchive item;
      if (!said.OpenSubclass(name.CStr(), item)) return said.OnError(LSNoEntry, name.CStr());
      SaidEntry entry{0, {}};
      if (const LSError result = SerializeSaidEntry(item, entry); result != LSOK) return result;
      said_.push_back(std::move(entry));
    }
    return LSOK;
  }
  // The second pass creates nothing: it reads the count again, in first-pass mode, and compares it
  // with the entries already built.
  said.SetPass(1);
  int32_t count = 0;
  if (const LSError result = said.SerializeInt("items", count, 0); result != LSOK) return result;
  if (count != static_cast<int32_t>(said_.size())) {
    LstF("%s: Item count not matching: %d!=%d", said.GetCurrentClass()->GetContext().CStr(), count,
         static_cast<int32_t>(said_.size()));
    return said.OnError(LSStructure, "items");
  }
  return LSOK;
}

LSError Identity::Serialize(ParamArchive& archive) {
  const LSError result = SerializeMembers(archive);
  // Tasks that could not be made leave null slots until the second pass
  // has matched the saved items; a load that stops early drops them too.
  if (archive.IsLoading() && (result != LSOK || archive.GetPass() == 2)) {
    tasks_archive::DropNulls(tasks_);
    diary_.DropUnmadePages();
  }
  return result;
}

LSError Identity::SerializeMembers(ParamArchive& archive) {
  // The upper 16 bits of the version choose the layout: 0x00010005 gives 1 and handles the skills
  // alone, while 0x00020000 gives 2 and handles everything. Tasks go before the current task and
  // the diary, which both link to tasks.
  if ((static_cast<uint32_t>(archive.GetArVersion()) >> 16) != 1) {
    if (const LSError result = tasks_archive::Items<Task>(
            archive, "Tasks", tasks_,
            [](ParamArchive& item) {
              // Makes each task from the class name saved in its item; without a "typeInfoName"
              // the name is passed on empty.
              RString typeName;
              if (item.Exists("typeInfoName")) item.SerializeString("typeInfoName", typeName, 0);
              return CreateTaskByClassName(typeName.CStr());
            },
            kMaxIdentityTasks);
        result != LSOK) {
      return result;
    }
    if (const LSError result = archive.SerializeInt("nextTaskId", nextTaskId_, 0); result != LSOK) return result;
    if (const LSError result = tasks_archive::TaskLink(archive, "CurrentTask", currentTask_); result != LSOK) {
      return result;
    }
    if (const LSError result = archive.SerializeObject("Diary", diary_, 0); result != LSOK) return result;
    if (const LSError result = SerializeSaid(archive); result != LSOK) return result;
    if (const LSError result = tasks_archive::BoolDef(archive, "customMarkSet", customMarkSet, false); result != LSOK) {
      return result;
    }
    if (const LSError result = tasks_archive::VectorDef(archive, "customMarkPos", customMarkPos); result != LSOK) {
      return result;
    }
  }
  for (int skill = 0; skill < kIdentitySkillCount; ++skill) {
    // Each skill defaults to the one before it, and the first to 1.0. The loop must therefore run
    // upwards, so that on loading the previous value is already in place: a first skill of 0.7
    // becomes the default of the second.
    const float defaultValue = skill == 0 ? 1.0f : skills_[static_cast<size_t>(skill - 1)];
    const std::string name = std::string("skill") + GetAISkillName(skill);
    if (const LSError result =
            tasks_archive::FloatDef(archive, name.c_str(), skills_[static_cast<size_t>(skill)], defaultValue);
        result != LSOK) {
      return result;
    }
  }
  return LSOK;
}
