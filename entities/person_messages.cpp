/*
 * Builds, binds and compares the network records that carry a person's creation and general
 * update. A format starts with the AI entity's items, then gets the person's own, each with a
 * default value. The scan functions later tie item names to Field indices, and Field turns an
 * index into the address of the record's member, passing unknown ones to the base record.
 * CalculateError weighs how far an update has moved from an earlier one. A new item therefore
 * needs matching changes in the builder, the scan, the enum and Field.
 */
#include "entities/person_messages.h"

#include <algorithm>
#include <cstdlib>

#include "entities/entity_ai.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"

namespace person_messages {

using Type = NetworkDataType;
using Method = NetworkCompression;

// The fields past an entity's: well above any base record's indices.
enum Field : int32_t {
  kFullName = 100,
  kFace,
  kSpeaker,
  kPitch,
  kRemotePlayer,
  kQuickBar,
  kLockedInHands,
  kCaptive,
  kLifeState,
};

// Adds an item with a default value. The storage must be allocated before it is written, and it is
// written as Value without a check, so the argument's C++ type has to match the item's network
// type: a float for Type::Float, an int32_t for Type::Integer.
template <typename Value>
int AddBrainItem(NetworkMessageFormat& format, const char* name, Type type, Method method, Value value,
            int32_t errorKind = 0, float weight = 0.0f) {
  const int index = format.AddItem(name, type, method, "", errorKind, weight);
  NetworkFormatValue& stored = format.Item(index).value;
  stored.Allocate();
  *static_cast<Value*>(stored.Storage()) = value;
  return index;
}

// For references and arrays: the allocated value keeps its own initial state as the default.
int AddBrainEmptyItem(NetworkMessageFormat& format, const char* name, Type type, Method method, int32_t errorKind = 0,
                 float weight = 0.0f) {
  const int index = format.AddItem(name, type, method, "", errorKind, weight);
  format.Item(index).value.Allocate();
  return index;
}

void BuildBrainCreation(NetworkMessageFormat& format) {
  format.AddStringItem("fullName", Type::String, Method::None, "", "");
  format.AddStringItem("face", Type::String, Method::None, "", "");
  format.AddStringItem("speaker", Type::String, Method::None, "", "");
  AddBrainItem(format, "pitch", Type::Float, Method::None, 1.0f);
}

// The weights given here repeat those in CalculateError (100 for the locked item, 10 for the life
// state), so change both together.
void BuildBrainUpdate(NetworkMessageFormat& format) {
  AddBrainItem(format, "remotePlayer", Type::Integer, Method::None, NetworkMessageUpdateVehicleBrain::kNoPlayer, 2,
          NetworkMessageUpdateVehicleBrain::kPlayerWeight);
  AddBrainEmptyItem(format, "quickBar", Type::RefArray, Method::None, 5, 1.0f);
  AddBrainEmptyItem(format, "lockedInHands", Type::Ref, Method::None, 2, 100.0f);
  AddBrainItem(format, "captive", Type::Integer, Method::VarUInt, int32_t{0}, 1, 0.0f);
  AddBrainItem(format, "lifeState", Type::Integer, Method::VarUInt, int32_t{0}, 2, 10.0f);
}

NetworkMessageFormat& BuildPerson(int32_t updateClass, NetworkMessageFormat& format) {
  return CreatePersonFormat(updateClass, format);
}

void ScanPersonEntity(NetworkMessageFormat& format, int32_t updateClass) {
  // The registry hands the scan the built format only, so the AI entity's
  // items are bound again by name here.
  ScanEntityAIFormat(format, updateClass);
}

void ScanBrainCreation(NetworkMessageFormat& format) {
  ScanPersonEntity(format, NMCCreate);
  // Bound by name, so the spelling must match the one in BuildBrainCreation.
  format.SetItemOffset("fullName", kFullName);
  format.SetItemOffset("face", kFace);
  format.SetItemOffset("speaker", kSpeaker);
  format.SetItemOffset("pitch", kPitch);
}

void ScanBrainUpdate(NetworkMessageFormat& format) {
  ScanPersonEntity(format, NMCUpdateGeneric);
  format.SetItemOffset("remotePlayer", kRemotePlayer);
  format.SetItemOffset("quickBar", kQuickBar);
  format.SetItemOffset("lockedInHands", kLockedInHands);
  format.SetItemOffset("captive", kCaptive);
  format.SetItemOffset("lifeState", kLifeState);
}


}  // namespace person_messages

// Entries are compared by position, so an insertion at the front counts the shifted ones too. From
// [a, b] to [z, a, b] the sizes differ by 1 and both common places differ, which gives 3;
// appending z instead gives 1.
int32_t RefArrayChange(const NetworkRefArray& current, const NetworkRefArray& previous) {
  const int32_t common = std::min(current.Size(), previous.Size());
  int32_t change = std::abs(current.Size() - previous.Size());
  for (int32_t i = 0; i < common; ++i) change += current[i] == previous[i] ? 0 : 1;
  return change;
}

NetworkMessageFormat& CreatePersonFormat(int32_t updateClass, NetworkMessageFormat& format) {
  namespace pm = person_messages;
  // The entity's items go in first, so the person's follow them in the format.
  EntityAI::CreateFormat(updateClass, format);
  switch (updateClass) {
    case NMCCreate: pm::BuildBrainCreation(format); break;
    case NMCUpdateGeneric: pm::BuildBrainUpdate(format); break;
    default: break;
  }
  return format;
}

void* NetworkMessageCreateVehicleBrain::Field(int32_t index) {
  namespace pm = person_messages;
  switch (index) {
    case pm::kFullName: return &fullName;
    case pm::kFace: return &face;
    case pm::kSpeaker: return &speaker;
    case pm::kPitch: return &pitch;
    default: return NetworkMessageCreateVehicleAI::Field(index);
  }
}

void* NetworkMessageUpdateVehicleBrain::Field(int32_t index) {
  namespace pm = person_messages;
  switch (index) {
    case pm::kRemotePlayer: return &remotePlayer;
    case pm::kQuickBar: return &quickBar;
    case pm::kLockedInHands: return &lockedInHands;
    case pm::kCaptive: return &captive;
    case pm::kLifeState: return &lifeState;
    default: return NetworkMessageUpdateVehicleAI::Field(index);
  }
}

float NetworkMessageUpdateVehicleBrain::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdateVehicleBrain>(&previous);
  // Without an earlier record of this same type there is nothing to compare, so the initial error
  // stands in.
  if (before == nullptr) return CalculateInitialError();
  float error = NetworkMessageUpdateVehicleAI::CalculateError(previous);
  // At 10^10 neighbouring floats lie 1024 apart, so the 100 or 10 added below rounds away once the
  // player differs. Without a player change, one altered quick bar entry and a new life state add
  // 1 + 10 = 11 to the entity's error.
  if (before->remotePlayer != remotePlayer) error += kPlayerWeight;
  error += static_cast<float>(RefArrayChange(quickBar, before->quickBar));
  if (!(before->lockedInHands == lockedInHands)) error += 100.0f;
  if (before->lifeState != lifeState) error += 10.0f;
  return error;
}


void ScanPersonFormat(NetworkMessageFormat& format, int32_t updateClass) {
  namespace pm = person_messages;
  switch (updateClass) {
    case NMCCreate: pm::ScanBrainCreation(format); break;
    case NMCUpdateGeneric: pm::ScanBrainUpdate(format); break;
    default: ScanEntityAIFormat(format, updateClass); break;
  }
}

void RegisterPersonMessageFormats() {
  namespace pm = person_messages;
  // Both formats share one builder, which tells them apart by update class; the scan and the
  // record maker are separate for each.
  RegisterFormatBuilder(58, &pm::BuildPerson, &pm::ScanBrainCreation, &NetworkMessageCreateVehicleBrain::Create);
  RegisterFormatBuilder(59, &pm::BuildPerson, &pm::ScanBrainUpdate, &NetworkMessageUpdateVehicleBrain::Create);
}
