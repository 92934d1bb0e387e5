#pragma once
// The events scripts attach handlers to on an EntityAI, by the number that
// is their place in the table, and the list the handlers of one event are
// kept in.

#include <cstdint>
#include <functional>

#include "banks/streams/load_save_error.h"
#include "config/serialize_class.h"
#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"
#include "entities/archive_defaults.h"

class Entity;
class GameValue;
class ParamArchive;

// Raised after every successful network transfer of an entity. The game
// layer installs its broadcast of the engine event; until then nothing is
// raised, said once in the report log. Installing null goes back to that.
using EntityNetworkUpdateHook = void (*)(Entity& entity);
void InstallEntityNetworkUpdateHook(EntityNetworkUpdateHook hook);
void RaiseEntityNetworkUpdate(Entity& entity);

inline constexpr int32_t kEntityEventCount = 56;
// The names, in the order of their numbers.
extern const char* const kEntityEventNames[kEntityEventCount];
// The number of the name (case ignored); kEntityEventCount for a name that
// is not in the table.
int32_t EntityEventTypeFromName(const char* name);
// The name of the number; empty for a number outside the table.
const char* EntityEventName(int32_t event);

// The events of the UI actions, by the same rules; a name not in their
// table gives kUIActionEventCount.
inline constexpr int32_t kUIActionEventCount = 6;
int32_t UIActionEventFromName(const char* name);
const char* UIActionEventName(int32_t event);

// The most values a raised event's argument array holds, the entity
// included; a longer one is cut with one report line.
inline constexpr int32_t kMaxEventArguments = 64;

// The most handlers of one event, and the most user actions, an entity keeps.
inline constexpr int32_t kMaxEntityScriptRecords = 1024;

// One run-time handler: its id and its script text.
class EventHandler final : public SerializeClass {
 public:
  EventHandler() = default;
  EventHandler(int32_t handlerId, const RString& handlerText) : id(handlerId), text(handlerText) {}

  // Runs the text once as statements in the World's mission namespace,
  // "_this" the arguments in a local space of this run alone; a script
  // error ends only this run. Nothing without a World. `what` names the
  // run in the interpreter's reports.
  void Run(const GameValue& arguments, const char* what = "event handler") const;
  // The same, answering the last statement's value; nil without a World.
  GameValue Evaluate(const GameValue& arguments, const char* what = "event handler") const;

  // Always written.
  bool IsDefaultValue(ParamArchive&) const override { return false; }
  // "id" (0 by default) and "handler" (empty by default).
  LSError Serialize(ParamArchive& archive) override;
  void LoadDefaultValues(ParamArchive&) override {
    id = 0;
    text = RString();
  }

  int32_t id = 0;
  RString text;
};

// The handlers of one event in the order of addition, and the id the next
// one gets; ids never repeat, also after removals and clears.
class EventHandlers final : public SerializeClass {
 public:
  // The new handler's id; -1 (one line) when the list is full.
  int32_t Add(const RString& text);
  // Removes the first handler with the id; false when there is none.
  bool Remove(int32_t id);
  // Removes every handler and its storage; the next id stays.
  void Clear() { handlers_.Clear(); }
  bool IsEmpty() const { return handlers_.Size() == 0; }
  int32_t NextId() const { return nextId_; }
  int32_t Count() const { return handlers_.Size(); }
  const EventHandler& Get(int32_t index) const { return handlers_[index]; }

  // Every handler in order, each with the arguments; a copy of the list
  // runs, so a handler may add or remove handlers meanwhile.
  void RunAll(const GameValue& arguments, const char* what = "event handler") const;
  // Every handler in order; the last one's value, nil for an empty list.
  GameValue EvaluateAll(const GameValue& arguments, const char* what = "event handler") const;

  bool IsDefaultValue(ParamArchive&) const override { return false; }
  // "nextid" (0 by default), then the class "handlers" with "items" and
  // one "Item%d" class per handler, written only when there are handlers.
  // A load without "handlers" empties the list; one without "items" reads
  // every member class of "handlers" in order, whatever its name. At most
  // kMaxEntityScriptRecords are read (a longer list keeps its first, one
  // line).
  LSError Serialize(ParamArchive& archive) override;
  void LoadDefaultValues(ParamArchive&) override {
    nextId_ = 0;
    handlers_.Clear();
  }

 private:
  int32_t nextId_ = 0;
  AutoArray<EventHandler> handlers_;
};

// Whether a World is installed: run-time handlers run only in one.
bool IsEntityWorldInstalled();

