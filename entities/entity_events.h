#pragma once
// The events scripts attach handlers to on an EntityAI, by the number that
// is their place in the table, and the list the handlers of one event are
// kept in.

#include <cstdint>
#include <functional>

#include "banks/streams/load_save_error.h"
#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"

class Entity;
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

struct EventHandler {
  int32_t id = 0;
  RString text;
};

// The handlers of one event in the order of addition, and the id the next
// one gets; ids are never reused.
class EventHandlerList {
 public:
  // The new handler's id; -1 (one line) when the list is full.
  int32_t Add(const RString& text);
  // Removes the first handler with the id; false when there is none.
  bool Remove(int32_t id);
  // Removes every handler; the counter stays.
  void Clear() { handlers_.Clear(); }
  int32_t NextId() const { return nextId_; }
  int32_t Count() const { return handlers_.Size(); }
  const EventHandler& Get(int32_t index) const { return handlers_[index]; }
  // "nextid" and the record array "handlers" (each "id" and "handler").
  LSError Serialize(ParamArchive& archive);

 private:
  int32_t nextId_ = 0;
  AutoArray<EventHandler> handlers_;
};

// A member with a default: a save skips a value equal to it, a load in
// the first pass that finds nothing sets it.
LSError SerializeWithDefault(ParamArchive& archive, const char* name, int32_t& value, int32_t defaultValue);
LSError SerializeWithDefault(ParamArchive& archive, const char* name, float& value, float defaultValue);
LSError SerializeWithDefault(ParamArchive& archive, const char* name, bool& value, bool defaultValue);
// The default is the empty text.
LSError SerializeWithDefault(ParamArchive& archive, const char* name, RString& value);

// The records of an array as the member class `name` with "items" and one
// class "Item%d" per record. Loading in pass 1 sizes the array through
// resize with the count the file gives, at most the cap (a longer list
// keeps its first records, one line naming `what`); serializeOne handles
// one record's class. A class missing on load is LSNoEntry.
using RecordResize = std::function<void(int32_t count)>;
using RecordSerialize = std::function<LSError(ParamArchive& item, int32_t index)>;
LSError SerializeRecordArray(ParamArchive& archive, const char* name, int32_t count, const char* what,
                             const RecordResize& resize, const RecordSerialize& serializeOne);
