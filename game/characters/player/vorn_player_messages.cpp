/*
 * Defines how the player's create, update and position messages are laid out, and how a position
 * message is compared with, reduced against and restored from an earlier one. CalculateDiff blanks
 * unchanged fields and appends one bit per field; ApplyDiff reads those bits in the same order and
 * refills the blanks from the base. The field numbers tie the scanned format items to the members
 * that Field returns, so both sides have to agree on them.
 */
#include "game/characters/player/vorn_player_messages.h"

#include <bit>
#include <cmath>

#include "entities/entity_messages.h"
#include "game/characters/network/man_messages.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_format.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"

namespace vorn_player_messages {

// Orientation is 401. These numbers stay clear of 0 and 1, which the object id's two parts use.
enum Field : int32_t { kPosition = 400, kOrientation };

// Ordered comparisons: a NaN in either value is no change.
bool PlayerFloatDiffers(float a, float b) { return a < b || a > b; }
// One differing axis is enough, and the whole vector is then sent. 0 and -0 count as equal.
bool PlayerVectorDiffers(const Vector3& a, const Vector3& b) {
  return PlayerFloatDiffers(a.x, b.x) || PlayerFloatDiffers(a.y, b.y) || PlayerFloatDiffers(a.z, b.z);
}

NetworkMessageFormat& BuildVornPlayer(int32_t updateClass, NetworkMessageFormat& format) {
  return CreateVornPlayerFormat(updateClass, format);
}

void ScanVornPlayerCreation(NetworkMessageFormat& format) { ScanPersonFormat(format, NMCCreate); }
void ScanVornPlayerUpdate(NetworkMessageFormat& format) {
  ScanManUpdateFormat(format);
}
void ScanVornPlayerPosition(NetworkMessageFormat& format) {
  ScanObjectIdOffsets(format, 0, 1);
  format.SetItemOffset("position", kPosition);
  format.SetItemOffset("orientation", kOrientation);
}

}  // namespace vorn_player_messages

NetworkMessageFormat& CreateVornPlayerFormat(int32_t updateClass, NetworkMessageFormat& format) {
  // Only the position class has a layout of its own; the generic update takes the man's and the
  // rest the person's. The scan functions have to match this choice, as they look items up in the
  // format built here.
  if (updateClass == NMCUpdateGeneric) return CreateManFormat(updateClass, format);
  if (updateClass != NMCUpdatePosition) return CreatePersonFormat(updateClass, format);
  CreateFormatObjectId(format);
  const int position = format.AddItem("position", NetworkDataType::Vector, NetworkCompression::None, "", 3, 1.0f);
  format.Item(position).value.Allocate();
  const int orientation =
      format.AddItem("orientation", NetworkDataType::Float, NetworkCompression::AngleByte, "", 3, 1.0f);
  format.Item(orientation).value.Allocate();
  return format;
}

// The caller gets an untyped pointer, so an index has to lead to a member of the type its format
// item declares: a vector for position, a float for orientation. An unknown index gives null.
void* NetworkMessageUpdatePositionVornPlayer::Field(int32_t index) {
  namespace vm = vorn_player_messages;
  switch (index) {
    case 0: return &objectCreator;
    case 1: return &objectId;
    case vm::kPosition: return &position;
    case vm::kOrientation: return &orientation;
    default: return nullptr;
  }
}

// Adds the distance moved to the heading change: a move of 3 along x and 4 along z with a turn of
// 0.5 gives 5.5. A previous message of another type counts as none.
float NetworkMessageUpdatePositionVornPlayer::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdatePositionVornPlayer>(&previous);
  if (before == nullptr) return CalculateInitialError();
  float error = position.Distance(before->position);
  // Comparing bits skips identical values even when they are NaN or infinite, whose difference
  // would make the whole error NaN.
  if (std::bit_cast<uint32_t>(orientation) != std::bit_cast<uint32_t>(before->orientation)) {
    error += std::fabs(orientation - before->orientation);
  }
  return error;
}

// Changes this message as well as the mask: an unchanged field is overwritten with zero, so
// afterwards the message is complete only together with its base.
void NetworkMessageUpdatePositionVornPlayer::CalculateDiff(const NetworkMessage& previous, NetworkDiffMask& mask) {
  namespace vm = vorn_player_messages;
  const auto* const before = AsRecord<NetworkMessageUpdatePositionVornPlayer>(&previous);
  // Without a usable base both fields are marked as sent and keep their values.
  if (before == nullptr) {
    mask.Append(true);
    mask.Append(true);
    return;
  }
  const bool positionChanged = vm::PlayerVectorDiffers(position, before->position);
  if (!positionChanged) position = Vector3();
  mask.Append(positionChanged);
  // A NaN heading compares as unchanged, so it is replaced by 0 here and the receiver keeps the
  // base's heading.
  const bool headingChanged = vm::PlayerFloatDiffers(orientation, before->orientation);
  if (!headingChanged) orientation = 0.0f;
  mask.Append(headingChanged);
}

NetworkApplyDiffResult NetworkMessageUpdatePositionVornPlayer::ApplyDiff(const NetworkMessage* previous,
                                                                         const NetworkDiffMask& mask) {
  if (previous == nullptr) return NetworkApplyDiffResult::MissingBase;
  const auto* const before = AsRecord<NetworkMessageUpdatePositionVornPlayer>(previous);
  if (before == nullptr) return NetworkApplyDiffResult::WrongBase;
  // The mask is const and reading moves its position, so a copy is read from the start.
  NetworkDiffMask cursor = mask;
  cursor.Rewind();
  // A false bit takes the base's value. Bits false, true restore the position and keep the
  // received orientation; a field whose bit is absent also stays as received.
  if (cursor.HasUnread() && !cursor.ReadNext()) position = before->position;
  if (cursor.HasUnread() && !cursor.ReadNext()) orientation = before->orientation;
  return NetworkApplyDiffResult::Applied;
}

// The three types share one builder, which tells them apart by update class, but each has its own
// scan and create function.
void RegisterVornPlayerMessageFormats() {
  namespace vm = vorn_player_messages;
  RegisterFormatBuilder(NetworkMessageCreateVornPlayer::kType, &vm::BuildVornPlayer, &vm::ScanVornPlayerCreation,
                        &NetworkMessageCreateVornPlayer::Create);
  RegisterFormatBuilder(NetworkMessageUpdateVornPlayer::kType, &vm::BuildVornPlayer, &vm::ScanVornPlayerUpdate,
                        &NetworkMessageUpdateVornPlayer::Create);
  RegisterFormatBuilder(NetworkMessageUpdatePositionVornPlayer::kType, &vm::BuildVornPlayer,
                        &vm::ScanVornPlayerPosition, &NetworkMessageUpdatePositionVornPlayer::Create);
}
