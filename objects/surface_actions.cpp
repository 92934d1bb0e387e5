/*
 * Offers, tests and runs scripted actions that belong to a terrain surface instead of an object.
 * GetSurfaceActions packs surface name, list index and position into the bytes of each offer. When
 * an action comes back, ExecuteSurfaceAction and SurfaceActionAllowed unpack those bytes through
 * EntryOf, look the record up again and build a fresh script scope from them. Nothing is kept
 * between the calls, so the bytes and the surface table together must be enough to find the entry.
 */
#include "objects/surface_actions.h"

#include <cstring>

#include "core/strings/rstring.h"
#include "objects/object_action_scope.h"

namespace surface_actions {

// Lowest byte first whatever the machine's own order: 0x01020304 is appended as 04 03 02 01.
void PutWord(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
  // There is no bounds check, so the caller must know that at + 3 lies inside the vector. Each
  // byte is widened to unsigned before its shift, as a promoted int could overflow when shifted by
  // 24.
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

void PutFloat(std::vector<uint8_t>& out, float value) {
  uint32_t word;
  // Copies the bit pattern; reading the float through an integer pointer would be undefined
  // behaviour.
  std::memcpy(&word, &value, sizeof word);
  PutWord(out, word);
}

float FloatAt(const std::vector<uint8_t>& bytes, size_t at) {
  const uint32_t word = WordAt(bytes, at);
  float value;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

const ObjectActionList* ListOf(const std::string& surface) {
  RString lowered(surface.c_str());
  lowered.Lower();
  return TheSurfaceActions().Find(lowered.CStr());
}

// The entry the action names, with its parameters; null when the surface
// has no such entry.
const ObjectActionRecord* EntryOf(const InputAction& action, SurfaceActionParams& params) {
  std::optional<SurfaceActionParams> read = ReadSurfaceAction(action);
  if (!read) return nullptr;
  // params is filled before the index is checked, so it can hold data even when the answer is
  // null.
  params = std::move(*read);
  const ObjectActionList* const list = ListOf(params.surface);
  // The sign is tested before the cast, since -1 as size_t would become a huge index.
  if (list == nullptr || params.index < 0 || static_cast<size_t>(params.index) >= list->size())
    return nullptr;
  return &(*list)[static_cast<size_t>(params.index)];
}

// The action variables of a surface: its name for "this" and the pointed
// place's [x, z] as "_pos".
class SurfaceScope {
 public:
  SurfaceScope(const std::string& surface, const Vector3& at, Object* person, const char* name)
      : scope_(GameValue(surface.c_str()), person, name) {
    GameArrayType pos;
    pos.Add(GameValue(at.x));
    pos.Add(GameValue(at.z));
    scope_.SetLocal("_pos", GameValue(std::move(pos)));
  }
  object_action_scope::ActionScope& Scope() { return scope_; }

 private:
  object_action_scope::ActionScope scope_;
};

}  // namespace surface_actions

InputAction MakeSurfaceAction(const std::string& surface, int32_t index, const Vector3& at) {
  InputAction action;
  action.type = kSurfaceActionType;
  // Length word, name, index word and three floats: a five-letter name takes 4 + 5 + 4 + 12 = 25
  // bytes.
  action.params.reserve(4 + surface.size() + 4 + 12);
  surface_actions::PutWord(action.params, static_cast<uint32_t>(surface.size()));
  action.params.insert(action.params.end(), surface.begin(), surface.end());
  surface_actions::PutWord(action.params, static_cast<uint32_t>(index));
  for (const float coordinate : {at.x, at.y, at.z}) surface_actions::PutFloat(action.params, coordinate);
  return action;
}

std::optional<SurfaceActionParams> ReadSurfaceAction(const InputAction& action) {
  const std::vector<uint8_t>& bytes = action.params;
  if (action.type != kSurfaceActionType || bytes.size() < 4) return std::nullopt;
  const uint32_t length = surface_actions::WordAt(bytes, 0);
  // The exact size match keeps every later read in bounds. With a length of 5 the index sits at
  // byte 9 and the floats at 13, 17 and 21. Testing the cap first also keeps the sum from wrapping
  // where size_t has 32 bits.
  if (length > kMaxSurfaceNameLength || bytes.size() != 4 + size_t{length} + 4 + 12)
    return std::nullopt;
  SurfaceActionParams params;
  params.surface.assign(bytes.begin() + 4, bytes.begin() + 4 + length);
  size_t at = 4 + length;
  params.index = static_cast<int32_t>(surface_actions::WordAt(bytes, at));
  at += 4;
  params.position = {surface_actions::FloatAt(bytes, at), surface_actions::FloatAt(bytes, at + 4),
                     surface_actions::FloatAt(bytes, at + 8)};
  return params;
}

void GetSurfaceActions(const std::string& surface, Object* person, const Vector3& at,
                       std::vector<ObjectActionOffer>& out) {
  const ObjectActionList* const list = surface_actions::ListOf(surface);
  if (list == nullptr) return;
  surface_actions::SurfaceScope scope(surface, at, person, "SurfaceAction");
  for (size_t j = 0; j < list->size(); ++j) {
    const ObjectActionRecord& record = (*list)[j];
    if (!scope.Scope().ConditionHolds(record, "SurfaceAction")) continue;
    ObjectActionOffer& offer = out.emplace_back();
    // j counts the whole list, not just the offers made: if entry 0 fails its condition and entry
    // 1 holds, the single offer carries index 1, which EntryOf needs to find the same record.
    offer.offered.action = MakeSurfaceAction(surface, static_cast<int32_t>(j), at);
    offer.priority = record.priority;
    offer.offered.priority = object_action_scope::MenuPriority(record.priority);
    offer.offered.showWindow = record.showWindow;
    offer.offered.hideOnUse = record.hideOnUse;
  }
}

// The condition is not evaluated here; SurfaceActionAllowed answers that separately. True means
// that the entry was found and its statement started, not what the statement achieved.
bool ExecuteSurfaceAction(const InputAction& action, Object* person) {
  SurfaceActionParams params;
  const ObjectActionRecord* const record = surface_actions::EntryOf(action, params);
  if (record == nullptr) return false;
  surface_actions::SurfaceScope scope(params.surface, params.position, person, record->name.CStr());
  scope.Scope().RunStatement(*record);
  return true;
}

bool SurfaceActionAllowed(const InputAction& action, Object* person) {
  SurfaceActionParams params;
  const ObjectActionRecord* const record = surface_actions::EntryOf(action, params);
  if (record == nullptr) return false;
  // Uses the same "_name" as GetSurfaceActions, so a condition that reads it sees the same value
  // at both times.
  surface_actions::SurfaceScope scope(params.surface, params.position, person, "SurfaceAction");
  return scope.Scope().ConditionHolds(*record, "SurfaceAction");
}
