#pragma once
// The script values "TASK" and "DIARY_RECORD": links that never keep their
// task or record alive, so a value whose task was removed reads as null.

#include "core/links/llink.h"
#include "exprscript/game_type.h"
#include "exprscript/game_value.h"
#include "missions/tasks/diary.h"
#include "missions/tasks/task.h"
#include "objects/object_link.h"

const GameTypeInfo& TaskTypeInfo();
const GameTypeInfo& DiaryRecordTypeInfo();
extern const GameType GameTask;
extern const GameType GameDiaryRecord;

class GameDataTask final : public GameData {
 public:
  explicit GameDataTask(Task* task = nullptr) : link_(task) {}
  Task* GetTask() const { return link_.Get(); }

  const GameType& GetType() const override { return GameTask; }
  Ref<GameData> Clone() const override { return new GameDataTask(link_.Get()); }
  // "Task %s (id %d)", or "No task".
  RString GetText() const override;
  // Both link the same task, or both are null.
  bool IsEqualTo(const GameData& other) const override;
  const char* GetTypeName() const override { return "task"; }
  // The task link under "Value", resolved on the second loading pass.
  LSError Serialize(ParamArchive& archive) override;

 private:
  LLink<Task> link_;
};

class GameDataDiaryRecord final : public GameData {
 public:
  GameDataDiaryRecord() = default;
  GameDataDiaryRecord(Object* owner, RString subject, DiaryRecord* record)
      : owner_(owner), subject_(std::move(subject)), record_(record) {}
  DiaryRecord* GetRecord() const { return record_.Get(); }

  const GameType& GetType() const override { return GameDiaryRecord; }
  Ref<GameData> Clone() const override;
  // The record's text, or "No diary record".
  RString GetText() const override;
  bool IsEqualTo(const GameData& other) const override;
  const char* GetTypeName() const override { return "diary record"; }
  // "Owner", "subject" and the record's "id", found again on the second
  // loading pass in the owner's diary page of that subject.
  LSError Serialize(ParamArchive& archive) override;

 private:
  ObjectLink owner_;
  RString subject_;
  LLink<DiaryRecord> record_;
};

GameData* CreateGameDataTask(ParamArchive* archive);
GameData* CreateGameDataDiaryRecord(ParamArchive* archive);

GameValue CreateTaskValue(Task* task);
// The task of a task value; null for the null task, a dead one and any
// other value.
Task* GetTaskFromValue(const GameValue& value);
