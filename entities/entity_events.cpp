/*
 * Turns event names into numbers and back, keeps the run-time handlers of one event, and raises
 * the network update through an installable hook. A handler list hands out ids, runs or evaluates
 * its handlers on a copy of itself, and loads and saves itself through the archive, filling the
 * list in the first load pass. The name tables are fixed; the hook and its report flag are the
 * state shared by the whole process.
 */
#include "entities/entity_events.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "config/param_archive.h"
#include "config/param_archive_member.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "exprscript/game_value.h"

// The place in this list is the event's number, so "Killed" is 0, "Fuel" 10 and "UserAnimDone" 55.
// Inserting or reordering names renumbers the events after them. The list must fill all
// kEntityEventCount places: one left out would be a null pointer, which the name index passes to
// strlen.
const char* const kEntityEventNames[kEntityEventCount] = {
    "Killed", "Hit", "Engine", "GetIn", "GetOut", "Fired", "FiredNear", "IncomingMissile", "Dammaged", "Gear",
    "Fuel", "AnimChanged", "AnimDone", "Init", "Thrown", "Delete", "LandedTouchDown", "LandedStopped",
    "HandleDamage", "HitPart", "Suppressed", "AttachTo", "HandleHeal", "HandleIdentity", "AnimStateChanged",
    "Local", "SelectedActionChanged", "SelectedActionPerformed", "SelectedRotorLibActionChanged",
    "SelectedRotorLibActionPerformed", "ControlsShifted", "PowerOn", "PowerOff", "ItemAttached",
    "ItemDetached", "CargoIn", "CargoOut", "CargoMove", "ItemIntoHands", "ItemOutOfHands",
    "ItemLocationChanged", "InventoryIn", "InventoryOut", "InventoryLocked", "InventoryUnlocked",
    "OnSetCaptive", "VariableSynchronized", "Used", "AnimHook", "Restore", "OnEnter", "OnLeave",
    "OnWaterEnter", "OnWaterExit", "OnAfterLoad", "UserAnimDone"};

namespace entity_events {
namespace {

// The event numbers by the length of their names, each length's in table
// order: a name is compared only with the names as long as itself.
class EventNamesByLength {
 public:
  // The length of the longest name, "SelectedRotorLibActionPerformed". A longer name added to the
  // table would be left out of the index and not found until this grows.
  static constexpr size_t kLongest = 31;

  EventNamesByLength() {
    for (int32_t i = 0; i < kEntityEventCount; ++i) {
      const size_t length = std::strlen(kEntityEventNames[i]);
      if (length <= kLongest) byLength_[length].push_back(static_cast<int8_t>(i));
    }
  }

  // "fuel" has four letters, so it is compared with Gear, Fuel, Init and Used alone; the case
  // differs, memcmp fails, StrICmp matches and the answer is 10. Equal lengths also keep memcmp
  // inside both strings.
  int32_t Find(const char* name) const {
    const size_t length = std::strlen(name);
    if (length > kLongest) return kEntityEventCount;
    for (const int8_t event : byLength_[length]) {
      const char* const known = kEntityEventNames[event];
      // Scripts nearly always write the name as listed.
      if (std::memcmp(known, name, length) == 0 || StrICmp(known, name) == 0) return event;
    }
    return kEntityEventCount;
  }

 private:
  std::array<std::vector<int8_t>, kLongest + 1> byLength_;
};

}  // namespace
}  // namespace entity_events

int32_t EntityEventTypeFromName(const char* name) {
  if (name == nullptr) return kEntityEventCount;
  // Built on the first call with a name and only read afterwards.
  static const entity_events::EventNamesByLength names;
  return names.Find(name);
}

const char* EntityEventName(int32_t event) {
  return event >= 0 && event < kEntityEventCount ? kEntityEventNames[event] : "";
}

namespace {

// These numbers are a separate set from the entity events: "ControlsShifted" is 5 here and 30
// there, so the two must not be mixed.
constexpr const char* kUIActionEventNames[kUIActionEventCount] = {
    "Ended", "SelectedActionPerformed", "SelectedRotorLibActionPerformed", "SelectedActionChanged",
    "SelectedRotorLibActionChanged", "ControlsShifted"};

}  // namespace

int32_t UIActionEventFromName(const char* name) {
  if (name == nullptr) return kUIActionEventCount;
  for (int32_t i = 0; i < kUIActionEventCount; ++i) {
    if (StrICmp(kUIActionEventNames[i], name) == 0) return i;
  }
  return kUIActionEventCount;
}

const char* UIActionEventName(int32_t event) {
  return event >= 0 && event < kUIActionEventCount ? kUIActionEventNames[event] : "";
}

int32_t EventHandlers::Add(const RString& text) {
  // Checked before the id is taken, so a refused handler uses up no number.
  if (handlers_.Size() >= kMaxEntityScriptRecords) {
    LstF("An entity's event keeps at most %d handlers: one more is refused", kMaxEntityScriptRecords);
    return -1;
  }
  // Ids count up and are not list positions: after adding 0 and 1 and removing 0, the next handler
  // gets 2 and stands at index 1.
  const int32_t id = nextId_++;
  handlers_.Add(EventHandler(id, text));
  return id;
}

bool EventHandlers::Remove(int32_t id) {
  for (int i = 0; i < handlers_.Size(); ++i) {
    // Loaded records may share an id, since a missing one reads as 0; one call then removes just
    // the first of them.
    if (handlers_[i].id == id) {
      handlers_.Delete(i);
      return true;
    }
  }
  return false;
}

namespace {

using ArchiveMember = ParamArchiveMember;

}  // namespace

LSError EventHandler::Serialize(ParamArchive& archive) {
  if (const LSError error = SerializeWithDefault(archive, "id", id, 0); error != LSOK) return error;
  return SerializeWithDefault(archive, "handler", text);
}

namespace entity_events {
namespace {

// The member classes of a "handlers" class that has no "items": every
// member in order, whatever its name.
LSError LoadUncountedHandlers(ParamArchive& items, AutoArray<EventHandler>& handlers) {
  const ClassEntry* const list = items.GetCurrentClass();
  const int32_t members = list != nullptr ? list->GetEntryCount() : 0;
  handlers.Clear();
  for (int32_t i = 0; i < members; ++i) {
    const std::unique_ptr<ClassEntry> member = list->GetEntryByIndex(i);
    if (member == nullptr) continue;
    // Tested before the member is opened, so the records past the limit are not read at all.
    if (handlers.Size() >= kMaxEntityScriptRecords) {
      LstF("An entity's event handlers: %d records, the first %d kept", members, kMaxEntityScriptRecords);
      break;
    }
    const RString name = member->GetName();
    ArchiveMember item(items, name.CStr());
    if (!item.IsOpen()) return items.OnError(LSNoEntry, name.CStr());
    EventHandler handler;
    // An error ends the load at once; the handlers read before it stay in the list.
    if (const LSError error = handler.Serialize(item.Child()); error != LSOK) return error;
    handlers.Add(std::move(handler));
  }
  return LSOK;
}

}  // namespace
}  // namespace entity_events

LSError EventHandlers::Serialize(ParamArchive& archive) {
  // The counter goes first and is written even for an empty list, so that ids given out before the
  // save are not given out again after the load.
  if (const LSError error = SerializeWithDefault(archive, "nextid", nextId_, 0); error != LSOK) return error;
  constexpr const char* kHandlers = "handlers";
  if (archive.IsSaving() && handlers_.Size() == 0) return LSOK;
  if (archive.IsLoading() && !archive.Exists(kHandlers)) {
    // Only the first pass empties the list; a later pass must leave alone what has been set up
    // since.
    if (archive.GetPass() == 1) handlers_.Clear();
    return LSOK;
  }
  if (archive.IsLoading() && archive.GetPass() == 1) {
    ArchiveMember list(archive, kHandlers);
    if (list.IsOpen() && !list.Child().Exists("items")) {
      return entity_events::LoadUncountedHandlers(list.Child(), handlers_);
    }
  }
  // The records were read in the first pass. Reading them again would resize and overwrite the
  // list.
  if (archive.IsLoading() && archive.GetPass() != 1) return LSOK;
  return SerializeRecordArray(
      archive, kHandlers, handlers_.Size(), "An entity's event handlers",
      [this](int32_t count) { handlers_.Resize(count); },
      [this](ParamArchive& item, int32_t index) { return handlers_[index].Serialize(item); });
}

void EventHandlers::RunAll(const GameValue& arguments, const char* what) const {
  if (handlers_.Size() == 0) return;
  // A handler removed by an earlier one still runs this time, and one added now waits for the next
  // event.
  const AutoArray<EventHandler> copy = handlers_;
  for (const EventHandler& handler : copy) handler.Run(arguments, what);
}

GameValue EventHandlers::EvaluateAll(const GameValue& arguments, const char* what) const {
  GameValue last;
  const AutoArray<EventHandler> copy = handlers_;
  // Each answer replaces the one before, so earlier handlers run for their side effects only.
  for (const EventHandler& handler : copy) last = handler.Evaluate(arguments, what);
  return last;
}

namespace {
std::atomic<EntityNetworkUpdateHook> gNetworkUpdateHook{nullptr};
std::atomic<bool> gNetworkUpdateAbsentReported{false};
}  // namespace

void InstallEntityNetworkUpdateHook(EntityNetworkUpdateHook hook) {
  gNetworkUpdateHook.store(hook, std::memory_order_release);
}

void RaiseEntityNetworkUpdate(Entity& entity) {
  // Read once into a local, so that a null installed between the test and the call cannot be what
  // gets called.
  const EntityNetworkUpdateHook hook = gNetworkUpdateHook.load(std::memory_order_acquire);
  if (hook != nullptr) {
    hook(entity);
    return;
  }
  // The flag is not reset when a hook is installed or taken away, so the line appears at most once
  // per process.
  if (!gNetworkUpdateAbsentReported.exchange(true))
    LstF("%s", "The entity network update event: not present in this build");
}
