/*
 * Lays out the three light AI network messages and ties their named items to the members of the
 * records. A builder adds the items to a format, a scan function gives each name a number from
 * Field, and the record's Field method turns that number into a member's address. The general
 * update's items come from one table that both the builder and the scan walk. CalculateError
 * measures how far a record has moved from an earlier one. RegisterLightAIMessageFormats hands
 * these pieces to the format registry. A new update item needs an enum number, a table row, a case
 * in Field and a term in CalculateError.
 */
#include "game/characters/light_ai/light_ai_messages.h"

#include <bit>
#include <cmath>
#include <cstdlib>

#include "entities/entity_ai.h"
#include "entities/entity_messages.h"
#include "game/characters/network/man_messages.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"

namespace light_ai_messages {

using Type = NetworkDataType;
using Method = NetworkCompression;

// Past the character's fields.
enum Field : int32_t {
  kAnimSystem = 300,
  // The general update's numbers count up from here, speed at 310 to jumpOffsetHeight at 332. They
  // must stay clear of the base record's numbers, because Field tries its own cases first and
  // would hide a base member with the same number.
  kSpeed = 310,
  kDir,
  kDstYaw,
  kTurnSpeed,
  kLookAtEnabled,
  kLookYawDiff,
  kLookPitchDiff,
  kHitDelta,
  kAttackSuccess,
  kAttackNameCrc,
  kStanceNameCrc,
  kRandomValue,
  kJump,
  kLookAround,
  kGraze,
  kDead,
  kAlertLevel,
  kAlertInLevel,
  kBehaviourAction,
  kJumpTypeCrc,
  kJumpLength,
  kJumpHeight,
  kJumpOffsetHeight,
  // Starts a fresh range for the position update; 333 to 339 are unused, so seven more update
  // items fit before the two ranges meet.
  kPosition = 340,
  kOrientation,
};

// One row serves both steps: AddLightAIItem reads everything but the field, and ScanLightAIUpdate
// reads the name and the field.
struct UpdateItem {
  const char* name;
  Type type;
  Method method;
  int32_t errorKind;
  // The default: for a bool 0 or 1, for an integer its value.
  float number;
  int32_t field;
};

// The defaults repeat the initial values of the record's members, such as -1 for attackNameCrc and
// 1 for alertLevel, so a change to one belongs in the other as well. Each row's type must also
// match the C++ type of its member, because Field hands out untyped addresses.
constexpr UpdateItem kLightAIUpdateItems[] = {
    {"speed", Type::Float, Method::None, 3, 0.0f, kSpeed},
    {"dir", Type::Float, Method::None, 3, 0.0f, kDir},
    {"dstYaw", Type::Float, Method::AngleVarInt, 3, 0.0f, kDstYaw},
    {"turnSpeed", Type::Float, Method::None, 3, 0.0f, kTurnSpeed},
    {"lookAtEnabled", Type::Bool, Method::None, 2, 0.0f, kLookAtEnabled},
    {"lookYawDiff", Type::Float, Method::AngleVarInt, 3, 0.0f, kLookYawDiff},
    {"lookPitchDiff", Type::Float, Method::AngleVarInt, 3, 0.0f, kLookPitchDiff},
    {"hitDelta", Type::Float, Method::None, 3, 0.0f, kHitDelta},
    {"attackSuccess", Type::Bool, Method::None, 2, 0.0f, kAttackSuccess},
    {"attackNameCrc", Type::Integer, Method::None, 2, -1.0f, kAttackNameCrc},
    {"stanceNameCrc", Type::Integer, Method::None, 2, -1.0f, kStanceNameCrc},
    {"randomValue", Type::Integer, Method::None, 2, 0.0f, kRandomValue},
    {"jump", Type::Bool, Method::None, 2, 0.0f, kJump},
    {"lookAround", Type::Bool, Method::None, 2, 0.0f, kLookAround},
    {"graze", Type::Bool, Method::None, 2, 0.0f, kGraze},
    {"dead", Type::Bool, Method::None, 2, 0.0f, kDead},
    {"alertLevel", Type::Integer, Method::VarUInt, 3, 1.0f, kAlertLevel},
    {"alertInLevel", Type::Float, Method::UnitByte, 3, 0.0f, kAlertInLevel},
    {"behaviourAction", Type::Integer, Method::None, 3, -1.0f, kBehaviourAction},
    {"jumpTypeCrc", Type::Integer, Method::None, 2, -1.0f, kJumpTypeCrc},
    {"jumpLength", Type::Float, Method::None, 3, 0.0f, kJumpLength},
    {"jumpHeight", Type::Float, Method::None, 3, 0.0f, kJumpHeight},
    {"jumpOffsetHeight", Type::Float, Method::None, 3, 0.0f, kJumpOffsetHeight},
};

// Adds an item and writes its default into the format. The storage has to be allocated before it
// is written, and the item's type decides how the memory is read.
void AddLightAIItem(NetworkMessageFormat& format, const UpdateItem& item) {
  const int index = format.AddItem(item.name, item.type, item.method, "", item.errorKind, 1.0f);
  NetworkFormatValue& stored = format.Item(index).value;
  stored.Allocate();
  switch (item.type) {
    case Type::Bool: *static_cast<bool*>(stored.Storage()) = item.number != 0.0f; break;
    case Type::Integer: *static_cast<int32_t*>(stored.Storage()) = static_cast<int32_t>(item.number); break;
    // Any type other than bool or integer is written as a float, so types such as vectors and raw
    // data go through AddLightAIEmptyItem instead.
    default: *static_cast<float*>(stored.Storage()) = item.number; break;
  }
}

// For types whose default a single number cannot express: the value is allocated, but no default
// is written over it.
void AddLightAIEmptyItem(NetworkMessageFormat& format, const char* name, Type type, Method method, int32_t errorKind,
                         float weight) {
  const int index = format.AddItem(name, type, method, "", errorKind, weight);
  format.Item(index).value.Allocate();
}

NetworkMessageFormat& BuildLightAI(int32_t updateClass, NetworkMessageFormat& format) {
  return CreateLightAIFormat(updateClass, format);
}

void ScanLightAICreation(NetworkMessageFormat& format) {
  // The base's items are numbered first, then the one item that CreateLightAIFormat adds to the
  // character's creation.
  ScanPersonFormat(format, NMCCreate);
  format.SetItemOffset("animSystem", kAnimSystem);
}

void ScanLightAIUpdate(NetworkMessageFormat& format) {
  ScanEntityAIFormat(format, NMCUpdateGeneric);
  for (const UpdateItem& item : kLightAIUpdateItems) format.SetItemOffset(item.name, item.field);
}

void ScanLightAIPosition(NetworkMessageFormat& format) {
  // Gives the object id's two items the numbers 0 and 1, which the position record's Field answers
  // with objectCreator and objectId.
  ScanObjectIdOffsets(format, 0, 1);
  format.SetItemOffset("position", kPosition);
  format.SetItemOffset("orientation", kOrientation);
}

// Bit-identical values differ by nothing.
float LightAIFloatChange(float a, float b) {
  // The bits are compared because a NaN minus itself is NaN, and one such term would turn the
  // whole error sum into NaN.
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) ? 0.0f : std::fabs(a - b);
}

}  // namespace light_ai_messages

NetworkMessageFormat& CreateLightAIFormat(int32_t updateClass, NetworkMessageFormat& format) {
  namespace lm = light_ai_messages;
  switch (updateClass) {
    case NMCCreate:
      CreateManFormat(updateClass, format);
      lm::AddLightAIEmptyItem(format, "animSystem", lm::Type::RawData, lm::Method::None, 0, 0.0f);
      break;
    case NMCUpdateGeneric:
      EntityAI::CreateFormat(updateClass, format);
      for (const lm::UpdateItem& item : lm::kLightAIUpdateItems) lm::AddLightAIItem(format, item);
      break;
    case NMCUpdatePosition:
      // Starts from the bare object id instead of a base character's format, which keeps this
      // message small.
      CreateFormatObjectId(format);
      lm::AddLightAIEmptyItem(format, "position", lm::Type::Vector, lm::Method::None, 3, 1.0f);
      // The field number in this row is not read here; ScanLightAIPosition assigns it by name.
      lm::AddLightAIItem(format, {"orientation", lm::Type::Float, lm::Method::AngleByte, 3, 0.0f, lm::kOrientation});
      break;
    default: CreateManFormat(updateClass, format); break;
  }
  return format;
}

// Numbers it does not know go to the base record, so one method reaches inherited and own members
// alike.
void* NetworkMessageCreateLightAI::Field(int32_t index) {
  if (index == light_ai_messages::kAnimSystem) return &animSystem;
  return NetworkMessageCreateVehicleBrain::Field(index);
}

void* NetworkMessageUpdateLightAI::Field(int32_t index) {
  namespace lm = light_ai_messages;
  switch (index) {
    case lm::kSpeed: return &speed;
    case lm::kDir: return &dir;
    case lm::kDstYaw: return &dstYaw;
    case lm::kTurnSpeed: return &turnSpeed;
    case lm::kLookAtEnabled: return &lookAtEnabled;
    case lm::kLookYawDiff: return &lookYawDiff;
    case lm::kLookPitchDiff: return &lookPitchDiff;
    case lm::kHitDelta: return &hitDelta;
    case lm::kAttackSuccess: return &attackSuccess;
    case lm::kAttackNameCrc: return &attackNameCrc;
    case lm::kStanceNameCrc: return &stanceNameCrc;
    case lm::kRandomValue: return &randomValue;
    case lm::kJump: return &jump;
    case lm::kLookAround: return &lookAround;
    case lm::kGraze: return &graze;
    case lm::kDead: return &dead;
    case lm::kAlertLevel: return &alertLevel;
    case lm::kAlertInLevel: return &alertInLevel;
    case lm::kBehaviourAction: return &behaviourAction;
    case lm::kJumpTypeCrc: return &jumpTypeCrc;
    case lm::kJumpLength: return &jumpLength;
    case lm::kJumpHeight: return &jumpHeight;
    case lm::kJumpOffsetHeight: return &jumpOffsetHeight;
    // Inherited items of the update are resolved by the base record.
    default: return NetworkMessageUpdateVehicleAI::Field(index);
  }
}

float NetworkMessageUpdateLightAI::CalculateError(const NetworkMessage& previous) const {
  namespace lm = light_ai_messages;
  const auto* const before = AsRecord<NetworkMessageUpdateLightAI>(&previous);
  // A previous message of another kind cannot be compared member by member, so the error is that
  // of a first send.
  if (before == nullptr) return CalculateInitialError();
  float error = NetworkMessageUpdateVehicleAI::CalculateError(previous);
  for (const auto& [now, then] :
       {std::pair{speed, before->speed}, std::pair{dir, before->dir}, std::pair{dstYaw, before->dstYaw},
        std::pair{turnSpeed, before->turnSpeed}, std::pair{lookYawDiff, before->lookYawDiff},
        std::pair{lookPitchDiff, before->lookPitchDiff}, std::pair{hitDelta, before->hitDelta},
        std::pair{alertInLevel, before->alertInLevel}, std::pair{jumpLength, before->jumpLength},
        std::pair{jumpHeight, before->jumpHeight}, std::pair{jumpOffsetHeight, before->jumpOffsetHeight}}) {
    // Each float adds its absolute change in its own unit, unweighted: a speed going from 1.0 to
    // 1.5 adds 0.5.
    error += lm::LightAIFloatChange(now, then);
  }
  for (const auto& [now, then] :
       {std::pair{lookAtEnabled, before->lookAtEnabled}, std::pair{attackSuccess, before->attackSuccess},
        std::pair{jump, before->jump}, std::pair{lookAround, before->lookAround}, std::pair{graze, before->graze},
        std::pair{dead, before->dead}}) {
    if (now != then) error += 1.0f;
  }
  for (const auto& [now, then] :
       {std::pair{attackNameCrc, before->attackNameCrc}, std::pair{stanceNameCrc, before->stanceNameCrc},
        std::pair{randomValue, before->randomValue}, std::pair{jumpTypeCrc, before->jumpTypeCrc}}) {
    // Hashes and the random value are only tested for equality, since the distance between two
    // hashes says nothing; any change adds 1.
    if (now != then) error += 1.0f;
  }
  // In 64 bits: the difference of two received integers may not fit 32.
  error += static_cast<float>(std::llabs(static_cast<int64_t>(alertLevel) - before->alertLevel));
  // The levels and actions add their numeric distance, so going from action -1 to 4 adds 5. With a
  // speed change of 0.5, a jump flag that flips and an alert level from 1 to 3, the terms are 0.5,
  // 1 and 2, together 3.5 on top of the base's error.
  error += static_cast<float>(std::llabs(static_cast<int64_t>(behaviourAction) - before->behaviourAction));
  return error;
}

void* NetworkMessageUpdatePositionLightAI::Field(int32_t index) {
  namespace lm = light_ai_messages;
  switch (index) {
    case 0: return &objectCreator;
    case 1: return &objectId;
    case lm::kPosition: return &position;
    case lm::kOrientation: return &orientation;
    // No base is asked here, so the two id members need their own cases above and an unknown
    // number gives null.
    default: return nullptr;
  }
}

float NetworkMessageUpdatePositionLightAI::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdatePositionLightAI>(&previous);
  if (before == nullptr) return CalculateInitialError();
  // A move of 3 along x and 4 along z with a heading change of 0.5 gives 5 + 0.5 = 5.5.
  return position.Distance(before->position) + light_ai_messages::LightAIFloatChange(orientation, before->orientation);
}

// All three types share one builder, which tells them apart by the update class it is given; the
// scan and the create function are separate for each.
void RegisterLightAIMessageFormats() {
  namespace lm = light_ai_messages;
  RegisterFormatBuilder(NetworkMessageCreateLightAI::kType, &lm::BuildLightAI, &lm::ScanLightAICreation,
                        &NetworkMessageCreateLightAI::Create);
  RegisterFormatBuilder(NetworkMessageUpdateLightAI::kType, &lm::BuildLightAI, &lm::ScanLightAIUpdate,
                        &NetworkMessageUpdateLightAI::Create);
  RegisterFormatBuilder(NetworkMessageUpdatePositionLightAI::kType, &lm::BuildLightAI, &lm::ScanLightAIPosition,
                        &NetworkMessageUpdatePositionLightAI::Create);
}
