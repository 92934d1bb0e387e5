/*
 * Turns configured actions into records grouped by lower-case model name, offers those whose
 * conditions hold and runs the chosen one. Loading fills two hash tables and compiles each
 * condition and statement on the way. From then on an object action travels as a target id and the
 * record's position in its model's list, so list order gives those bytes their meaning. A player's
 * request passes a chain of checks and then goes through the same test and run functions that
 * other callers use. Scripts, menus and the request world sit behind atomic pointers that fall
 * back to defaults.
 */
#include "objects/object_actions.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/containers/hash_prime.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "exprscript/source_doc.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object.h"
#include "objects/object_action_scope.h"
#include "objects/surface_actions.h"

namespace object_actions {

// One string backs every empty slot. Copies share its text, which is what the pointer tests below
// rely on; a string built separately from the same characters would not pass as the sentinel.
const RString& EmptyKey() {
  static const RString key("::NULL::");
  return key;
}
const RString& ErasedKey() {
  static const RString key("::ZOMBIE::");
  return key;
}
// Sentinels are told by their shared text, not by comparing characters.
bool IsEmpty(const RString& key) {
  return key.CStr() == EmptyKey().CStr();
}
bool IsErased(const RString& key) {
  return key.CStr() == ErasedKey().CStr();
}

// Null becomes an empty string. Table loading and ListOf both lower names here, so a model finds
// its list whatever case either side uses.
RString Lowered(const char* text) {
  RString lowered(text != nullptr ? text : "");
  lowered.Lower();
  return lowered;
}

// A missing entry and a class of that name both give empty text, which for a condition means that
// the action is offered unconditionally.
RString OptionalText(const ParamEntry& owner, const char* name) {
  const ParamEntryPtr entry = owner.FindEntry(name);
  return entry && !entry->IsClass() ? entry->GetValueString() : RString();
}

// Compiles the text; a text that does not compile is reported and gives no code.
void Compile(const RString& text, bool statements, GameDataNamespace* space,
             GameInstructionList& out, const ParamEntry& owner, const char* what) {
  // Cleared before the early return, so that a record loaded a second time with an empty text does
  // not keep its old code.
  out.Clear();
  if (text.IsEmpty()) return;
  GameState& state = GlobalGameState();
  const SourceDoc doc(text);
  SourceDocPos position(doc);
  if (statements) {
    state.CompileStatements(doc, position, out, false, space);
  } else {
    state.CompileExpression(doc, position, out, space);
  }
  // The error state is shared by all users of the global game state, so it is read right after
  // compiling and reset below; otherwise the next text would seem to fail as well. Dropping the
  // code makes ConditionHolds answer false for this record.
  if (state.GetLastErrorCode() != EvalOK) {
    LstF("%s: %s does not compile: %s", owner.GetContext().CStr(), what,
         state.GetLastErrorText().CStr());
    out.Clear();
    state.SetError(EvalOK);
  }
}

const ObjectActionList* ListOf(const Object& object) {
  const LODShape* const model = object.GetShape();
  if (model == nullptr) return nullptr;
  // The list stays the table's property: the pointer ends when the model's list is replaced or
  // erased, or the table is cleared.
  return TheObjectActions().Find(Lowered(model->name.CStr()).CStr());
}

// Each default serves while the pointer beside it is null, so callers get a reference without
// testing. The pointers own nothing; an installed object has to outlive its use.
const ObjectActionScripts gStandIn;
std::atomic<const ObjectActionScripts*> gScripts{nullptr};
const ObjectActionMenus gNoMenus;
std::atomic<const ObjectActionMenus*> gMenus{nullptr};
const ObjectActionRequestWorld gNoRequestWorld;
std::atomic<const ObjectActionRequestWorld*> gRequestWorld{nullptr};

}  // namespace object_actions

// --- records
// ---------------------------------------------------------------------------------------

void ObjectActionRecord::Load(const ParamEntry& action, GameDataNamespace* space) {
  name = action.GetName();
  displayName = object_actions::OptionalText(action, "displayName");
  condition = object_actions::OptionalText(action, "condition");
  statement = object_actions::OptionalText(action, "statement");
  // These three members keep their present values when the entry is absent. The table loads into a
  // newly added record, so there they keep the values a new record starts with.
  if (const ParamEntryPtr entry = action.FindEntry("priority")) priority = entry->GetFloat();
  if (const ParamEntryPtr entry = action.FindEntry("showWindow")) showWindow = entry->GetBool();
  if (const ParamEntryPtr entry = action.FindEntry("hideOnUse")) hideOnUse = entry->GetBool();
  object_actions::Compile(condition, false, space, compiledCondition, action, "condition");
  object_actions::Compile(statement, true, space, compiledStatement, action, "statement");
  memoryPoints.Clear();
  if (const ParamEntryPtr points = action.FindEntry("memoryPoints"); points && points->IsArray()) {
    for (int i = 0; i < points->GetSize(); ++i) memoryPoints.Add(points->GetItem(i).GetValue());
  }
}

// --- the table
// --------------------------------------------------------------------------------------

ObjectActionTable::ObjectActionTable() = default;

uint32_t ObjectActionTable::Hash(const char* key) {
  return static_cast<uint32_t>(HashAndLength(key));
}

// Packs the length into the upper 32 bits and the hash into the lower. For "ab" the hash is 97 *
// 33 + 98 = 3299 and the length 2. Unsigned wrap-around is part of the scheme, so the eight-byte
// step and the byte-wise tail agree on the result.
uint64_t ObjectActionTable::HashAndLength(const char* key) {
  // hash = hash * 33 + byte, eight bytes at a step over the known length:
  // the products of the bytes do not wait for each other.
  constexpr uint32_t k33[9] = {1u,        33u,         1089u,       35937u,     1185921u,
                               39135393u, 1291467969u, 3963737313u, 1954312449u};
  const size_t length = std::strlen(key);
  // Read as unsigned, bytes above 127 add the same amount whether or not plain char is signed.
  const auto* c = reinterpret_cast<const unsigned char*>(key);
  const unsigned char* const end = c + length;
  uint32_t hash = 0;
  for (; end - c >= 8; c += 8) {
    hash = hash * k33[8] + c[0] * k33[7] + c[1] * k33[6] + c[2] * k33[5] + c[3] * k33[4] +
           c[4] * k33[3] + c[5] * k33[2] + c[6] * k33[1] + c[7];
  }
  for (; c != end; ++c) hash = hash * 33u + *c;
  return static_cast<uint64_t>(length) << 32 | hash;
}

// Linear probing from hash modulo size: 3299 in 23 slots starts at slot 10 and wraps after slot
// 22. An empty slot ends the search, because Insert would have filled it; an erased slot does not,
// because the key may lie beyond it.
int32_t ObjectActionTable::SlotOf(const char* key) const {
  const size_t size = keys_.size();
  if (size == 0) return -1;
  const uint64_t signature = HashAndLength(key);
  const size_t length = static_cast<size_t>(signature >> 32);
  size_t slot = static_cast<uint32_t>(signature) % size;
  for (size_t probes = 0; probes < size; ++probes) {
    const RString& held = keys_[slot];
    if (object_actions::IsEmpty(held)) return -1;
    // The stored hash and length spare the text comparison of every other
    // key; the sentinels never match, as no stored key shares their text.
    if (signatures_[slot] == signature && !object_actions::IsErased(held) &&
        std::memcmp(held.CStr(), key, length) == 0) {
      return static_cast<int32_t>(slot);
    }
    if (++slot == size) slot = 0;
  }
  return -1;
}

const ObjectActionList* ObjectActionTable::Find(const char* lowerModel) const {
  const int32_t slot = SlotOf(lowerModel);
  return slot >= 0 ? values_[static_cast<size_t>(slot)].get() : nullptr;
}

// Rebuilds the arrays with live keys only, asking for twice the expected entries plus one. Ten
// live keys with none erased count as 11 entries and ask for 23 slots; with 4 erased it is 16 and
// 33, with 20 erased 21 and 43.
void ObjectActionTable::Grow() {
  const int32_t extra = erased_ == 0 ? 1 : erased_ < 6 ? 6 : erased_ / 2 + 1;
  const int64_t entries = static_cast<int64_t>(live_) + extra;
  const int32_t size = NextHashPrime(static_cast<int64_t>(static_cast<double>(entries) / 0.5) + 1);
  std::vector<RString> keys(static_cast<size_t>(size), object_actions::EmptyKey());
  std::vector<std::unique_ptr<ObjectActionList>> values(static_cast<size_t>(size));
  std::vector<uint64_t> signatures(static_cast<size_t>(size), 0);
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (object_actions::IsEmpty(keys_[i]) || object_actions::IsErased(keys_[i])) continue;
    // The stored signature places the key again without reading its text. The new arrays hold no
    // erased slots and no duplicates, so the first empty slot is the right one.
    size_t slot = static_cast<uint32_t>(signatures_[i]) % keys.size();
    while (!object_actions::IsEmpty(keys[slot])) {
      if (++slot == keys.size()) slot = 0;
    }
    keys[slot] = keys_[i];
    values[slot] = std::move(values_[i]);
    signatures[slot] = signatures_[i];
  }
  keys_.swap(keys);
  values_.swap(values);
  signatures_.swap(signatures);
  erased_ = 0;
  // With 23 slots this is 12: Insert fills up to 11 of them and grows before using a twelfth.
  threshold_ = static_cast<int32_t>(static_cast<double>(size) * 0.5) + 1;
}

// Takes over the list. A known key gets the new list and its old one is destroyed, which ends
// pointers obtained from Find. False comes back only for the two sentinel texts, and the list
// passed in is then discarded.
bool ObjectActionTable::Insert(const RString& lowerModel, std::unique_ptr<ObjectActionList> list) {
  if (std::strcmp(lowerModel.CStr(), "::NULL::") == 0 ||
      std::strcmp(lowerModel.CStr(), "::ZOMBIE::") == 0) {
    return false;
  }
  // The key is looked up before a free slot is taken: an erased slot may come earlier on its probe
  // path, and filling that one would store the key twice.
  if (const int32_t slot = SlotOf(lowerModel.CStr()); slot >= 0) {
    values_[static_cast<size_t>(slot)] = std::move(list);
    return true;
  }
  // Erased slots count because they lengthen probes as live ones do. After Clear the threshold is
  // 0, so the first Insert grows here, before the modulo below would divide by zero. The loop
  // below has no bound of its own and relies on the free slots this keeps.
  if (live_ + erased_ + 1 >= threshold_) Grow();
  const uint64_t signature = HashAndLength(lowerModel.CStr());
  size_t slot = static_cast<uint32_t>(signature) % keys_.size();
  while (!object_actions::IsEmpty(keys_[slot]) && !object_actions::IsErased(keys_[slot])) {
    if (++slot == keys_.size()) slot = 0;
  }
  if (object_actions::IsErased(keys_[slot])) --erased_;
  keys_[slot] = lowerModel;
  values_[slot] = std::move(list);
  signatures_[slot] = signature;
  ++live_;
  return true;
}

bool ObjectActionTable::Erase(const char* lowerModel) {
  const int32_t slot = SlotOf(lowerModel);
  if (slot < 0) return false;
  // A marker instead of an empty key keeps later keys on the same probe path reachable. The
  // signature stays behind, so SlotOf needs its check for the marker to pass this slot over.
  keys_[static_cast<size_t>(slot)] = object_actions::ErasedKey();
  values_[static_cast<size_t>(slot)].reset();
  --live_;
  ++erased_;
  return true;
}

void ObjectActionTable::Clear() {
  keys_.clear();
  values_.clear();
  signatures_.clear();
  live_ = erased_ = threshold_ = 0;
}

// Adds to what the table holds. Classes naming "House" and "HOUSE" share the key "house", and
// their actions join one list in configuration order; loading again appends once more.
void ObjectActionTable::Load(const ParamEntry& actions, GameDataNamespace* space) {
  const int count = actions.GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr model = actions.GetEntryByIndex(i);
    if (!model->IsClass()) continue;
    const RString key = object_actions::Lowered(model->GetEntry("model")->GetValueString().CStr());
    if (Find(key.CStr()) == nullptr && !Insert(key, std::make_unique<ObjectActionList>())) {
      LstF("%s: model %s refused", model->GetContext().CStr(), key.CStr());
      continue;
    }
    // Find answers const; the table owns the list.
    ObjectActionList& list = *values_[static_cast<size_t>(SlotOf(key.CStr()))];
    const int members = model->GetEntryCount();
    for (int j = 0; j < members; ++j) {
      const ParamEntryPtr action = model->GetEntryByIndex(j);
      // Plain values such as "model" take no index, so an action's index counts action classes
      // only.
      if (!action->IsClass()) continue;
      list.emplace_back().Load(*action, space);
    }
  }
}

ObjectActionTable& TheObjectActions() {
  static ObjectActionTable table;
  return table;
}
ObjectActionTable& TheSurfaceActions() {
  static ObjectActionTable table;
  return table;
}

// Each section is optional on its own: when it is missing or no class, its table stays as it was.
void LoadObjectActionTables(const ParamEntry& config, GameDataNamespace* space) {
  if (const ParamEntryPtr actions = config.FindEntry("CfgObjectActions");
      actions && actions->IsClass()) {
    TheObjectActions().Load(*actions, space);
  }
  if (const ParamEntryPtr actions = config.FindEntry("CfgSurfaceActions");
      actions && actions->IsClass()) {
    TheSurfaceActions().Load(*actions, space);
  }
}

// The acquire load pairs with the exchange in the install function, so a thread that sees a new
// pointer also sees what was written to the object before it was installed.
const ObjectActionScripts& TheObjectActionScripts() {
  const ObjectActionScripts* const scripts =
      object_actions::gScripts.load(std::memory_order_acquire);
  return scripts != nullptr ? *scripts : object_actions::gStandIn;
}

// Returns the previous pointer, null if there was none, so that a caller can put it back later.
// Installing null brings back the default.
const ObjectActionScripts* InstallObjectActionScripts(const ObjectActionScripts* scripts) {
  return object_actions::gScripts.exchange(scripts, std::memory_order_acq_rel);
}

// --- what objects offer and run
// -------------------------------------------------------------------

int32_t ObjectActionIndex(const InputAction& action) {
  if (action.params.size() != 4) return -1;
  // Lowest byte first: {2, 1, 0, 0} reads as 2 + 1 * 256 = 258. Widening before the shift keeps a
  // top byte of 128 or more out of signed arithmetic. Such a value ends up negative, and callers
  // reject it like the -1 for a wrong size.
  const uint32_t value =
      static_cast<uint32_t>(action.params[0]) | static_cast<uint32_t>(action.params[1]) << 8 |
      static_cast<uint32_t>(action.params[2]) << 16 | static_cast<uint32_t>(action.params[3]) << 24;
  return static_cast<int32_t>(value);
}

InputAction MakeObjectAction(const Object& object, int32_t index) {
  InputAction action;
  action.type = kObjectActionType;
  action.target = object.GetNetworkId();
  const auto value = static_cast<uint32_t>(index);
  action.params = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                   static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return action;
}

// Appends to the output without clearing it. A list is found only through the object's shape, so
// the shape can be dereferenced once the list is known.
void GetObjectActions(Object& object, Object* person, std::vector<ObjectActionOffer>& out) {
  const ObjectActionList* const list = object_actions::ListOf(object);
  if (list == nullptr) return;
  const LODShape& model = *object.GetShape();
  const Shape* const memory =
      model.memoryLevel >= 0 ? model.LevelShape(model.memoryLevel) : nullptr;
  object_action_scope::ActionScope scope(TheObjectActionScripts().ObjectValue(&object), person,
                                         "ObjectAction");
  for (size_t j = 0; j < list->size(); ++j) {
    const ObjectActionRecord& record = (*list)[j];
    if (!scope.ConditionHolds(record, "ObjectAction")) continue;
    ObjectActionOffer& offer = out.emplace_back();
    // The index is the place in the full list, not among the offers: if record 0 is withheld,
    // record 1 still travels as 1.
    offer.offered.action = MakeObjectAction(object, static_cast<int32_t>(j));
    offer.priority = record.priority;
    // The offer keeps the configured priority as well; only the menu's copy has values that are no
    // number replaced.
    offer.offered.priority = object_action_scope::MenuPriority(record.priority);
    offer.offered.showWindow = record.showWindow;
    offer.offered.hideOnUse = record.hideOnUse;
    for (int p = 0; p < record.memoryPoints.Size() && memory != nullptr; ++p) {
      const int32_t point = memory->PointIndex(record.memoryPoints[p].CStr());
      // Names that the memory level lacks are left out, so an offer may carry fewer points than
      // its record names.
      if (point >= 0) offer.memoryPoints.push_back(point);
    }
  }
}

bool GetObjectActionTexts(const Object& object, const InputAction& action,
                          AutoArray<RString>& texts) {
  if (action.type != kObjectActionType) {
    LstF("Unknown action %d", action.type);
    return false;
  }
  const ObjectActionList* const list = object_actions::ListOf(object);
  const int32_t index = ObjectActionIndex(action);
  if (list == nullptr || index < 0 || static_cast<size_t>(index) >= list->size()) return false;
  // Two texts are added, both the display name. On the failing paths above nothing is added.
  texts.Add((*list)[static_cast<size_t>(index)].displayName);
  texts.Add((*list)[static_cast<size_t>(index)].displayName);
  return true;
}

// Does not test the condition; a caller that needs it asks ObjectActionAllowed first, as Start
// does. True means the statement was handed to the interpreter and says nothing of how it ended.
bool ExecuteObjectAction(Object& object, const InputAction& action, Object* person) {
  if (action.type != kObjectActionType) {
    ErrF("%s (%s): Unknown action %d, target %s", object.GetDebugName(),
         object.GetDisplayName().CStr(), action.type, action.target.IsNull() ? "<null>" : "object");
    return false;
  }
  const ObjectActionList* const list = object_actions::ListOf(object);
  const int32_t index = ObjectActionIndex(action);
  if (person == nullptr || list == nullptr || index < 0 ||
      static_cast<size_t>(index) >= list->size())
    return false;
  const ObjectActionRecord& record = (*list)[static_cast<size_t>(index)];
  // The statement sees the record's own name in "_name", whereas conditions are tested with
  // "ObjectAction" there.
  object_action_scope::ActionScope scope(TheObjectActionScripts().ObjectValue(&object), person,
                                         record.name.CStr());
  scope.RunStatement(record);
  return true;
}

const ObjectActionMenus* InstallObjectActionMenus(const ObjectActionMenus* menus) {
  return object_actions::gMenus.exchange(menus, std::memory_order_acq_rel);
}

void ObjectOnGetActions(Object& object, Object* person, std::vector<ObjectActionOffer>& out) {
  const ObjectActionMenus* const menus = object_actions::gMenus.load(std::memory_order_acquire);
  (menus != nullptr ? *menus : object_actions::gNoMenus).OnGetActions(object, person, out);
}

// Tests a single record against the present state, since an offer made earlier may no longer hold.
// Unlike the run, it accepts a null person.
bool ObjectActionAllowed(Object& object, const InputAction& action, Object* person) {
  if (action.type != kObjectActionType) return false;
  const ObjectActionList* const list = object_actions::ListOf(object);
  const int32_t index = ObjectActionIndex(action);
  if (list == nullptr || index < 0 || static_cast<size_t>(index) >= list->size()) return false;
  object_action_scope::ActionScope scope(TheObjectActionScripts().ObjectValue(&object), person,
                                         "ObjectAction");
  return scope.ConditionHolds((*list)[static_cast<size_t>(index)], "ObjectAction");
}

// --- players' requests
// -----------------------------------------------------------------------------

const ObjectActionRequestWorld& TheObjectActionRequestWorld() {
  const ObjectActionRequestWorld* const world =
      object_actions::gRequestWorld.load(std::memory_order_acquire);
  return world != nullptr ? *world : object_actions::gNoRequestWorld;
}

const ObjectActionRequestWorld* InstallObjectActionRequestWorld(
    const ObjectActionRequestWorld* world) {
  return object_actions::gRequestWorld.exchange(world, std::memory_order_acq_rel);
}

// The result is constantly false, so that a check can count, log and leave in one return
// statement. Relaxed order is enough for a counter that guards no other data.
bool ObjectActionRequests::Refuse(int32_t player, const InputAction& action, const char* why) {
  refused_.fetch_add(1, std::memory_order_relaxed);
  LstFThrottled(10.0f, "Action %d of player %d refused: %s", action.type, player, why);
  return false;
}

// The order of checks matters: the person and the target are known to exist before they are used,
// and the condition script runs only once type, target and reach have passed. The player's own
// person goes before the actor, which serves when the world knows none.
bool ObjectActionRequests::Start(int32_t player, const InputAction& action, Object* actor) {
  if (action.type != kObjectActionType && action.type != kSurfaceActionType)
    return Refuse(player, action, "not an object or surface action");
  const ObjectActionRequestWorld& world = TheObjectActionRequestWorld();
  Object* const owner = world.PersonOf(player);
  Object* const person = owner != nullptr ? owner : actor;
  if (person == nullptr) return Refuse(player, action, "no person");
  if (action.type == kSurfaceActionType) return StartSurface(player, action, *person, actor);
  Object* const target = world.Target(action.target);
  if (target == nullptr) return Refuse(player, action, "no such target");
  // No answer about reach counts as out of reach.
  if (!world.CanReach(player, action.target).value_or(false))
    return Refuse(player, action, "target out of reach");
  if (!ObjectActionAllowed(*target, action, person))
    return Refuse(player, action, "not offered now");
  // Refuse is called only if the run returns false, so a refusal is counted once.
  return ExecuteObjectAction(*target, action, person) || Refuse(player, action, "did not run");
}

bool ObjectActionRequests::StartSurface(int32_t player, const InputAction& action, Object& person,
                                        const Object* actor) {
  const std::optional<SurfaceActionParams> params = ReadSurfaceAction(action);
  if (!params) return Refuse(player, action, "malformed surface action");
  // A surface is offered only to a person on foot.
  if (actor != &person) return Refuse(player, action, "in a vehicle");
  // Distance is measured in x and z only, with y left out. Offsets of 3 and 4 give 25, which
  // passes if the squared reach is at least 25.
  const Vector3 at = person.CopyTransform().position;
  const float dx = params->position.x - at.x;
  const float dz = params->position.z - at.z;
  // Written as a negated "within reach" so that a NaN coordinate, for which every comparison is
  // false, is refused; a plain "greater than" would let it pass.
  if (!(dx * dx + dz * dz <= kSurfaceActionReach * kSurfaceActionReach))
    return Refuse(player, action, "place out of reach");
  if (!SurfaceActionAllowed(action, &person)) return Refuse(player, action, "not offered now");
  return ExecuteSurfaceAction(action, &person) || Refuse(player, action, "did not run");
}

ObjectActionRequests& TheObjectActionRequests() {
  static ObjectActionRequests requests;
  return requests;
}
