/*
 * Script commands that build and take apart diary links and put subjects and records into a
 * person's diary. The commands that take a person resolve the value to a world object and then to
 * its identity among the current mission's persons; without an identity the diary is left alone
 * and a neutral value is returned. Arguments are checked before the diary is changed, so a
 * rejected call adds nothing. A link names its target by a key made of a kind and an id, so a
 * record or a task can be linked once it exists.
 */
#include "bindings/commands/handlers/diary_commands.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "core/diagnostics.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "bindings/commands/values/task_values.h"
#include "missions/tasks/diary_link.h"
#include "missions/tasks/identity.h"
#include "missions/tasks/mission_persons.h"
#include "objects/object.h"

namespace diary_commands {

// The object is handed out even when it has no identity, so a caller has to test the returned
// identity and not the object.
Identity* IdentityOfValue(const GameValue& value, Object** person = nullptr) {
  Object* const object = GameValueToWorldObject(value);
  if (person != nullptr) *person = object;
  return object != nullptr ? CurrentMissionPersons().IdentityOf(object) : nullptr;
}

// Keeps the failure answer of the same script type as a success; CreateDiaryLink tests such a
// value for a missing record and answers "".
GameValue NullRecord() { return GameValue(new GameDataDiaryRecord()); }

}  // namespace diary_commands

GameValue CreateDiaryLink(GameState* state, const GameValue& operand) {
  const GameArrayType& elements = operand.GetArray();
  // The size comes first because the elements are indexed right after it; || stops before
  // elements[0] is read from a short array.
  if (!CheckArraySize(*state, elements, 3) || !CheckType(*state, elements[0], GameString)) return GameValue("");
  // Large enough for the longest key: "Unit" and a signed 64-bit id take at most 24 characters.
  char key[64] = "";
  const GameValue& selector = elements[1];
  if (selector.GetType() == GameObject) {
    Object* const object = GameValueToWorldObject(selector);
    // An object without an identity gets no link, although the key itself needs just the object's
    // id.
    if (object == nullptr || CurrentMissionPersons().IdentityOf(object) == nullptr) return GameValue("");
    std::snprintf(key, sizeof key, "Unit%" PRId64, object->GetObjectIdValue());
  } else if (selector.GetType() == GameTask) {
    const Task* const task = GetTaskFromValue(selector);
    if (task == nullptr) return GameValue("");
    std::snprintf(key, sizeof key, "Task%d", task->GetId());
  } else if (selector.GetType() == GameDiaryRecord) {
    const DiaryRecord* const record = static_cast<const GameDataDiaryRecord*>(selector.GetData())->GetRecord();
    if (record == nullptr) return GameValue("");
    std::snprintf(key, sizeof key, "Record%d", record->id);
  } else {
    state->TypeError(GameDiaryRecord, selector.GetType());
    return GameValue("");
  }
  // Checked after the selector, so when both are of a wrong type the error names the selector's.
  if (!CheckType(*state, elements[2], GameString)) return GameValue("");
  return GameValue(RString(MakeDiaryLink(elements[0].GetString().CStr(), key, elements[2].GetString().CStr()).c_str()));
}

GameValue ProcessDiaryLink(GameState*, const GameValue& link) {
  // No diary screen exists to open at the key.
  ParseDiaryLink(link.GetString().CStr());
  return {};
}

// Answers the position that AddDiaryPage gives, or -1 when the person has no identity or an
// argument is refused.
GameValue CreateDiarySubject(GameState* state, const GameValue& person, const GameValue& operand) {
  Identity* const identity = diary_commands::IdentityOfValue(person);
  if (identity == nullptr) return GameValue(-1.0f);
  const GameArrayType& elements = operand.GetArray();
  // Two or three elements are accepted; the third is the picture and stays "" when left out.
  if (elements.Size() != 2 && elements.Size() != 3) {
    state->SetError(EvalDim, {elements.Size(), 3});
    return GameValue(-1.0f);
  }
  RString picture("");
  if (elements.Size() == 3) {
    if (!CheckType(*state, elements[2], GameString)) return GameValue(-1.0f);
    picture = elements[2].GetString();
  }
  if (!CheckType(*state, elements[1], GameString) || !CheckType(*state, elements[0], GameString)) {
    return GameValue(-1.0f);
  }
  const int32_t position = identity->AddDiaryPage(elements[0].GetString(), elements[1].GetString(), picture);
  return GameValue(static_cast<float>(position));
}

// The operand is [subject, text, task, state], the last two optional. Later elements are checked
// before earlier ones, so the first wrong one from the end, not from the start, decides the error.
GameValue CreateDiaryRecord(GameState* state, const GameValue& personValue, const GameValue& operand) {
  Object* person = nullptr;
  Identity* const identity = diary_commands::IdentityOfValue(personValue, &person);
  if (identity == nullptr) return diary_commands::NullRecord();
  const GameArrayType& elements = operand.GetArray();
  if (elements.Size() < 2 || elements.Size() > 4) {
    state->SetError(EvalDim, {elements.Size(), 4});
    return diary_commands::NullRecord();
  }
  int32_t taskState = TSNone;
  if (elements.Size() == 4) {
    if (!CheckType(*state, elements[3], GameString)) return diary_commands::NullRecord();
    const RString name = elements[3].GetString();
    taskState = TaskStateFromName(name.CStr());
    // A misspelt state does not fail the command: it is logged and the record is still made, with
    // TSNone as when no state is given.
    if (taskState == EnumNameTable::kNotFound) {
      LstF("Unknown task state: %s", name.CStr());
      taskState = TSNone;
    }
  }
  Task* task = nullptr;
  if (elements.Size() >= 3) {
    if (!CheckType(*state, elements[2], GameTask)) return diary_commands::NullRecord();
    // The type check admits a task value that holds no task; the null is then passed on as if no
    // task had been given.
    task = GetTaskFromValue(elements[2]);
  }
  if (!CheckType(*state, elements[0], GameString)) return diary_commands::NullRecord();
  RString title("");
  RString text;
  // ["Notes", ["Day 1", "Rain"]] gives the title "Day 1" and the text "Rain"; ["Notes", "Rain"]
  // leaves the title empty.
  if (elements[1].GetType() == GameArray) {
    const GameArrayType& pair = elements[1].GetArray();
    if (!CheckArraySize(*state, pair, 2) || !CheckType(*state, pair[0], GameString) ||
        !CheckType(*state, pair[1], GameString)) {
      return diary_commands::NullRecord();
    }
    title = pair[0].GetString();
    text = pair[1].GetString();
  } else {
    if (!CheckType(*state, elements[1], GameString)) return diary_commands::NullRecord();
    text = elements[1].GetString();
  }
  const RString subject = elements[0].GetString();
  DiaryRecord* const record =
      identity->AddDiaryRecord(subject.CStr(), title, text, task, taskState, nullptr, nullptr, true);
  return GameValue(new GameDataDiaryRecord(person, subject, record));
}

GameValue SelectDiarySubject(GameState*, const GameValue& person, const GameValue& subject) {
  if (Identity* const identity = diary_commands::IdentityOfValue(person)) identity->SetCurrentSubject(subject.GetString());
  return {};
}

GameValue DiarySubjectExists(GameState*, const GameValue& person, const GameValue& subject) {
  const Identity* const identity = diary_commands::IdentityOfValue(person);
  // FindPage answers an index, and the first page is 0, so the test is >= 0 and not a truth test.
  return GameValue(identity != nullptr && identity->GetDiary().FindPage(subject.GetString().CStr()) >= 0);
}
