/*
 * Runs the life of an AI-stepped entity: damage and death, where it lies in inventories, its event
 * handlers and user actions, its noise and visibility, and its save and load. Damage goes through
 * the base class and latches a death flag that the side, repair and destroyed-time answers read.
 * Inventory changes store a previous and a current place, then one shared step raises the event
 * and updates owner and parent. Archive loads come in passes, with plain values taken on the
 * first, and the serializers call each other in a fixed order, stopping at the first error. The
 * scripted entity at the end uses a binary record instead, whose reader must match its writer
 * field by field.
 */
#include "entities/entity_ai.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "config/param_archive.h"
#include "config/param_array.h"
#include "config/param_archive_member.h"
#include "config/param_array.h"
#include "core/diagnostics.h"
#include "entities/entity_ai_type.h"
#include "platform/clock.h"
#include "entities/entity_type_classes.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "exprscript/game_state.h"
#include "exprscript/source_doc.h"
#include "src/base_world/entity_flags.h"

namespace entity_ai {

// Windows file time: 100 ns steps since 1601.
int64_t FileTimeNow() {
  // The clock gives whole seconds, so the result is a multiple of 10,000,000: a calendar time of 0
  // yields 116444736000000000.
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
  return (static_cast<int64_t>(platform::CalendarTimeNow()) + kSecondsFrom1601To1970) * 10000000;
}

}  // namespace entity_ai

namespace {

// A required value: a load that finds nothing ends with the missing-entry code.
LSError Required(ParamArchive& archive, const char* name) {
  // Checked on the first load pass alone; while saving, or on a later pass, a missing name is
  // passed over as LSOK.
  if (archive.IsLoading() && archive.GetPass() == 1 && !archive.Exists(name)) {
    return archive.OnError(LSNoEntry, name);
  }
  return LSOK;
}

// The script value as the member class "param", read and written with the
// global interpreter as the archive's context.
LSError SerializeParam(ParamArchive& archive, GameValue& value) {
  if (const LSError error = Required(archive, "param"); error != LSOK) return error;
  ParamArchiveMember member(archive, "param");
  if (!member.IsOpen()) return archive.IsLoading() ? LSOK : LSStructure;
  // The archive's own context is put back on success and on failure alike, because the result is
  // held until after the second SetParam. Returning early between the two would leave the
  // interpreter set for whatever is serialized next.
  void* const previous = member.Child().SetParam(&GlobalGameState(), 0);
  const LSError result = value.Serialize(member.Child());
  member.Child().SetParam(previous, 0);
  return result;
}

}  // namespace

// --- user actions --------------------------------------------------------------------------------

void UserActionDescription::CompileCondition() {
  // Cleared before anything else, so an emptied condition also drops the form compiled from the
  // old text. The names in the condition resolve in the mission namespace current at this moment,
  // so that has to be set up before an action is added or loaded.
  compiledCondition.Clear();
  if (condition.IsEmpty()) return;
  GameState& state = GlobalGameState();
  const SourceDoc doc(condition);
  SourceDocPos position(doc);
  state.CompileExpression(doc, position, compiledCondition, CurrentEntityWorld().GetMissionNamespace());
  // A condition that does not compile tests nothing.
  if (state.GetLastErrorCode() != EvalOK) compiledCondition.Clear();
}

// Only the id and the script value are required on load; the other members are given a default to
// fall back on. Each step runs only while the ones before it succeeded, so the first error is the
// one returned.
LSError UserActionDescription::Serialize(ParamArchive& archive) {
  if (const LSError error = Required(archive, "id"); error != LSOK) return error;
  LSError error = archive.SerializeInt("id", id, 1);
  if (error == LSOK) error = SerializeWithDefault(archive, "text", text);
  if (error == LSOK) error = SerializeWithDefault(archive, "script", script);
  if (error == LSOK) error = SerializeParam(archive, param);
  if (error == LSOK) error = SerializeWithDefault(archive, "priority", priority, 0.0f);
  if (error == LSOK) error = SerializeWithDefault(archive, "showWindow", showWindow, true);
  if (error == LSOK) error = SerializeWithDefault(archive, "hideOnUse", hideOnUse, false);
  if (error == LSOK) error = SerializeWithDefault(archive, "shortcut", shortcut, -1);
  if (error == LSOK) error = SerializeWithDefault(archive, "condition", condition);
  if (error == LSOK) error = SerializeWithDefault(archive, "radius", radius, 2.0f);
  if (error != LSOK) return error;
  // Just the condition's text is stored, so the compiled form is rebuilt here. It has to come
  // after the text has been read.
  if (archive.IsLoading() && archive.GetPass() == 1) CompileCondition();
  return LSOK;
}

// --- EntityAI ------------------------------------------------------------------------------------

EntityAI::EntityAI(LODShape* shape, EntityAIType* type, const CreationRecord& record)
    : Entity(shape, type, record), aiType_(type) {
  // The scripts reach its inventory natives through their EntityAI class.
  AttachToNativeClass("EntityAI");
  // SetAmbient works out this same expression again when the ambient changes; a new reason for
  // base stepping has to go into both places.
  baseStepWorks_ = AnimatedTexturePhases().Size() > 0 || !HasNoAmbient();
  const Time now = Now();
  moveStartTime_ = now;
  // Set two minutes back so that the entity's own first hit is not held off by a hit that never
  // happened, as long as kOwnDamageSourceDelay is shorter than that.
  lastDamageTime_ = now.SubSeconds(120.0f);
  creationTime_ = entity_ai::FileTimeNow();
  if (type != nullptr) {
    // A plain entity destroys as nothing; an AI entity as its type says, so
    // that hits and explosions reach the types that take damage.
    SetDestructType(type->GetDestructType());
    // km/h, doubled, in m/s.
    limitSpeed_ = type->Values().maxSpeed / 3.6f * 2.0f;
    // Both limits start equal. A type with maxSpeed 90 gives 90 / 3.6 * 2 = 50 m/s for each.
    limitSpeedForced_ = limitSpeed_;
    side_ = type->Values().side;
    lightAICharacter_ = type->MakesLightAICharacters();
    SetTargetCategory(type->Texts().targetCategory.CStr());
  }
  CopyObjectTexturesFromType();
  CreateCargo();
  // The clamp matters: a negative count cast to size_t becomes huge, and reserve would throw.
  if (type != nullptr) attachments_.reserve(static_cast<size_t>(std::max(type->GetInventorySlotCount(), 0)));
  LoadTooltipResources();
}

// The callbacks run first, while attachments, locks and cargo still exist for them to look at.
// Members of a derived class are already gone by now, and virtual calls on the entity reach no
// further than EntityAI.
EntityAI::~EntityAI() {
  RunDestructionCallbacks();
  // The mesh heals where the entity was cut out.
  obstacle_.reset();
  // What the entity holds goes before the records that say where it is.
  attachments_.clear();
  attachmentLocks_.clear();
  ReleaseEconomyRecord();
  ReleaseCargo();
  // Without this the world would go on holding a listener whose memory is gone.
  if (frameListenerRegistered_) {
    CurrentEntityWorld().RemoveFrameListener(*this);
    frameListenerRegistered_ = false;
  }
  emptySlotEntities_.clear();
  cargo_.reset();
}

// Textures are copied as they are, but materials count only when there is one per selection. With
// 3 selections and 2 materials both names are dropped and 3 empty slots remain; clearing before
// resizing keeps the entity's earlier names from surviving in them.
void EntityAI::CopyObjectTexturesFromType() {
  if (aiType_ == nullptr) return;
  const EntityAITypeHiddenSelections& hidden = aiType_->HiddenSelections();
  setObjectTextures_ = hidden.textures;
  if (hidden.materials.Size() == hidden.selections.Size()) {
    setObjectMaterials_ = hidden.materials;
  } else {
    setObjectMaterials_.Clear();
    setObjectMaterials_.Resize(hidden.selections.Size());
  }
}

// Nothing looks for duplicates: a pair added twice runs twice and needs two removals. The context
// is kept as a bare pointer, so its owner must remove the entry before the context goes away.
void EntityAI::AddDestructionCallback(void* context, DestructionCallback callback) {
  if (callback != nullptr) destructionCallbacks_.push_back({context, callback});
}

// Searches from the end and drops one match, the newest. It may be called from inside a callback,
// which is why the run's position is a member and is corrected here.
void EntityAI::RemoveDestructionCallback(void* context, DestructionCallback callback) {
  for (size_t i = destructionCallbacks_.size(); i-- > 0;) {
    if (destructionCallbacks_[i].context != context || destructionCallbacks_[i].callback != callback) continue;
    destructionCallbacks_.erase(destructionCallbacks_.begin() + static_cast<std::ptrdiff_t>(i));
    // The run counts down: an entry removed below it moves it down one.
    if (static_cast<int32_t>(i) < destructionCallbackIndex_) --destructionCallbackIndex_;
    return;
  }
}

// Runs the newest callback first. The entry is copied because the callback may change the list
// under it. With A, B, C, suppose C removes A: the list becomes B, C, the index drops from 2 to 1,
// the loop steps to 0 and B still runs once. A callback added during the run lands above the
// index, so it is not run and goes with the final clear.
void EntityAI::RunDestructionCallbacks() {
  for (destructionCallbackIndex_ = static_cast<int32_t>(destructionCallbacks_.size()) - 1;
       destructionCallbackIndex_ >= 0; --destructionCallbackIndex_) {
    if (destructionCallbackIndex_ >= static_cast<int32_t>(destructionCallbacks_.size())) continue;
    const DestructionCallbackEntry entry = destructionCallbacks_[static_cast<size_t>(destructionCallbackIndex_)];
    entry.callback(entry.context, *this);
  }
  destructionCallbacks_.clear();
}

// The flag makes repeated calls harmless: the world gets one add and one remove however often
// either method is called. The destructor relies on it too.
void EntityAI::RegisterFrameListener() {
  if (frameListenerRegistered_) return;
  CurrentEntityWorld().AddFrameListener(*this);
  frameListenerRegistered_ = true;
}

void EntityAI::UnregisterFrameListener() {
  if (!frameListenerRegistered_) return;
  CurrentEntityWorld().RemoveFrameListener(*this);
  frameListenerRegistered_ = false;
}

// --- life and damage -----------------------------------------------------------------------------

void EntityAI::SetDamage(float value, bool local) {
  // The base stores the new value first, since the next line reads it back. Death is latched:
  // after damage reaches 1.0, setting it to 0.2 leaves the entity dead until Reset or a load
  // clears the flag.
  Entity::SetDamage(value, local);
  isDead_ = isDead_ || GetDamage() >= 1.0f;
  if (IsDead()) WhenDestroyed();
}

Time EntityAI::WhenDestroyed() {
  // The minimum keeps the earliest time. The first call after death replaces kNever with the
  // present, and later calls find a smaller stored value and leave it. For a living entity the
  // stored time is returned untouched.
  if (IsDead()) whenDestroyed_ = std::min(whenDestroyed_, Now());
  return whenDestroyed_;
}

void EntityAI::ApplyDamageResult(const DoDamageResult& result, Object* shooter, ObjectType* ammo,
                                 const HitContext& hit) {
  // The source is noted before the base applies the damage. A fatal hit still finds the entity
  // alive here and so is credited; noted afterwards, the killer would be missed. Hits on a dead
  // entity change nothing in this record.
  if (shooter != nullptr && !IsDead()) {
    const Time now = Now();
    // A hit of its own keeps who hit it last for a while.
    const bool own = shooter == this;
    if (!own || now > lastDamageTime_.AddSecondsRounded(kOwnDamageSourceDelay)) {
      lastDamageSource_ = ObjectLink(shooter);
      lastDamageTime_ = now;
      lastDamageSourceName_ = shooter->GetDebugName();
    }
  }
  Entity::ApplyDamageResult(result, shooter, ammo, hit);
}

float EntityAI::GetSteeringPrecision() const { return aiType_ != nullptr ? aiType_->Values().precision : 0.0f; }

float EntityAI::GetSteerAheadSimulation() const {
  return aiType_ != nullptr ? aiType_->Values().steerAheadSimul : 0.0f;
}

float EntityAI::GetSteerAheadPlanning() const {
  return aiType_ != nullptr ? aiType_->Values().steerAheadPlan : 0.0f;
}

// The latched flag wins over the damage value, so a dead entity whose damage was lowered still
// asks for full repair.
float EntityAI::NeedRepair() const { return isDead_ ? 1.0f : std::min(GetDamage(), 1.0f); }

// A dead entity answers side 3 whatever its own side; side_ itself is kept.
int32_t EntityAI::EffectiveSide() const { return IsDead() ? 3 : side_; }

// From an accuracy of 1.5 up, or without a type, the entity's own side is returned. Below that,
// the side comes from the type as recognised at that accuracy, and a captive unit is seen as side
// 3 unless the recognised side is 4.
int32_t EntityAI::SideAtAccuracy(float accuracy) const {
  if (accuracy >= 1.5f || aiType_ == nullptr) return side_;
  const int32_t seen = aiType_->TypeAtAccuracy(accuracy)->Values().side;
  const PersonBrain* const unit = AIUnit();
  if (seen != 4 && unit != nullptr && unit->captive != 0) return 3;
  return seen;
}

// The ability asked for is ignored. Without a unit the answer is 5; otherwise it is the inverse of
// the skill, so 0.5 gives 2. The floor keeps a skill of 0 from dividing by zero and gives a very
// large but finite number.
float EntityAI::GetInvAbility(int32_t) const {
  const PersonBrain* const unit = AIUnit();
  if (unit == nullptr) return 5.0f;
  // The unit's one skill stands for each ability it has.
  return 1.0f / std::max(unit->skill, std::numeric_limits<float>::min());
}

void EntityAI::WakeUp() {
  isStopped_ = false;
  moveStartTime_ = Now();
}

// Sources do not add up: the loudest one wins. Each falls off linearly to nothing at its range, so
// range 50 and strength 2 heard at distance 10 give (1 - 0.2) * 2 = 1.6. The range test ahead of
// the division also rules out dividing by zero.
float EntityAI::SoundNoiseAt(float distance) const {
  float loudest = 0.0f;
  for (const NoiseTemplate* const noise : soundNoiseSources_) {
    if (distance >= noise->range || noise->range <= 0.0f) continue;
    loudest = std::max(loudest, (1.0f - distance / noise->range) * noise->strength);
  }
  return loudest;
}

// A NaN compares unequal even to itself, so RemoveVisibilityBoost could not find it again and the
// sum would stay spoiled. Infinite values are refused by the same test.
void EntityAI::AddVisibilityBoost(float boost) {
  if (std::isfinite(boost)) visibilityBoosts_.push_back(boost);
}

// Matches by exact float equality, so the caller must pass the very value it added. One entry goes
// per call; two equal boosts need two removals.
void EntityAI::RemoveVisibilityBoost(float boost) {
  const auto found = std::find(visibilityBoosts_.begin(), visibilityBoosts_.end(), boost);
  if (found != visibilityBoosts_.end()) visibilityBoosts_.erase(found);
}

float EntityAI::VisibilityBoostSum() const {
  float sum = 0.0f;
  for (const float boost : visibilityBoosts_) sum += boost;
  return sum;
}

// Works as a set: one removal undoes any number of adds of the same template. The pointer is kept
// and later read by SoundNoiseAt, so the template must outlive its stay in the list.
void EntityAI::AddSoundNoise(const NoiseTemplate* noise) {
  if (noise == nullptr) return;
  if (std::find(soundNoiseSources_.begin(), soundNoiseSources_.end(), noise) != soundNoiseSources_.end()) return;
  soundNoiseSources_.push_back(noise);
}

void EntityAI::RemoveSoundNoise(const NoiseTemplate* noise) {
  const auto found = std::find(soundNoiseSources_.begin(), soundNoiseSources_.end(), noise);
  if (found != soundNoiseSources_.end()) soundNoiseSources_.erase(found);
}

// The qualified call takes Object's own version of the name, while the later unqualified one can
// reach an override. That second name is added just for entities that are not local, and the whole
// is cut to kMaxDescriptiveName bytes.
RString EntityAI::DescriptiveName() const {
  std::string name = Object::GetDebugName();
  name += ' ';
  name += GetCategoryName();
  if (!IsLocal()) {
    name += ' ';
    name += GetDebugName();
  }
  if (name.size() > kMaxDescriptiveName) name.resize(kMaxDescriptiveName);
  return RString(name.c_str());
}

// --- locations -----------------------------------------------------------------------------------

void EntityAI::ClearInventoryLocation() {
  // Resets the network record alone; the current and previous locations stay, and no location
  // event is raised.
  networkLocation_ = InventoryLocation{};
  MarkNetworkDirty(0);
}

// The turn travels in the location's dir; the transform carries the position and keeps its
// identity rotation.
void EntityAI::SetGroundLocation(const Vector3& position, const Quaternion& orientation) {
  InventoryLocation ground;
  Matrix4 transform = kIdentityMatrix4;
  transform.position = position;
  ground.SetGround(this, transform);
  ground.dir = orientation;
  SetCurrentInventoryLocation(ground);
}

void EntityAI::SetAmbient(AmbientController* ambient) {
  Entity::SetAmbient(ambient);
  baseStepWorks_ = AnimatedTexturePhases().Size() > 0 || !HasNoAmbient();
  WakeStep();
}

// Setting the same place again does nothing, so no event is raised for it. The location is taken
// by value, which lets a caller hand over previousLocation_ itself although it is overwritten
// before the new place is stored.
void EntityAI::SetCurrentInventoryLocation(InventoryLocation location) {
  if (location == currentLocation_) return;
  previousLocation_ = std::move(currentLocation_);
  currentLocation_ = std::move(location);
  AfterLocationRecorded();
}

// Does for a cargo cell what SetCurrentInventoryLocation does for any place, with the comparison
// spelled out so that no location has to be built first. A proxy index of 0 or more means proxy
// cargo, and the index is compared just for that type. A field added to cargo locations has to be
// added to this test, or a change in it would be ignored.
void EntityAI::SetCurrentCargoLocation(EntityAI* parent, int32_t proxy, int32_t row, int32_t col) {
  const int32_t type = proxy >= 0 ? InventoryPlace::kProxyCargo : InventoryPlace::kCargo;
  const InventoryLocation& current = currentLocation_;
  if (current.type == type && current.parent.Get() == parent && current.item.Get() == this &&
      current.slot == -1 && current.row == row && current.col == col &&
      (type != InventoryPlace::kProxyCargo || current.pxy == proxy)) {
    return;
  }
  // The records change places by moves alone, then the old previous one is
  // rewritten where it lies (built aside and moved in, its fresh narrow
  // stores would be reloaded wide at once). The kind's setter writes every
  // index; the position and turn go back to a new location's.
  std::swap(previousLocation_, currentLocation_);
  InventoryLocation& next = currentLocation_;
  next.pos = InventoryPlace{}.pos;
  next.dir = InventoryLocation{}.dir;
  if (proxy >= 0) {
    next.SetProxyCargo(parent, this, proxy, row, col);
  } else {
    next.SetCargo(parent, this, row, col);
  }
  AfterLocationRecorded();
}

// Both records must already be in place when this runs. The event is raised before owner and
// hierarchy are updated, so a handler sees the new location while the item may still hang under
// its old parent. Ownership then comes before the state update, and its answer is needed for the
// last check.
void EntityAI::AfterLocationRecorded() {
  EntityAI* const previousParent = previousLocation_.parent.Get();
  EntityAI* const newParent = currentLocation_.parent.Get();
  static const int32_t kItemLocationChanged = EntityEventTypeFromName("ItemLocationChanged");
  RaiseLocationEvent(kItemLocationChanged, previousParent, newParent);
  // Actions A, C, D and F set the new parent first thing.
  const char action = PlacementAction(placementType_, currentLocation_.type);
  const bool parentFollows = action == 'A' || action == 'C' || action == 'D' || action == 'F';
  const bool leftToPlacement = UpdateInventoryOwner(previousParent, newParent, parentFollows);
  UpdateLocationState(currentLocation_.type, previousParent, newParent);
  // A new parent that was refused leaves the item with none, as a leave
  // made first would have.
  if (leftToPlacement && HierParent() == previousParent) SetHierarchyParent(nullptr);
}

// Made on first use, so entities without economy data carry just a null pointer. The reference
// holds until the link is released.
EconomyLink& EntityAI::EnsureEconomyLink() {
  if (economyLink_ == nullptr) economyLink_ = std::make_unique<EconomyLink>();
  return *economyLink_;
}

// An event out of range gives -1, which RemoveEventHandler ignores, so a caller can pass the
// result back unchecked.
int32_t EntityAI::AddEventHandler(int32_t event, const RString& text) {
  if (event < 0 || event >= kEntityEventCount) return -1;
  const int32_t id = handlers_[event].Add(text);
  RefreshHandlerMask(event);
  return id;
}

void EntityAI::RemoveEventHandler(int32_t event, int32_t id) {
  if (event < 0 || event >= kEntityEventCount || id < 0) return;
  handlers_[event].Remove(id);
  RefreshHandlerMask(event);
}

void EntityAI::ClearEventHandlers(int32_t event) {
  if (event < 0 || event >= kEntityEventCount) return;
  handlers_[event].Clear();
  RefreshHandlerMask(event);
}

// Keeps one bit per event, set while it has handlers: event 3 owns the value 8. Callers check the
// range first, since the shift is defined only for 0 to 63; kEntityEventCount must therefore not
// exceed 64. Each change to a handler list has to be followed by this call, or the mask goes
// stale.
void EntityAI::RefreshHandlerMask(int32_t event) {
  const uint64_t bit = uint64_t{1} << event;
  runtimeHandlerMask_ = handlers_[event].Count() > 0 ? runtimeHandlerMask_ | bit : runtimeHandlerMask_ & ~bit;
}

int32_t EntityAI::AddUserAction(const RString& text, const RString& script, const GameValue& arguments,
                                float priority, bool showWindow, bool hideOnUse, int32_t shortcut,
                                const RString& condition) {
  // Counted before an id is taken, so a refused action uses up no id.
  if (userActions_.Size() >= kMaxEntityScriptRecords) {
    LstF("%s keeps at most %d user actions: one more is refused", GetDebugName(), kMaxEntityScriptRecords);
    return -1;
  }
  UserActionDescription action;
  // Ids come from a counter and are not positions. Deleting an action leaves its id unused, so a
  // caller holding an old id does not hit a newer action.
  action.id = nextUserActionId_++;
  action.text = text;
  action.script = script;
  action.param = arguments;
  action.priority = priority;
  action.showWindow = showWindow;
  action.hideOnUse = hideOnUse;
  action.shortcut = shortcut;
  action.condition = condition;
  action.CompileCondition();
  // Copied out first, because the action is moved into the list on the next line.
  const int32_t id = action.id;
  userActions_.Add(std::move(action));
  return id;
}

// Turns an id into its present position, or -1. The position holds only until the list changes, so
// callers use it at once and keep the id instead.
int32_t EntityAI::FindUserAction(int32_t id) const {
  for (int i = 0; i < userActions_.Size(); ++i) {
    if (userActions_[i].id == id) return i;
  }
  return -1;
}

void EntityAI::RemoveUserAction(int32_t id) {
  if (const int32_t index = FindUserAction(id); index >= 0) userActions_.Delete(index);
}

void EntityAI::SetUserActionText(int32_t id, const RString& text) {
  if (const int32_t index = FindUserAction(id); index >= 0) userActions_[index].text = text;
}

void EntityAI::OnUserAnimDone(const RString&, float) {
  static const int32_t kUserAnimDone = EntityEventTypeFromName("UserAnimDone");
  OnEvent(kUserAnimDone);
}

// Brings the entity back to a fresh state. The death flag and time are cleared together: with the
// old time left, WhenDestroyed would keep it at the next death as the smaller value. The action id
// counter runs on, so ids from before the reset match no new action.
void EntityAI::Reset() {
  inventoryLock_ = 0;
  ReleaseCargo();
  CreateCargo();
  isDead_ = false;
  whenDestroyed_ = kNever;
  userActions_.Clear();
  // Blanked directly, without AfterLocationRecorded: no event is raised and neither owner nor
  // parent changes here.
  previousLocation_ = InventoryLocation{};
  currentLocation_ = InventoryLocation{};
  networkLocation_ = InventoryLocation{};
  for (EventHandlers& list : handlers_) list.Clear();
  runtimeHandlerMask_ = 0;
  variables_.Clear();
}

LSError EntityAI::SerializeMovement(ParamArchive& archive) {
  // Kept as whether the entity is out of the world's lists: attached or
  // carried alike load as carried by their parent.
  bool moveOut = HierState() > 0;
  if (const LSError error = SerializeWithDefault(archive, "moveOut", moveOut, false); error != LSOK) return error;
  if (archive.IsLoading()) ApplyLoadedMoveOut(moveOut);
  // A zero vector stands for no goal and is not written, so a load that finds no entry sets zero.
  // Without that branch a goal held before the load would survive it.
  if (archive.IsSaving() ? stratGoToPos_.SquaredSize() > 0.0f : archive.Exists("stratGoToPos")) {
    if (const LSError error = archive.SerializeVector3("stratGoToPos", stratGoToPos_, 1); error != LSOK) return error;
  } else if (archive.IsLoading()) {
    stratGoToPos_ = Vector3{};
  }
  if (const LSError error = SerializeWithDefault(archive, "limitSpeed", limitSpeed_, 0.0f); error != LSOK) return error;
  return SerializeWithDefault(archive, "limitSpeedForced", limitSpeedForced_, 0.0f);
}

// Seconds relative to the game time of the save, so that a load keeps how
// long ago the entity was destroyed.
LSError EntityAI::SerializeWhenDestroyed(ParamArchive& archive) {
  constexpr int64_t kNotDestroyed = 2147483647;
  const Time now = Now();
  if (archive.IsSaving()) {
    // A time at or past this limit means not destroyed and is left out; the load reads the missing
    // entry back as kNever.
    if (whenDestroyed_.Milliseconds() >= kNotDestroyed) return LSOK;
    float relative = whenDestroyed_.Diff(now);
    return archive.SerializeFloat("whenDestroyed", relative, 1);
  }
  if (!archive.Exists("whenDestroyed")) {
    whenDestroyed_ = kNever;
    return LSOK;
  }
  float relative = 0.0f;
  if (const LSError error = archive.SerializeFloat("whenDestroyed", relative, 1); error != LSOK) return error;
  // An entity destroyed 30 s before the save stores -30. Loaded at game time 100,000 ms it gets
  // 70,000 ms; loaded at 10,000 ms it gets -20,000, which is kept as a time before the clock
  // began. The sum is made in double and clamped, so that a huge stored value cannot overflow the
  // conversion to an integer.
  const double milliseconds = static_cast<double>(now.Milliseconds()) + static_cast<double>(relative) * 1000.0;
  // A value that is no number reads as not destroyed.
  whenDestroyed_ = std::isfinite(milliseconds)
                       ? Time(static_cast<int64_t>(std::clamp(milliseconds, -2147483647.0, 2147483647.0)))
                       : kNever;
  return LSOK;
}

// The texture and material names per hidden selection: written when the
// entity has slots; a load fills the slots the stored list reaches.
LSError EntityAI::SerializeObjectTextures(ParamArchive& archive) {
  // The number of slots belongs to the entity, not to the save. With 3 slots and 2 stored names
  // the third keeps what it had; with 5 stored names the last two are dropped.
  const auto one = [&archive](const char* name, AutoArray<RString>& slots) {
    if (archive.IsSaving()) return slots.Size() > 0 ? archive.SerializeStringArray(name, slots, 0) : LSOK;
    if (!archive.Exists(name)) return LSOK;
    AutoArray<RString> stored;
    if (const LSError error = archive.SerializeStringArray(name, stored, 0); error != LSOK) return error;
    for (int32_t i = 0; i < std::min(slots.Size(), stored.Size()); ++i) slots[i] = stored[i];
    return LSOK;
  };
  if (const LSError error = one("setObjectTextures", setObjectTextures_); error != LSOK) return error;
  return one("setObjectMaterials", setObjectMaterials_);
}

// The base part goes first, and its error ends the whole call. The steps after it share the
// conditions worked out here: whether this pass carries values and whether the archive has the
// reduced layout. A new plain value belongs under the first condition.
LSError EntityAI::Serialize(ParamArchive& archive) {
  if (const LSError error = Entity::Serialize(archive); error != LSOK) return error;
  const bool loading = archive.IsLoading();
  const bool firstPass = loading && archive.GetPass() == 1;
  // Versions 65,536 to 131,071 keep neither the movement nor the
  // behaviour block.
  const bool reduced = (archive.GetArVersion() >> 16) == 1;
  // Values are read on the first pass only.
  const bool values = !loading || firstPass;
  if (values && !reduced) {
    if (const LSError error = SerializeMovement(archive); error != LSOK) return error;
  } else if (loading && !reduced) {
    // The later pass reads no movement values; it applies the carried state again from the
    // hierarchy as it stands by then.
    ApplyLoadedMoveOut(HierState() > 0);
  }
  if (values) {
    if (const LSError error = SerializeWithDefault(archive, "isDead", isDead_, false); error != LSOK) return error;
    if (const LSError error = SerializeWhenDestroyed(archive); error != LSOK) return error;
  }
  if (!reduced) {
    if (const LSError error = SerializeBehaviour(archive); error != LSOK) return error;
  }
  // Emptied before the stored lock is read below; in the other order the reset would wipe the
  // loaded value. Entries of the proxy list must not be null, while the main cargo may be.
  if (firstPass) {
    // The cargos are filled again by whoever restores the items; the grids
    // the type gives stay.
    if (cargo_ != nullptr) cargo_->Clear();
    for (const std::unique_ptr<Cargo>& proxy : proxyCargos_) proxy->Clear();
    *lockWord_ = 0;
  }
  if (values) {
    // Required from the first version on; older archives keep no lock.
    if (archive.GetArVersion() >= 1) {
      if (const LSError error = Required(archive, "InventoryLock"); error != LSOK) return error;
    }
    // The archive call takes a signed integer, so the bits pass through one: a lock of 0xFFFFFFFF
    // is stored as -1 and comes back the same.
    auto lock = static_cast<int32_t>(inventoryLock_);
    if (const LSError error = archive.SerializeInt("InventoryLock", lock, 1); error != LSOK) return error;
    inventoryLock_ = static_cast<uint32_t>(lock);
    if (const LSError error = SerializeWithDefault(archive, "userStopped", userStopped_, false); error != LSOK)
      return error;
  }
  if (loading) {
    gridReference_ = Vector3{};
    UpdateGridReference();
  }
  if (values) {
    if (const LSError error = SerializeWithDefault(archive, "pilotLight", pilotLight_, false); error != LSOK)
      return error;
    if (const LSError error = SerializeWithDefault(archive, "collisionLight", collisionLight_, false); error != LSOK)
      return error;
  }
  return LSOK;
}

// Has parts for both load passes: plain values and textures on the first, while the action,
// handler and variable lists are visited on each pass. An early return on the first pass would
// leave their later members unread.
LSError EntityAI::SerializeBehaviour(ParamArchive& archive) {
  const bool loading = archive.IsLoading();
  const bool values = !loading || archive.GetPass() == 1;
  if (values) {
    if (const LSError error = SerializeWithDefault(archive, "allowDamage", allowDamage_, true); error != LSOK)
      return error;
    // Contacts are held by the base class, so they go through locals; the setters are called just
    // on a load.
    bool land = IsOnLand();
    bool object = HasObjectContact();
    if (const LSError error = SerializeWithDefault(archive, "landContact", land, false); error != LSOK) return error;
    if (const LSError error = SerializeWithDefault(archive, "objectContact", object, false); error != LSOK)
      return error;
    if (loading) {
      SetLandContact(land);
      SetObjectContact(object);
    }
    if (const LSError error = SerializeWithDefault(archive, "isStopped", isStopped_, false); error != LSOK)
      return error;
    if (const LSError error = SerializeWithDefault(archive, "upsideDown", upsideDown_, false); error != LSOK)
      return error;
  }
  if (const LSError error = SerializeWithDefault(archive, "nextUserActionId", nextUserActionId_, 0); error != LSOK)
    return error;
  // The first version keeps none of the lists: a load of one older starts
  // them empty and requires none of their classes.
  if (archive.GetArVersion() < 1) {
    if (loading && values) {
      userActions_.Clear();
      for (EventHandlers& list : handlers_) list.Clear();
      runtimeHandlerMask_ = 0;
      variables_.Clear();
    }
    return values ? SerializeObjectTextures(archive) : LSOK;
  }
  // A save without user actions is no error: the entity has none.
  if (loading && !archive.Exists("UserActions")) {
    // Cleared on the first pass alone, where the old list has to go.
    if (archive.GetPass() == 1) userActions_.Clear();
  } else if (const LSError error = SerializeRecordArray(
                 archive, "UserActions", userActions_.Size(), "An entity's user actions",
                 [this](int32_t count) { userActions_.Resize(count); },
                 // The second pass reads into the actions the first made,
                 // which may be fewer than the class's members.
                 [this](ParamArchive& item, int32_t index) {
                   return index < userActions_.Size() ? userActions_[index].Serialize(item) : LSOK;
                 });
             error != LSOK) {
    return error;
  }
  // Every entity writes the same names: they are made once.
  static const auto kHandlerListNames = [] {
    // A key has room for 63 characters, 13 of them the prefix, so event names up to 50 characters
    // fit whole. Two longer names that agree in those 50 would share a key.
    std::array<std::array<char, 64>, kEntityEventCount> names{};
    for (int32_t event = 0; event < kEntityEventCount; ++event) {
      std::snprintf(names[static_cast<size_t>(event)].data(), names[static_cast<size_t>(event)].size(),
                    "EventHandlers%s", kEntityEventNames[event]);
    }
    return names;
  }();
  // A class is required for each event, even one without handlers: a load that lacks one ends with
  // the missing-entry code. Adding an event therefore makes earlier saves fail here unless the
  // version is checked. The mask is not stored but rebuilt from each list.
  for (int32_t event = 0; event < kEntityEventCount; ++event) {
    const char* const name = kHandlerListNames[static_cast<size_t>(event)].data();
    ParamArchiveMember member(archive, name);
    if (!member.IsOpen()) return archive.IsLoading() ? archive.OnError(LSNoEntry, name) : LSStructure;
    if (const LSError result = handlers_[event].Serialize(member.Child()); result != LSOK) return result;
    RefreshHandlerMask(event);
  }
  // The context is restored before the result is looked at, so a failed read leaves the archive as
  // it was. A missing entry is accepted as having no variables.
  void* const previous = archive.SetParam(&GlobalGameState(), 0);
  const LSError variables = variables_.Serialize(archive);
  archive.SetParam(previous, 0);
  if (variables != LSOK && variables != LSNoEntry) return variables;
  return values ? SerializeObjectTextures(archive) : LSOK;
}

// --- ScriptedEntity ------------------------------------------------------------------------------

ScriptedEntity::ScriptedEntity(LODShape* shape, EntityAIType* type, const CreationRecord& record)
    : EntityAI(shape, type, record) {}

bool ScriptedEntity::IsVisibleModel() const { return (Flags() & zrn::EntityFlags::kVisible) != 0; }

void ScriptedEntity::WriteStorageHeader(ValuePackWriter& out, int32_t economyValue) const {
  WriteCharacterRecordHeader(out, economyValue, MakeCharacterRecordHeader(*this));
}

// Writes four integers, a block length, the block and then the items. LoadStorage reads the same
// sequence, so a field added here must be added there in the same place.
void ScriptedEntity::WriteStorage(ValuePackWriter& out) const {
  const NetworkId id = GetNetworkId();
  out.WriteRawInt32(id.creator);
  out.WriteRawInt32(static_cast<int32_t>(id.id));
  // The identity's name and value pairs (none) and its closing field.
  out.WriteRawInt32(0);
  out.WriteRawInt32(0);
  // Its stored block with its length, then its items.
  const size_t lengthAt = static_cast<size_t>(out.Buffer().Position());
  out.WriteRawInt32(0);
  const KeptStoreRecords* const kept = KeptStore();
  // A block the load could not read is written back byte for byte in place of what the store
  // handler would produce, so its data survives another save.
  if (kept != nullptr && kept->storedBlockKept) {
    out.WriteRawBytes(kept->storedBlock.data(), kept->storedBlock.size());
  } else {
    CallOnStoreSave(out);
  }
  // The 4 leaves out the length field itself: with the field at 16 and the block ending at 120,
  // the stored length is 100.
  out.PatchInt32(lengthAt, static_cast<int32_t>(static_cast<size_t>(out.Buffer().Position()) - lengthAt - 4));
  SaveCharacterChildren(out, this, false);
}

// Checks the record's outline before changing the entity: the length fields, the item bounds and
// the transform each return false with nothing applied yet. Only then do the block, the items and
// the move follow. Keep new checks above the first of these, or a refused record could leave the
// entity half loaded.
bool ScriptedEntity::LoadStorage(ValuePackReader& in, const CharacterRecordHeader* header) {
  // The stored network id is the old body's; this one keeps its own.
  int32_t fields[4] = {};
  for (int32_t& field : fields) {
    if (!in.ReadRawInt32(field)) return false;
  }
  // The stored block within its length (0: none, as older records have),
  // then the items; a block or item it cannot read is kept and written
  // back by the next save.
  int32_t storeData = 0;
  ValuePackReader block(nullptr, 0);
  if (!in.ReadRawInt32(storeData) || storeData < 0 || !in.SubReader(static_cast<size_t>(storeData), block)) return false;
  // A copy of the reader walks the items for checking, while the original stays at their start for
  // LoadCharacterChildren.
  ValuePackReader items = in;
  int32_t itemCount = 0;
  // Each item takes at least its 4-byte length field, so 40 bytes left allow at most 10 items.
  // Dividing instead of multiplying the count avoids an overflow.
  if (!items.ReadRawInt32(itemCount) || itemCount < 0 ||
      static_cast<size_t>(itemCount) > items.Remaining() / sizeof(int32_t)) {
    return false;
  }
  // Every item record lies inside the record before anything is taken.
  for (int32_t i = 0; i < itemCount; ++i) {
    int32_t length = 0;
    if (!items.ReadRawInt32(length)) return false;
    if (length > 0 && !items.Skip(static_cast<size_t>(length))) return false;
  }
  Matrix4 transform = kIdentityMatrix4;
  if (header != nullptr) {
    transform.orientation.SetDirectionAndUp(header->direction, header->up);
    transform.position = header->position;
    // Tested on the finished matrix rather than on the header's vectors, so that a direction and
    // up that yield no finite rotation are refused as well.
    if (!transform.position.IsFinite() ||
        !std::all_of(std::begin(transform.orientation.m), std::end(transform.orientation.m),
                     [](float cell) { return std::isfinite(cell); })) {
      return false;
    }
  }
  if (storeData > 0) {
    // The handler may read part of the block before it fails. The copy still stands at the
    // beginning, so the whole block is kept and not just the rest.
    const ValuePackReader blockStart = block;
    if (!CallOnStoreLoad(block)) KeepStoredBlock(blockStart);
  }
  QuickBarPairs quickBar;
  LoadCharacterChildren(in, this, quickBar, false);
  // Without a header there is no stored place, so the entity stays where it is.
  if (header == nullptr) return true;
  Move(transform);
  return true;
}
