/*
 * Registers the script types for tasks and diary records and implements their values. A value
 * holds a link rather than the object, so each use reads the link again and must expect null.
 * Saving writes what is needed to find the target later, and loading works in passes because a
 * diary record can only be looked up once its owner is resolved.
 */
#include "bindings/commands/values/task_values.h"

#include <cstdio>

#include "config/param_archive.h"
#include "exprscript/game_type_table.h"
#include "missions/tasks/identity.h"
#include "missions/tasks/mission_persons.h"
#include "missions/tasks/tasks_archive.h"

// The record is built on the first call, so the GameTask constant below can take its address
// during static initialization. The order number is reserved once, with that first call.
const GameTypeInfo& TaskTypeInfo() {
  static const GameTypeInfo info = [] {
    GameTypeInfo record("TASK", CreateGameDataTask, "Task", "Task", "Task.", "Identity");
    record.order = ReserveTypeOrder();
    return record;
  }();
  return info;
}

const GameTypeInfo& DiaryRecordTypeInfo() {
  static const GameTypeInfo info = [] {
    GameTypeInfo record("DIARY_RECORD", CreateGameDataDiaryRecord, "Diary record", "Diary record", "Diary record.",
                        "Identity");
    record.order = ReserveTypeOrder();
    return record;
  }();
  return info;
}

const GameType GameTask(&TaskTypeInfo());
const GameType GameDiaryRecord(&DiaryRecordTypeInfo());

// A name too long for the 512-byte buffer is cut, as snprintf never writes past the size it is
// given.
RString GameDataTask::GetText() const {
  const Task* const task = link_.Get();
  if (task == nullptr) return "No task";
  char text[512];
  std::snprintf(text, sizeof text, "Task %s (id %d)", task->GetName().CStr(), task->GetId());
  return text;
}

// The type is compared first because the static_cast is valid only for another task value.
bool GameDataTask::IsEqualTo(const GameData& other) const {
  if (other.GetType() != GameTask) return false;
  return link_.Get() == static_cast<const GameDataTask&>(other).link_.Get();
}

LSError GameDataTask::Serialize(ParamArchive& archive) {
  if (const LSError result = GameData::Serialize(archive); result != LSOK) return result;
  return tasks_archive::TaskLink(archive, "Value", link_);
}

Ref<GameData> GameDataDiaryRecord::Clone() const {
  return new GameDataDiaryRecord(owner_.Get(), subject_, record_.Get());
}

RString GameDataDiaryRecord::GetText() const {
  const DiaryRecord* const record = record_.Get();
  return record != nullptr ? record->text : RString("No diary record");
}

// Owner and subject do not count: two values whose records are gone are equal even if they came
// from different diaries.
bool GameDataDiaryRecord::IsEqualTo(const GameData& other) const {
  if (other.GetType() != GameDiaryRecord) return false;
  return record_.Get() == static_cast<const GameDataDiaryRecord&>(other).record_.Get();
}

LSError GameDataDiaryRecord::Serialize(ParamArchive& archive) {
  if (const LSError result = GameData::Serialize(archive); result != LSOK) return result;
  if (const LSError result = tasks_archive::ObjectLinkRef(archive, "Owner", owner_); result != LSOK) return result;
  if (const LSError result = archive.SerializeString("subject", subject_, 0); result != LSOK) return result;
  // A missing record is saved as -1, which loading takes as no record.
  if (archive.IsSaving()) {
    const DiaryRecord* const record = record_.Get();
    int32_t id = record != nullptr ? record->id : -1;
    return archive.SerializeInt("id", id, 0);
  }
  if (archive.GetPass() != 2) return LSOK;
  // The id is read with the archive set to pass 1, and pass 2 is restored before the result is
  // checked, so an error return leaves the archive in the pass it came in.
  archive.SetPass(1);
  int32_t id = -1;
  const LSError result = archive.SerializeInt("id", id, 0);
  archive.SetPass(2);
  if (result != LSOK) return result;
  record_ = nullptr;
  if (id < 0) return LSOK;
  // With a saved id of 7, the owner's identity gives the diary, the subject gives the page and the
  // page is searched for record 7. If a step finds nothing, the link stays null and loading still
  // succeeds.
  const Identity* const identity = CurrentMissionPersons().IdentityOf(owner_.Get());
  const DiaryPage* const page = identity != nullptr ? identity->GetDiary().GetPage(subject_.CStr()) : nullptr;
  if (page != nullptr) record_ = page->FindRecord(id);
  return LSOK;
}

GameData* CreateGameDataTask(ParamArchive*) { return new GameDataTask(); }

GameData* CreateGameDataDiaryRecord(ParamArchive*) { return new GameDataDiaryRecord(); }

// A null task still gives a value of type TASK, one that reads as "No task".
GameValue CreateTaskValue(Task* task) { return GameValue(new GameDataTask(task)); }

Task* GetTaskFromValue(const GameValue& value) {
  if (value.GetType() != GameTask) return nullptr;
  const GameData* const data = value.GetData();
  return data != nullptr ? static_cast<const GameDataTask*>(data)->GetTask() : nullptr;
}
