/*
 * Gives each action class its byte form, equality, ordering, copying and display data, and creates
 * an empty action from a type number. An action arriving as bytes is first created by type, then
 * filled by ReadParams, which must take the fields in the order WriteParams put them. The readers
 * parse into locals and assign only once everything has been consumed, so refused bytes leave the
 * action as it was. Comparisons ask the base class first and look at their own fields only when it
 * finds no difference.
 */
#include "entities/action_classes.h"

#include "entities/action_params.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "objects/object.h"
#include "objects/object_actions.h"

namespace action_classes {
namespace {

// Compares instead of subtracting, because a difference can overflow: for 2147483647 and -1 the
// result is 1, where a 32-bit subtraction would not fit.
int Difference(int64_t a, int64_t b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Takes the freshly allocated copy into a Ref and carries over fromGUI, which the constructors do
// not accept. The processed flag is not carried over, so a new field of the base action needs a
// line here if clones are to keep it.
template <class T>
Ref<Action> Copied(const Action& from, T* copy) {
  copy->fromGUI = from.fromGUI;
  return Ref<Action>(copy);
}

// Reads one int that is the whole of the bytes.
bool ReadOnlyInt(std::span<const uint8_t> params, int32_t& value) {
  ActionParamReader reader(params);
  int32_t read = 0;
  // Too few bytes and bytes left over are both refused, and value is written only after both
  // tests.
  if (!reader.ReadInt(read) || !reader.Done()) return false;
  value = read;
  return true;
}

}  // namespace
}  // namespace action_classes

namespace ac = action_classes;

std::vector<uint8_t> ActionIndex::WriteParams() const {
  std::vector<uint8_t> out;
  WriteIntParam(out, index_);
  return out;
}

bool ActionIndex::ReadParams(std::span<const uint8_t> params) {
  return ac::ReadOnlyInt(params, index_);
}

// The cast is reached only when the base test has accepted other, so the order of the two operands
// matters.
bool ActionIndex::IsEqual(const Action* other) const {
  return Action::IsEqual(other) && static_cast<const ActionIndex*>(other)->index_ == index_;
}

// A non-zero base order is final; the index only breaks ties.
int ActionIndex::Compare(const Action& other) const {
  if (const int order = Action::Compare(other)) return order;
  return ac::Difference(index_, static_cast<const ActionIndex&>(other).index_);
}

// Each derived class needs its own Clone: an inherited one would return a plain ActionIndex and
// lose the added fields.
Ref<Action> ActionIndex::Clone() const {
  return ac::Copied(*this, new ActionIndex(Type(), Target(), index_));
}

// Type 3 without a target has no name to give and returns false, leaving params as they came.
bool ActionIndex::GetTextParams(std::vector<RString>& params) const {
  if (Type() != 3) return Action::GetTextParams(params);
  if (Target() == nullptr) return false;
  params.push_back(Target()->GetDisplayName());
  return true;
}

ActionComponents ActionIndex::GetComponents() const {
  if (Type() != action_type::kUserType) return Action::GetComponents();
  const auto* const entity = static_cast<const EntityAI*>(CastToEntityAI(Target()));
  const EntityAIType* const type = entity != nullptr ? entity->GetAIType() : nullptr;
  // The index may come from bytes or an archive, so it is checked against the type's list: with 4
  // user actions, 0 to 3 are used, while -1 and 4 fall back to the base answer. The negative test
  // must come before the cast to size_t.
  if (type == nullptr || index_ < 0 || static_cast<size_t>(index_) >= type->UserActions().size())
    return Action::GetComponents();
  const TypeUserAction& userAction = type->UserActions()[static_cast<size_t>(index_)];
  return ActionComponents{userAction.components, userAction.slot};
}

// A door number the target does not know gives a null list and falls back to the ActionIndex rule.
// The -1 stands where a user action would give its slot.
ActionComponents ActionHouseDoor::GetComponents() const {
  const auto* const entity = static_cast<const EntityAI*>(CastToEntityAI(Target()));
  if (entity != nullptr) {
    if (const std::vector<int32_t>* const door = entity->DoorComponents(Index()))
      return ActionComponents{*door, -1};
  }
  return ActionIndex::GetComponents();
}

// The operation counts as well: opening and closing door 2 of one building are two different
// actions.
bool ActionHouseDoor::IsEqual(const Action* other) const {
  return ActionIndex::IsEqual(other) &&
         static_cast<const ActionHouseDoor*>(other)->doorOperation_ == doorOperation_;
}

// Looks at the same fields as IsEqual, so a difference in the operation alone also gives a
// non-zero order.
int ActionHouseDoor::Compare(const Action& other) const {
  if (const int order = ActionIndex::Compare(other)) return order;
  return ac::Difference(doorOperation_, static_cast<const ActionHouseDoor&>(other).doorOperation_);
}

// WriteParams is inherited and carries only the door number; a clone keeps the operation too.
Ref<Action> ActionHouseDoor::Clone() const {
  return ac::Copied(*this, new ActionHouseDoor(Type(), Target(), Index(), doorOperation_));
}

std::vector<uint8_t> ActionLadder::WriteParams() const {
  std::vector<uint8_t> out;
  WriteIntParam(out, index_);
  return out;
}

bool ActionLadder::ReadParams(std::span<const uint8_t> params) {
  return ac::ReadOnlyInt(params, index_);
}

// The person and the frame play no part: type 49 gives 2 and any other type gives 1.
int32_t ActionLadder::CheckPlacement(EntityAI&, const Matrix4&) const {
  constexpr int32_t kLadderOff = 49;
  return Type() == kLadderOff ? 2 : 1;
}

bool ActionLadder::IsEqual(const Action* other) const {
  return Action::IsEqual(other) && static_cast<const ActionLadder*>(other)->index_ == index_;
}

int ActionLadder::Compare(const Action& other) const {
  if (const int order = Action::Compare(other)) return order;
  return ac::Difference(index_, static_cast<const ActionLadder&>(other).index_);
}

Ref<Action> ActionLadder::Clone() const {
  return ac::Copied(*this, new ActionLadder(Type(), Target(), index_));
}

// The ladder number comes first and the end second, as ReadParams expects. Index() is used because
// index_ is private to ActionLadder.
std::vector<uint8_t> ActionLadderPos::WriteParams() const {
  std::vector<uint8_t> out;
  WriteIntParam(out, Index());
  WriteIntParam(out, ladderPosition_);
  return out;
}

bool ActionLadderPos::ReadParams(std::span<const uint8_t> params) {
  ActionParamReader reader(params);
  int32_t ladder = 0;
  int32_t position = 0;
  // A ladder number on its own is refused, since the second ReadInt fails. Both fields change
  // together or not at all.
  if (!reader.ReadInt(ladder) || !reader.ReadInt(position) || !reader.Done()) return false;
  SetIndex(ladder);
  ladderPosition_ = position;
  return true;
}

// Only type 48 with a target is tested against the person's position, giving 1 on the accepted
// side and 0 elsewhere. A target that is not an EntityAI cannot be tested and gives 1.
int32_t ActionLadderPos::CheckPlacement(EntityAI& person, const Matrix4& frame) const {
  constexpr int32_t kLadderOnUp = 48;
  if (Type() != kLadderOnUp || Target() == nullptr)
    return ActionLadder::CheckPlacement(person, frame);
  const auto* const entity = static_cast<const EntityAI*>(CastToEntityAI(Target()));
  return entity == nullptr || entity->IsOnLadderSide(Index(), frame.position) ? 1 : 0;
}

bool ActionLadderPos::IsEqual(const Action* other) const {
  return ActionLadder::IsEqual(other) &&
         static_cast<const ActionLadderPos*>(other)->ladderPosition_ == ladderPosition_;
}

// Orders by the base action, then the ladder, then the end: on one ladder, end 0 comes before end
// 1.
int ActionLadderPos::Compare(const Action& other) const {
  if (const int order = ActionLadder::Compare(other)) return order;
  return ac::Difference(ladderPosition_,
                        static_cast<const ActionLadderPos&>(other).ladderPosition_);
}

Ref<Action> ActionLadderPos::Clone() const {
  return ac::Copied(*this, new ActionLadderPos(Type(), Target(), Index(), ladderPosition_));
}

std::vector<uint8_t> ActionSurface::WriteParams() const {
  std::vector<uint8_t> out;
  // Only a capacity hint; the writers below decide the real size.
  out.reserve(24 + static_cast<size_t>(surface_.GetLength()));
  // Name, index, then x, y and z: changing this order means changing ReadParams with it.
  WriteStringParam(out, surface_);
  WriteIntParam(out, index_);
  WriteFloatParam(out, position_.x);
  WriteFloatParam(out, position_.y);
  WriteFloatParam(out, position_.z);
  return out;
}

bool ActionSurface::ReadParams(std::span<const uint8_t> params) {
  ActionParamReader reader(params);
  RString surface;
  int32_t index = 0;
  Vector3 position(0.0f, 0.0f, 0.0f);
  if (!ReadStringParam(reader, surface) || !reader.ReadInt(index) ||
      !reader.ReadFloat(position.x) || !reader.ReadFloat(position.y) ||
      !reader.ReadFloat(position.z) || !reader.Done()) {
    // A failure at any step leaves through here, before the members are touched, so a name is
    // never paired with an old index.
    return false;
  }
  surface_ = std::move(surface);
  index_ = index;
  position_ = position;
  return true;
}

// The position is left out on purpose of equality: entry 1 of one surface offered at two points is
// the same action. Names go through CompareText, as they do in Compare, so the two methods agree
// on what counts as the same name.
bool ActionSurface::IsEqual(const Action* other) const {
  if (!Action::IsEqual(other)) return false;
  const auto& surface = static_cast<const ActionSurface&>(*other);
  return CompareText(surface.surface_, surface_) == 0 && surface.index_ == index_;
}

int ActionSurface::Compare(const Action& other) const {
  if (const int order = Action::Compare(other)) return order;
  const auto& surface = static_cast<const ActionSurface&>(other);
  if (const int order = CompareText(surface_, surface.surface_)) return order;
  return ac::Difference(index_, surface.index_);
}

Ref<Action> ActionSurface::Clone() const {
  return ac::Copied(*this, new ActionSurface(Target(), surface_, index_, position_));
}

bool ActionSurface::GetTextParams(std::vector<RString>& params) const {
  if (Type() != kType) return Action::GetTextParams(params);
  // The list is looked up by the lower-case name. A copy is lowered, so surface_ keeps its
  // spelling for WriteParams and GetTextParams can stay const.
  RString lower(surface_);
  lower.Lower();
  const ObjectActionList* const list = TheSurfaceActions().Find(lower.CStr());
  // An unknown surface or an index outside its list gives no text: with 3 entries, index 3 is
  // refused. The params are still untouched at this point.
  if (list == nullptr || index_ < 0 || static_cast<size_t>(index_) >= list->size()) return false;
  const RString& name = (*list)[static_cast<size_t>(index_)].displayName;
  params.push_back(name);
  params.push_back(name);
  return true;
}

std::vector<uint8_t> ActionScript::WriteParams() const {
  std::vector<uint8_t> out;
  out.reserve(12 + static_cast<size_t>(text_.GetLength()) + params_.size());
  WriteStringParam(out, text_);
  WriteIntParam(out, id_);
  // The byte count goes before the raw bytes, which carry no end mark of their own.
  WriteIntParam(out, static_cast<int32_t>(params_.size()));
  out.insert(out.end(), params_.begin(), params_.end());
  return out;
}

bool ActionScript::ReadParams(std::span<const uint8_t> params) {
  ActionParamReader reader(params);
  RString text;
  int32_t id = 0;
  std::vector<uint8_t> values;
  // ReadBytes is given kMaxActionScriptParams as its limit, so the amount accepted does not rest
  // on the incoming data alone.
  if (!ReadStringParam(reader, text) || !reader.ReadInt(id) ||
      !reader.ReadBytes(values, kMaxActionScriptParams) || !reader.Done()) {
    return false;
  }
  text_ = std::move(text);
  id_ = id;
  params_ = std::move(values);
  return true;
}

// Without a target no script is called, yet the result is still true, so the return value does not
// tell whether anything ran.
bool ActionScript::Process(EntityAI& person) {
  if (Object* const target = Target())
    TheEntityActionServices().CallOnAction(*target, id_, person, params_);
  return true;
}

Ref<Action> ActionScript::Clone() const {
  return ac::Copied(*this, new ActionScript(Target(), text_, id_, params_));
}

bool ActionScript::GetTextParams(std::vector<RString>& params) const {
  params.push_back(text_);
  params.push_back(text_);
  return true;
}

namespace action_classes {
namespace {

// Names the class that a type number stands for. kOther marks the numbers for which this layer
// creates nothing.
enum class ClassOf : uint8_t {
  kOther,
  kBasic,
  kIndex,
  kHouseDoor,
  kLadder,
  kLadderPos,
  kSurface,
  kScript,
  kCrafting
};

// Neighbouring numbers can belong to different classes: 48 gives kLadderPos and 49 kLadder, 60
// gives kIndex and 61 kHouseDoor. A number that no test names, a negative one included, ends as
// kBasic, so a type needing its own class must be listed here or it silently becomes a plain
// action.
constexpr ClassOf ClassOfType(int32_t type) {
  if (type == 3 || type == 30 || type == 59 || type == 60 || type == 97 || type == 101 ||
      type == 106)
    return ClassOf::kIndex;
  if (type >= 61 && type <= 65) return ClassOf::kHouseDoor;
  if (type == 49) return ClassOf::kLadder;
  if (type >= 45 && type <= 48) return ClassOf::kLadderPos;
  if (type == ActionSurface::kType) return ClassOf::kSurface;
  if (type == ActionScript::kType) return ClassOf::kScript;
  if (type == action_type::kCrafting) return ClassOf::kCrafting;
  // The turret, weapon-mode, magazine and conversation classes belong to
  // the layers above.
  if (type == 4 || type == 31 || (type >= 13 && type <= 18) || type == 108 || type == 114 ||
      type == 115 || type == 140) {
    return ClassOf::kOther;
  }
  return ClassOf::kBasic;
}

}  // namespace
}  // namespace action_classes

// The new action has no target, and its fields hold the constructor defaults, such as -1 for an
// index, until the caller fills them. The surface and script classes take no type because theirs
// is fixed at 98 and 99.
Ref<Action> CreateEntityLayerAction(int32_t type) {
  using ac::ClassOf;
  switch (ac::ClassOfType(type)) {
    case ClassOf::kBasic:
      return Ref<Action>(new ActionBasic(type, nullptr));
    case ClassOf::kIndex:
      return Ref<Action>(new ActionIndex(type, nullptr));
    case ClassOf::kHouseDoor:
      return Ref<Action>(new ActionHouseDoor(type, nullptr));
    case ClassOf::kLadder:
      return Ref<Action>(new ActionLadder(type, nullptr));
    case ClassOf::kLadderPos:
      return Ref<Action>(new ActionLadderPos(type, nullptr));
    case ClassOf::kSurface:
      return Ref<Action>(new ActionSurface());
    case ClassOf::kScript:
      return Ref<Action>(new ActionScript());
    case ClassOf::kCrafting:
      return Ref<Action>(new ActionCrafting(nullptr, RString(), nullptr));
    case ClassOf::kOther:
      break;
  }
  // Reached only for kOther. The null reference tells the caller that the type is not made here,
  // so it must be tested before use.
  return Ref<Action>();
}
