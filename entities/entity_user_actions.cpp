/*
 * Turns an action into request bytes and back, compares and orders actions, and hands them on to
 * be performed. Action::ToRequest packs the type, target id and WriteParams bytes;
 * ActionTypeRegistry::Rebuild reverses this with CreateAction, SetTarget and ReadParams, so each
 * WriteParams and ReadParams pair must agree on one layout. Subclass comparisons run the base one
 * first, because its class check is what makes their downcasts valid. Process and CheckPlacement
 * ask the installed EntityActionServices before using their own default. The action registry and
 * the services pointer are shared by the whole program.
 */
#include "entities/entity_user_actions.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <functional>

#include "core/diagnostics.h"
#include "entities/action_classes.h"
#include "entities/action_text.h"
#include "entities/entity_ai.h"
#include "entities/ui_action_type_infos.h"
#include "objects/object.h"

namespace entity_user_actions {
namespace {

// Writes the low byte first by shifting, whatever the byte order of the host: 0x12345678 goes out
// as 78 56 34 12.
void PutWord(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Does no bounds check; the caller must ensure that at + 4 bytes exist. Each byte is widened to 32
// bits before the shift, so a top byte of 0x80 or more does not shift into the sign of an int.
uint32_t WordAt(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

Ref<Action> MakeBasic(int32_t type, Object* target) { return Ref<Action>(new ActionBasic(type, target)); }

// The type argument is unused because the ActionCrafting constructor fixes the type. Recipe and
// second item start empty.
Ref<Action> MakeCrafting(int32_t, Object* target) {
  return Ref<Action>(new ActionCrafting(target, RString(), nullptr));
}

EntityActionServices gStandInServices;
std::atomic<EntityActionServices*> gServices{nullptr};

}  // namespace
}  // namespace entity_user_actions

InputAction Action::ToRequest() const {
  InputAction request;
  request.type = type_;
  // Without a target the request keeps the default network id.
  if (const Object* const target = Target()) request.target = target->GetNetworkId();
  request.params = WriteParams();
  return request;
}

// std::less gives a total order even for pointers to unrelated objects, which a plain `<` does not
// promise. The order follows addresses, so it means nothing outside this process.
int CompareIdentity(const void* a, const void* b) {
  if (a == b) return 0;
  return std::less<const void*>()(a, b) ? -1 : 1;
}

int CompareText(const RString& a, const RString& b) {
  const int order = std::strcmp(a.CStr(), b.CStr());
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// A result of 0 guarantees that both objects have the same dynamic class. The overrides rely on
// that when they static_cast `other` after calling this.
int Action::Compare(const Action& other) const {
  if (const int order = CompareIdentity(Target(), other.Target())) return order;
  if (type_ != other.type_) return type_ < other.type_ ? -1 : 1;
  // The classes compare their fields only with their own class.
  if (typeid(*this) != typeid(other)) return typeid(*this).before(typeid(other)) ? -1 : 1;
  return 0;
}

bool Action::GetTextParams(std::vector<RString>& params) const {
  Object* const target = Target();
  auto* const entity = target != nullptr ? static_cast<EntityAI*>(CastToEntityAI(target)) : nullptr;
  if (entity == nullptr) return false;
  // Collected in a local array first, so `params` stays untouched when the target supplies no
  // text.
  AutoArray<RString> fromTarget;
  if (!entity->GetActionParams(fromTarget, *this, nullptr)) return false;
  params.insert(params.end(), fromTarget.begin(), fromTarget.end());
  return true;
}

std::optional<RString> Action::GetText() const {
  std::vector<RString> params;
  if (!GetTextParams(params)) return std::nullopt;
  return FormatActionText(GetUIActionTypeInfo(type_).textSimple.CStr(), params);
}

const RString& Action::GetTextRich() const {
  return GetUIActionTypeInfo(type_).textRich;
}

// The body must read `action`, not `offered`, which has been moved from. The entry keeps copies of
// the display values, so they can be changed without touching the type's info.
UIAction::UIAction(Ref<Action> offered) : action(std::move(offered)) {
  const UIActionTypeInfo& info = GetUIActionTypeInfo(action->Type());
  priority = info.priority;
  show = info.show;
  showWindow = info.showWindow;
  hideOnUse = info.hideOnUse;
  shortcut = info.shortcut;
  radius = info.radius;
}

bool UIAction::operator==(const UIAction& other) const {
  if (memoryPoints != other.memoryPoints || priority != other.priority) return false;
  if (action == nullptr || other.action == nullptr)
    return action == nullptr && other.action == nullptr;
  // IsEqual leaves the target out, so it is compared here; otherwise the same action on two
  // objects would count as one entry.
  return action->Target() == other.action->Target() && action->IsEqual(other.action.Get());
}

bool Action::Process(EntityAI& person) {
  // Asked before the target is looked at, so a type with its own rule can be performed without a
  // target, and its verdict is final either way.
  if (const std::optional<bool> ruled = TheEntityActionServices().PerformRule(*this, person))
    return *ruled;
  auto* const entity = static_cast<EntityAI*>(CastToEntityAI(Target()));
  if (Target() == nullptr) {
    LstF("Action::Process - No target [action: %s]", FindUIActionTypeName(type_).CStr());
    return false;
  }
  if (entity == nullptr) return false;
  // True only says that the target was asked; what PerformAction achieved is not reported back.
  entity->PerformAction(*this, &person);
  return true;
}

int32_t Action::CheckPlacement(EntityAI& person, const Matrix4& frame) const {
  return TheEntityActionServices().PlacementRule(*this, person, frame).value_or(1);
}

// Compares the bytes as they would travel, so two crafting actions also need the same network id
// for the second item. fromGUI and processed play no part.
bool Action::SameAs(const Action& other) const {
  return type_ == other.type_ && Target() == other.Target() && WriteParams() == other.WriteParams();
}

std::vector<uint8_t> ActionBasic::WriteParams() const {
  std::vector<uint8_t> out;
  out.reserve(params_.size() * 4);
  for (const int32_t param : params_) entity_user_actions::PutWord(out, static_cast<uint32_t>(param));
  return out;
}

bool ActionBasic::ReadParams(std::span<const uint8_t> params) {
  // Both tests come before the clear, so refused bytes leave the old parameters in place. Empty
  // input is valid and 16 bytes is the most: 6 fails as a broken word, 20 as five parameters.
  if (params.size() % 4 != 0 || params.size() / 4 > kMaxParams) return false;
  params_.clear();
  for (size_t at = 0; at < params.size(); at += 4)
    params_.push_back(static_cast<int32_t>(entity_user_actions::WordAt(params, at)));
  return true;
}

// The base call comes first because it rejects null and other classes, which makes the cast valid.
bool ActionBasic::IsEqual(const Action* other) const {
  return Action::IsEqual(other) && static_cast<const ActionBasic*>(other)->params_ == params_;
}

int ActionBasic::Compare(const Action& other) const {
  if (const int order = Action::Compare(other)) return order;
  const auto& theirs = static_cast<const ActionBasic&>(other).params_;
  for (size_t i = 0; i < std::max(params_.size(), theirs.size()); ++i) {
    // A missing parameter counts as -1 on both sides: {3} against {3, 0} gives -1 - 0 at index 1,
    // so the shorter one sorts first. The subtraction is done in 64 bits because the difference of
    // two 32-bit values can overflow.
    const int64_t difference = int64_t{Param(i)} - int64_t{i < theirs.size() ? theirs[i] : -1};
    if (difference != 0) return difference < 0 ? -1 : 1;
  }
  return 0;
}

Ref<Action> ActionBasic::Clone() const {
  Ref<Action> copy(new ActionBasic(Type(), Target(), params_));
  // Only fromGUI needs copying: the constructor leaves processed false, as a clone requires.
  copy->fromGUI = fromGUI;
  return copy;
}

namespace entity_user_actions {
namespace {

// The types whose text names the target, and those whose text takes nothing.
bool NamesTarget(int32_t type) {
  return type == 1 || type == 2 || type == 3 || (type >= 5 && type <= 7) || type == 70 ||
         type == 72 || type == 78 || (type >= 102 && type <= 107);
}

bool TakesNoTextParams(int32_t type) {
  return (type >= 8 && type <= 12) || (type >= 19 && type <= 22) || type == 25 || type == 32 ||
         type == 37 || type == 38 || type == 52 || type == 53 || type == 68 || type == 69 ||
         (type >= 73 && type <= 76) || (type >= 79 && type <= 86) || type == 89 || type == 90 ||
         type == 109 || (type >= 117 && type <= 138);
}

}  // namespace
}  // namespace entity_user_actions

// True with nothing added means a text without placeholders, while false means no text at all.
// Type 70 adds the target's name, type 69 adds nothing, and type 59 is in neither list, so the
// target is asked for its strings. The two lists share no number, so a type added to both would
// follow NamesTarget.
bool ActionBasic::GetTextParams(std::vector<RString>& params) const {
  if (entity_user_actions::NamesTarget(Type())) {
    if (Target() == nullptr) return false;
    params.push_back(Target()->GetDisplayName());
    return true;
  }
  if (entity_user_actions::TakesNoTextParams(Type())) return true;
  return Action::GetTextParams(params);
}

bool ActionCrafting::IsEqual(const Action* other) const {
  if (!Action::IsEqual(other)) return false;
  const auto* const crafting = static_cast<const ActionCrafting*>(other);
  return crafting->Second() == Second() && CompareText(crafting->recipe_, recipe_) == 0;
}

int ActionCrafting::Compare(const Action& other) const {
  if (const int order = Action::Compare(other)) return order;
  const auto& crafting = static_cast<const ActionCrafting&>(other);
  if (const int order = CompareIdentity(Second(), crafting.Second())) return order;
  return CompareText(recipe_, crafting.recipe_);
}

Ref<Action> ActionCrafting::Clone() const {
  Ref<Action> copy(new ActionCrafting(Target(), recipe_, Second()));
  copy->fromGUI = fromGUI;
  return copy;
}

// The layout is the name's length, its characters without a terminator, then 12 bytes of network
// id with the low half of `id` before the high half. A five-letter recipe takes 4 + 5 + 12 = 21
// bytes. The id is written even when there is no second item, so the size depends on the name
// alone.
std::vector<uint8_t> ActionCrafting::WriteParams() const {
  std::vector<uint8_t> out;
  const size_t length = static_cast<size_t>(recipe_.GetLength());
  entity_user_actions::PutWord(out, static_cast<uint32_t>(length));
  out.insert(out.end(), recipe_.CStr(), recipe_.CStr() + length);
  const NetworkId second = Second() != nullptr ? Second()->GetNetworkId() : NetworkId();
  entity_user_actions::PutWord(out, static_cast<uint32_t>(second.creator));
  entity_user_actions::PutWord(out, static_cast<uint32_t>(second.id));
  entity_user_actions::PutWord(out, static_cast<uint32_t>(second.id >> 32));
  return out;
}

bool ActionCrafting::ReadParams(std::span<const uint8_t> params) {
  // Only the recipe's name is read back: the second item is named by the
  // offer the request is compared with, never taken from the request.
  if (params.size() < 4) return false;
  const uint32_t length = entity_user_actions::WordAt(params, 0);
  // The length is bounded first, so the sum after it cannot wrap around. The size must match
  // exactly, which refuses both cut and padded input, and recipe_ changes only after both tests
  // pass.
  if (length > kMaxRecipeName || params.size() != 4 + length + 12) return false;
  recipe_.AssignChars(reinterpret_cast<const char*>(params.data() + 4), length);
  return true;
}

ActionTypeRegistry::ActionTypeRegistry() {
  using namespace action_type;
  for (const int32_t type : {action_type::kLightOn, kLightOff, kUser, kUserType, kGear, kHealSoldier, kRepairVehicle,
                             kDetachAttachment, kTakeItemToHands, kTakeItemToCargo, kTakeItemAsOwned,
                             kTakeItemAsAttachment}) {
    // Create would make an ActionBasic for these types anyway; the rows are what lets Knows answer
    // true for them.
    Register(type, &entity_user_actions::MakeBasic);
  }
  Register(kCrafting, &entity_user_actions::MakeCrafting);
}

// An existing row is overwritten in place, which keeps one row per type. Create takes the first
// match, so a second row would never be used.
void ActionTypeRegistry::Register(int32_t type, Factory factory) {
  for (auto& [known, made] : factories_) {
    if (known == type) {
      made = std::move(factory);
      return;
    }
  }
  factories_.emplace_back(type, std::move(factory));
}

bool ActionTypeRegistry::Knows(int32_t type) const {
  return std::any_of(factories_.begin(), factories_.end(), [&](const auto& row) { return row.first == type; });
}

Ref<Action> ActionTypeRegistry::Rebuild(const InputAction& request, Object* target) const {
  // A number outside the types is the sender's: refused, not reported as
  // the program's own unknown type.
  if (request.type < 0 || request.type >= kUIActionTypeCount) return Ref<Action>();
  Ref<Action> action = CreateAction(request.type);
  if (action == nullptr) return Ref<Action>();
  action->SetTarget(target);
  // A null result is the only sign of failure. Success means that the type exists and the bytes
  // were read whole; reach is a separate test, made by ActionReachable or ActionInReach.
  if (!action->ReadParams(request.params)) return Ref<Action>();
  return action;
}

ActionTypeRegistry& TheActionTypes() {
  // Built on the first call, so code that registers types during static initialisation finds it
  // ready whatever the order of the source files.
  static ActionTypeRegistry registry;
  return registry;
}

// Does not check the range of the number; CreateAction does that before it gets here.
Ref<Action> ActionTypeRegistry::Create(int32_t type) const {
  for (const auto& [known, factory] : factories_) {
    if (known == type) return factory(type, nullptr);
  }
  return Ref<Action>(new ActionBasic(type, nullptr));
}

Ref<Action> CreateAction(int32_t type) {
  if (type < 0 || type >= kUIActionTypeCount) {
    LstF("Unknown action type: %d", type);
    return Ref<Action>();
  }
  // The entity layer's classes come first, so a factory registered for a type they handle is not
  // reached through CreateAction.
  if (Ref<Action> own = CreateEntityLayerAction(type)) return own;
  return TheActionTypes().Create(type);
}

bool ActionInReach(const Action& action, const EntityAI& performer, float distance) {
  const Object* const target = action.Target();
  if (target == nullptr || action.Second() != nullptr) return false;
  if (performer.HierarchyParent() != nullptr) return false;
  const Vector3 from = performer.CopyTransform().position;
  const Vector3 to = target->CopyTransform().position;
  // Height is ignored. With a distance of 4, an offset of 3 and 2 gives 13 < 16 and is in reach,
  // while exactly 4 is not. The sign of the distance is tested apart because squaring hides it: -4
  // would also give 16.
  const float dx = to.x - from.x;
  const float dz = to.z - from.z;
  // A distance that is no number reaches nothing.
  return dx * dx + dz * dz < distance * distance && distance > 0.0f;
}

namespace entity_user_actions {
namespace {

bool InTreeOrNear(Object& object, EntityAI& performer, float distance) {
  auto* const entity = static_cast<EntityAI*>(CastToEntityAI(&object));
  // Checked before any distance, so something the performer carries counts even while the
  // performer is inside another entity. Both tests are needed: one follows the inventory places,
  // the other the hierarchy root.
  if (entity != nullptr && (InInventoryTreeOf(*entity, performer) || entity->HierarchyRoot() == &performer))
    return true;
  if (performer.HierarchyParent() != nullptr) return false;
  const Vector3 from = performer.CopyTransform().position;
  const Vector3 to = object.CopyTransform().position;
  const float dx = to.x - from.x;
  const float dz = to.z - from.z;
  return dx * dx + dz * dz < distance * distance && distance > 0.0f;
}

}  // namespace
}  // namespace entity_user_actions

bool InInventoryTreeOf(const EntityAI& entity, const EntityAI& person) {
  const EntityAI* holder = &entity;
  // Depth 0 is the entity itself, so up to kMaxHierarchyDepth holders above it are visited. The
  // bound also ends the walk if the chain loops.
  for (int depth = 0; holder != nullptr && depth <= Entity::kMaxHierarchyDepth; ++depth) {
    if (holder == &person) return true;
    holder = holder->InventoryParent();
  }
  return false;
}

bool ActionReachable(const Action& action, EntityAI& performer, float distance) {
  Object* const target = action.Target();
  if (target == nullptr || !entity_user_actions::InTreeOrNear(*target, performer, distance)) return false;
  Object* const second = action.Second();
  return second == nullptr || entity_user_actions::InTreeOrNear(*second, performer, distance);
}

EntityActionServices& TheEntityActionServices() {
  EntityActionServices* const services = entity_user_actions::gServices.load(std::memory_order_acquire);
  return services != nullptr ? *services : entity_user_actions::gStandInServices;
}

EntityActionServices* InstallEntityActionServices(EntityActionServices* services) {
  return entity_user_actions::gServices.exchange(services, std::memory_order_acq_rel);
}

bool IsScriptMachineFile(const char* script) {
  if (script == nullptr) return false;
  const size_t length = std::strlen(script);
  if (length < 4) return false;
  const char* const tail = script + length - 4;
  const char expected[] = ".sqf";
  for (size_t i = 0; i < 4; ++i) {
    // The cast matters because std::tolower is undefined for negative char values. "Run.SQF"
    // passes, and so does a bare ".sqf".
    if (std::tolower(static_cast<unsigned char>(tail[i])) != expected[i]) return false;
  }
  return true;
}
