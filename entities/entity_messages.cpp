/*
 * Lays out an entity's state as network messages and measures how far two such states lie apart. A
 * builder adds named items with defaults and weights to a format, a scan binds those names to
 * field numbers, and a record's Field turns a number into the address of a member. The three must
 * agree: fields 0 and 1 hold the object's identity, and a record's further items start at 2.
 * Registration ties builder, scan and record to a message number.
 */
#include "entities/entity_messages.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "entities/dyn_sound_source.h"
#include "entities/entity.h"
#include "entities/entity_ai_messages.h"
#include "entities/person_messages.h"
#include "entities/sound_on_vehicle.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"

namespace {

using Type = NetworkDataType;
using Method = NetworkCompression;

// Value is deduced from the argument and written straight into untyped storage, so the argument
// must have the item's exact type: int32_t{0} for Integer, 0.0f for Float, false for Bool. A plain
// 0.0 would write a double where a float is kept.
template <typename Value>
int AddItem(NetworkMessageFormat& format, const char* name, Type type, Method method, Value value,
            int32_t errorKind = 0, float weight = 0.0f) {
  const int index = format.AddItem(name, type, method, "", errorKind, weight);
  NetworkFormatValue& stored = format.Item(index).value;
  // Allocate must come first, since the next statement writes through the pointer Storage returns.
  stored.Allocate();
  *static_cast<Value*>(stored.Storage()) = value;
  return index;
}

// Arrays, vectors and references start empty, as Allocate leaves them.
int AddEmptyItem(NetworkMessageFormat& format, const char* name, Type type, Method method, int32_t errorKind = 0,
                 float weight = 0.0f) {
  const int index = format.AddItem(name, type, method, "", errorKind, weight);
  format.Item(index).value.Allocate();
  return index;
}

// The defaults repeat the member initialisers of NetworkMessageCreateVehicle, such as -1 for
// idVehicle, so a change to one belongs in the other too. No item carries an error weight.
void BuildCreation(NetworkMessageFormat& format) {
  AddItem(format, "list", Type::Integer, Method::VarUInt, int32_t{0});
  AddItem(format, "lastList", Type::Integer, Method::VarUInt, int32_t{0});
  AddItem(format, "simulationIsDisabled", Type::Bool, Method::None, false);
  AddItem(format, "moveOutState", Type::Integer, Method::VarUInt, int32_t{0});
  format.AddStringItem("type", Type::String, Method::Compact, "", "");
  format.AddStringItem("shape", Type::String, Method::None, "", "");
  AddEmptyItem(format, "position", Type::Vector, Method::None);
  format.AddMatrixItem("orientation", Type::Matrix, Method::None, kIdentityMatrix3, "");
  format.AddStringItem("varName", Type::String, Method::None, "", "");
  AddItem(format, "idVehicle", Type::Integer, Method::Compact, int32_t{-1});
  AddEmptyItem(format, "hierParent", Type::Ref, Method::None);
}

// The weights 10, 10, 10000 and 10 appear again as literals in
// NetworkMessageUpdateVehicle::CalculateError; changing them here alone leaves that measure as it
// was.
void BuildGeneral(NetworkMessageFormat& format) {
  AddItem(format, "simulationIsDisabled", Type::Bool, Method::None, false, 2, 10.0f);
  AddItem(format, "simulationCanBeDisabled", Type::Bool, Method::None, true, 2, 10.0f);
  AddItem(format, "targetSide", Type::Integer, Method::VarUInt, int32_t{1}, 2, 10000.0f);
  AddEmptyItem(format, "animations", Type::FloatArray, Method::None, 3, 10.0f);
}

void BuildPosition(NetworkMessageFormat& format) {
  AddItem(format, "deltaT", Type::Float, Method::UnitByte, 0.0f, 3, 10000.0f);
  AddEmptyItem(format, "position", Type::Vector, Method::None, 3, 1.0f);
  format.AddMatrixItem("orientation", Type::Matrix, Method::Orientation, kIdentityMatrix3, "", 3, 1.0f);
  AddEmptyItem(format, "speed", Type::Vector, Method::None, 10, 1.0f);
  AddEmptyItem(format, "angVelocity", Type::Vector, Method::None, 10, 1.0f);
  AddItem(format, "simulationLength", Type::Integer, Method::VarUInt, int32_t{0}, 1, 10.0f);
  AddItem(format, "posFlags", Type::Integer, Method::VarUInt, int32_t{0}, 2, 10.0f);
}

void BuildBacktracking(NetworkMessageFormat& format) {
  AddItem(format, "inputTimestamp", Type::Integer, Method::VarUInt, int32_t{0});
  AddEmptyItem(format, "position", Type::Vector, Method::None);
  format.AddMatrixItem("orientation", Type::Matrix, Method::Orientation, kIdentityMatrix3, "");
  AddEmptyItem(format, "linearVelocity", Type::Vector, Method::None);
  AddEmptyItem(format, "angularVelocity", Type::Vector, Method::None);
}

// Binds the named items to fields 2, 3, ... after the two id items.
template <size_t N>
void BindFields(NetworkMessageFormat& format, const char* const (&names)[N]) {
  ScanObjectIdOffsets(format, 0, 1);
  // The place in the list decides the number: "list" at 0 becomes field 2 and "hierParent" at 10
  // becomes field 12, as NetworkMessageCreateVehicle::Field expects. Reordering the names without
  // that switch would send values to the wrong members.
  for (size_t i = 0; i < N; ++i) format.SetItemOffset(names[i], static_cast<int32_t>(i) + 2);
}

void ScanCreation(NetworkMessageFormat& format) {
  BindFields(format, {"list", "lastList", "simulationIsDisabled", "moveOutState", "type", "shape", "position",
                      "orientation", "varName", "idVehicle", "hierParent"});
}
void ScanGeneral(NetworkMessageFormat& format) {
  BindFields(format, {"simulationIsDisabled", "simulationCanBeDisabled", "targetSide", "animations"});
}
// The first two names belong to the object's own damage items, which leaves field 4 for "hit", the
// one number NetworkMessageUpdateDamageVehicle::Field answers itself.
void ScanDamage(NetworkMessageFormat& format) { BindFields(format, {"isDestroyed", "damage", "hit"}); }
void ScanPosition(NetworkMessageFormat& format) {
  BindFields(format, {"deltaT", "position", "orientation", "speed", "angVelocity", "simulationLength", "posFlags"});
}
void ScanBacktracking(NetworkMessageFormat& format) {
  BindFields(format, {"inputTimestamp", "position", "orientation", "linearVelocity", "angularVelocity"});
}

NetworkMessageFormat& BuildFormat(int32_t updateClass, NetworkMessageFormat& format) {
  return Entity::CreateFormat(updateClass, format);
}

// The shared fallback of the Field switches: a number that is neither a record's own nor 0 or 1
// yields null.
void* IdField(NetworkMessageNetworkObject& message, int32_t index) {
  switch (index) {
    case 0: return &message.objectCreator;
    case 1: return &message.objectId;
    default: return nullptr;
  }
}

}  // namespace

float FloatArrayChange(const AutoArray<float>& current, const AutoArray<float>& previous) {
  const int32_t common = std::min(current.Size(), previous.Size());
  // Each surplus element counts 1 whatever its value. For {0.5, 1, 0.25} against {0.5, 0.75} the
  // sizes give 1 and the common elements 0 + 0.25, so the result is 1.25; two empty arrays give 0.
  float change = static_cast<float>(std::abs(current.Size() - previous.Size()));
  for (int32_t i = 0; i < common; ++i) change += std::fabs(current[i] - previous[i]);
  return change;
}

bool IsFiniteState(const Vector3& v) { return v.IsFinite(); }

// A single NaN or infinite cell is enough to make the matrix fail.
bool IsFiniteState(const Matrix3& m) {
  return std::all_of(std::begin(m.m), std::end(m.m), [](float cell) { return std::isfinite(cell); });
}

// Creation and backtracking formats begin with just the id items and return early. The other
// classes begin with the plain object's format, and the entity's items are added behind it; a
// class with no branch here keeps the object's format alone.
NetworkMessageFormat& Entity::CreateFormat(int32_t updateClass, NetworkMessageFormat& format) {
  switch (updateClass) {
    case NMCCreate:
      CreateFormatObjectId(format);
      BuildCreation(format);
      return format;
    case NMCUpdateBacktracking:
      CreateFormatObjectId(format);
      BuildBacktracking(format);
      return format;
    default: break;
  }
  CreateObjectFormat(updateClass, format);
  if (updateClass == NMCUpdateGeneric) BuildGeneral(format);
  if (updateClass == NMCUpdateDamage)
    AddEmptyItem(format, "hit", Type::FloatArray, Method::UnitByte, 3, 10000.0f);
  if (updateClass == NMCUpdatePosition) BuildPosition(format);
  return format;
}

void* NetworkMessageCreateVehicle::Field(int32_t index) {
  switch (index) {
    case 2: return &list;
    case 3: return &lastList;
    case 4: return &simulationIsDisabled;
    case 5: return &moveOutState;
    case 6: return &type;
    case 7: return &shape;
    case 8: return &position;
    case 9: return &orientation;
    case 10: return &varName;
    case 11: return &idVehicle;
    case 12: return &hierParent;
    default: return IdField(*this, index);
  }
}

void* NetworkMessageUpdateVehicle::Field(int32_t index) {
  switch (index) {
    case 2: return &simulationIsDisabled;
    case 3: return &simulationCanBeDisabled;
    case 4: return &targetSide;
    case 5: return &animations;
    default: return IdField(*this, index);
  }
}

float NetworkMessageUpdateVehicle::CalculateError(const NetworkMessage& previous) const {
  // Null means the previous record is of another kind and cannot be compared, so the state is
  // weighed as if nothing had been sent before. A record derived from this class still compares.
  const auto* const before = AsRecord<NetworkMessageUpdateVehicle>(&previous);
  if (before == nullptr) return CalculateInitialError();
  float error = 0.0f;
  if (before->simulationIsDisabled != simulationIsDisabled) error += 10.0f;
  if (before->simulationCanBeDisabled != simulationCanBeDisabled) error += 10.0f;
  if (before->targetSide != targetSide) error += 10000.0f;
  // A changed side together with one phase moving from 0 to 0.5 gives 10000 + 10 x 0.5 = 10005, so
  // a side change outweighs ordinary animation.
  return error + 10.0f * FloatArrayChange(animations, before->animations);
}

void* NetworkMessageUpdateDamageVehicle::Field(int32_t index) {
  if (index == 4) return &hit;
  return NetworkMessageUpdateDamageObject::Field(index);
}

float NetworkMessageUpdateDamageVehicle::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdateDamageVehicle>(&previous);
  if (before == nullptr) return CalculateInitialError();
  // The object's part is worked out by the base from the same previous record. A hit value going
  // from 0.25 to 0.5 adds 10000 x 0.25 = 2500 to it.
  return NetworkMessageUpdateDamageObject::CalculateError(previous) + 10000.0f * FloatArrayChange(hit, before->hit);
}

// Unlike FloatArrayChange, this ignores how many hits there are: {0, 0.5} adds 5000 and an array
// of zeros adds nothing.
float NetworkMessageUpdateDamageVehicle::CalculateInitialError() const {
  float hits = 0.0f;
  for (const float value : hit) hits += std::fabs(value);
  return NetworkMessageUpdateDamageObject::CalculateInitialError() + 10000.0f * hits;
}

// The cases follow the order of names in ScanPosition, from deltaT at 2 to posFlags at 8.
void* NetworkMessageUpdatePositionVehicle::Field(int32_t index) {
  switch (index) {
    case 2: return &deltaT;
    case 3: return &position;
    case 4: return &orientation;
    case 5: return &speed;
    case 6: return &angVelocity;
    case 7: return &simulationLength;
    case 8: return &posFlags;
    default: return IdField(*this, index);
  }
}

float NetworkMessageUpdatePositionVehicle::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdatePositionVehicle>(&previous);
  if (before == nullptr) return CalculateInitialError();
  float error = 0.0f;
  // Comparing the bits first keeps two identical infinities or NaNs from being subtracted, which
  // would give NaN and spoil the whole sum.
  if (std::bit_cast<uint32_t>(before->deltaT) != std::bit_cast<uint32_t>(deltaT))
    error += 10000.0f * std::fabs(deltaT - before->deltaT);
  error += position.Distance(before->position);
  // Two axes are enough for a rotation, since they fix the third. With unit axes, a quarter turn
  // about the up axis moves the direction by about 1.41 and leaves up unchanged; a half turn gives
  // 2.
  error += orientation.Direction().Distance(before->orientation.Direction());
  error += orientation.Up().Distance(before->orientation.Up());
  // The flags are compared as a whole, so several differing bits still add 10 once.
  if (before->posFlags != posFlags) error += 10.0f;
  return error;
}

float NetworkMessageUpdatePositionVehicle::CalculateErrorOverTime(const NetworkMessage& previous,
                                                                  float seconds) const {
  const auto* const before = AsRecord<NetworkMessageUpdatePositionVehicle>(&previous);
  // Without a comparable record there is no growth to estimate; CalculateError already weighs that
  // case by the initial error.
  if (before == nullptr) return 0.0f;
  // The error grows linearly with time: speeds 3 apart with equal angular velocities give 6 after
  // 2 seconds.
  return (speed.Distance(before->speed) + angVelocity.Distance(before->angVelocity)) * seconds;
}

void* NetworkMessageBacktrackingStateVehicle::Field(int32_t index) {
  switch (index) {
    case 2: return &inputTimestamp;
    case 3: return &position;
    case 4: return &orientation;
    case 5: return &linearVelocity;
    case 6: return &angularVelocity;
    default: return IdField(*this, index);
  }
}

void ScanEntityFormat(NetworkMessageFormat& format, int32_t updateClass) {
  switch (updateClass) {
    case NMCCreate: ScanCreation(format); break;
    case NMCUpdateGeneric: ScanGeneral(format); break;
    case NMCUpdateDamage: ScanDamage(format); break;
    // The id items are bound even for a class without a scan of its own here, the position update
    // among them.
    default: ScanObjectIdOffsets(format, 0, 1); break;
  }
}

// All five types share BuildFormat, because the update class passed to it picks the items. The
// scan and the record creator are specific to a message and must be a matching pair, or the field
// numbers would address the wrong members.
void RegisterEntityMessageFormats() {
  RegisterFormatBuilder(44, &BuildFormat, &ScanCreation, &NetworkMessageCreateVehicle::Create);
  RegisterFormatBuilder(45, &BuildFormat, &ScanGeneral, &NetworkMessageUpdateVehicle::Create);
  RegisterFormatBuilder(46, &BuildFormat, &ScanPosition, &NetworkMessageUpdatePositionVehicle::Create);
  RegisterFormatBuilder(47, &BuildFormat, &ScanBacktracking, &NetworkMessageBacktrackingStateVehicle::Create);
  RegisterFormatBuilder(124, &BuildFormat, &ScanDamage, &NetworkMessageUpdateDamageVehicle::Create);
  RegisterEntityAIMessageFormats();
  RegisterPersonMessageFormats();
  RegisterDynSoundSourceMessageFormats();
  RegisterSoundOnVehicleMessageFormats();
}
