/*
 * Describes the character's network messages and connects them to their records. For each message
 * a builder lists the items with type, compression, default and error weight, and a scanner gives
 * each item name a field number, which the record's Field turns into the address of a member.
 * CalculateError compares a record with an earlier one and sums the weighted changes. A new item
 * therefore has to be added consistently to the builder, the Field numbers, the scanner and Field,
 * and to CalculateError if its change should count.
 */
#include "game/characters/network/man_messages.h"

#include <bit>
#include <cmath>
#include <strings.h>

#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"

namespace man_messages {

using Type = NetworkDataType;
using Method = NetworkCompression;

// The character's fields: past every person field.
enum Field : int32_t {
  // Numbering runs on from here, so kLadderIndex is 221, which leaves 222 to 239 free before the
  // angles. The numbers only link the scanners to Field within the program.
  kHideBodyWanted = 200,
  kTired,
  kWalkSpeedWanted,
  kSideSpeedWanted,
  kUnitPosCommanded,
  kUnitPosScripted,
  kFlagCarrier,
  kNvg,
  kIrWanted,
  kLightWanted,
  kSwimming,
  kMovesPlayMove,
  kGesturePlayMove,
  kGestureInitOnClient,
  kSpeechRestricted,
  kShakeBodyFactor,
  kShakeHandsFactor,
  kFaceTexture,
  kFaceMaterial,
  kMove,
  kLadderBuilding,
  kLadderIndex,
  // With eleven angles these take 240 to 250 and the ladder position 251. More than nineteen
  // angles would run into kInputTimestamp at 260.
  kFirstAngle = 240,  // the eleven angles, then the ladder position
  kLadderPosition = kFirstAngle + NetworkMessageUpdatePositionMan::kAngleCount,
  kInputTimestamp = 260,
  kPosition,
  kHeading,
};

// Value must be exactly the C++ type that the item's network type stores, because the default is
// written through a cast pointer. That is why callers spell out int32_t{3} or 0.0f. The storage
// has to be allocated before the write.
template <typename Value>
void AddManItem(NetworkMessageFormat& format, const char* name, Type type, Method method, Value value,
                int32_t errorKind, float weight) {
  const int index = format.AddItem(name, type, method, "", errorKind, weight);
  NetworkFormatValue& stored = format.Item(index).value;
  stored.Allocate();
  *static_cast<Value*>(stored.Storage()) = value;
}

// For references and vectors, whose default stays whatever Allocate sets up.
void AddManEmptyItem(NetworkMessageFormat& format, const char* name, Type type, Method method, int32_t errorKind,
                     float weight) {
  const int index = format.AddItem(name, type, method, "", errorKind, weight);
  format.Item(index).value.Allocate();
}

// The order is fixed: entry i gets field kFirstAngle + i, which Field resolves to the i-th float
// from gunXRotWanted on. Reordering the names alone would send values into the wrong members.
constexpr const char* kAngleNames[NetworkMessageUpdatePositionMan::kAngleCount] = {
    "gunXRotWanted",      "gunYRotWanted",      "headXRotWanted",    "headYRotWanted",
    "lookXRotWanted",     "lookYRotWanted",     "headXRotWantedCont", "headYRotWantedCont",
    "headXRotWantedPan",  "headYRotWantedPan",  "leanZRotWanted"};

void BuildManUpdate(NetworkMessageFormat& format) {
  // The last two arguments go along with CalculateError: items of kind 3 add their absolute
  // difference times the weight, items of kind 2 add the whole weight once they differ, and items
  // of kind 1 have weight 0 and are not compared there.
  AddManItem(format, "hideBodyWanted", Type::Float, Method::UnitByte, 0.0f, 3, 1.0f);
  AddManItem(format, "tired", Type::Float, Method::UnitByte, 0.0f, 1, 0.0f);
  AddManItem(format, "walkSpeedWanted", Type::Float, Method::None, 0.0f, 1, 0.0f);
  AddManItem(format, "sideSpeedWanted", Type::Float, Method::None, 0.0f, 1, 0.0f);
  AddManItem(format, "unitPosCommanded", Type::Integer, Method::VarUInt, int32_t{3}, 1, 0.0f);
  AddManItem(format, "unitPosScripted", Type::Integer, Method::VarUInt, int32_t{3}, 1, 0.0f);
  AddManEmptyItem(format, "flagCarrier", Type::Ref, Method::None, 2, 100.0f);
  AddManItem(format, "nvg", Type::Bool, Method::None, false, 2, 10.0f);
  AddManItem(format, "irWanted", Type::Bool, Method::None, false, 2, 10.0f);
  AddManItem(format, "lightWanted", Type::Bool, Method::None, false, 2, 10.0f);
  AddManItem(format, "swimming", Type::Bool, Method::None, false, 2, 10.0f);
  // The items with a default of -1 use Compact, while the unsigned VarUInt is kept for those whose
  // default is not negative.
  AddManItem(format, "movesPlayMove", Type::Integer, Method::Compact, int32_t{-1}, 2, 100.0f);
  AddManItem(format, "gesturePlayMove", Type::Integer, Method::Compact, int32_t{-1}, 2, 100.0f);
  AddManItem(format, "gestureInitOnClient", Type::Bool, Method::None, false, 2, 10.0f);
  AddManItem(format, "speechRestricted", Type::Bool, Method::None, false, 2, 10.0f);
  AddManItem(format, "shakeBodyFactor", Type::Float, Method::UnitVarInt, 0.0f, 1, 0.0f);
  AddManItem(format, "shakeHandsFactor", Type::Float, Method::UnitVarInt, 0.0f, 1, 0.0f);
  format.AddStringItem("faceTexture", Type::String, Method::None, "", "", 2, 1.0f);
  format.AddStringItem("faceMaterial", Type::String, Method::None, "", "", 2, 1.0f);
  AddManItem(format, "move", Type::Integer, Method::Compact, int32_t{-1}, 2, 100.0f);
  AddManEmptyItem(format, "ladderBuilding", Type::Ref, Method::None, 2, 100.0f);
  AddManItem(format, "ladderIndex", Type::Integer, Method::Compact, int32_t{-1}, 2, 10.0f);
}

void BuildManPosition(NetworkMessageFormat& format) {
  for (int i = 0; i < NetworkMessageUpdatePositionMan::kAngleCount; ++i) {
    // Only the last angle, leanZRotWanted at i = 10, is sent as a signed unit value; the ten
    // before it are sent as angles.
    const Method method = i + 1 == NetworkMessageUpdatePositionMan::kAngleCount ? Method::SignedUnitByte
                                                                                 : Method::AngleByte;
    AddManItem(format, kAngleNames[i], Type::Float, method, 0.0f, 3, 0.1f);
  }
  AddManItem(format, "ladderPosition", Type::Float, Method::UnitByte, 0.0f, 3, 10.0f);
}

void BuildManBacktracking(NetworkMessageFormat& format) {
  // All three items have kind 0 and weight 0, so they carry state without contributing to an
  // error.
  AddManItem(format, "inputTimestamp", Type::Integer, Method::VarUInt, int32_t{0}, 0, 0.0f);
  AddManEmptyItem(format, "position", Type::Vector, Method::None, 0, 0.0f);
  AddManItem(format, "orientation", Type::Float, Method::None, 0.0f, 0, 0.0f);
}

// One builder serves every registration below; the update class passed in decides which items are
// added.
NetworkMessageFormat& BuildMan(int32_t updateClass, NetworkMessageFormat& format) {
  return CreateManFormat(updateClass, format);
}

void ScanManUpdate(NetworkMessageFormat& format) {
  // The inherited person items get their numbers first; the character's own follow from 200 up and
  // so do not collide with them.
  ScanPersonFormat(format, NMCUpdateGeneric);
  format.SetItemOffset("hideBodyWanted", kHideBodyWanted);
  format.SetItemOffset("tired", kTired);
  format.SetItemOffset("walkSpeedWanted", kWalkSpeedWanted);
  format.SetItemOffset("sideSpeedWanted", kSideSpeedWanted);
  format.SetItemOffset("unitPosCommanded", kUnitPosCommanded);
  format.SetItemOffset("unitPosScripted", kUnitPosScripted);
  format.SetItemOffset("flagCarrier", kFlagCarrier);
  format.SetItemOffset("nvg", kNvg);
  format.SetItemOffset("irWanted", kIrWanted);
  format.SetItemOffset("lightWanted", kLightWanted);
  format.SetItemOffset("swimming", kSwimming);
  format.SetItemOffset("movesPlayMove", kMovesPlayMove);
  format.SetItemOffset("gesturePlayMove", kGesturePlayMove);
  format.SetItemOffset("gestureInitOnClient", kGestureInitOnClient);
  format.SetItemOffset("speechRestricted", kSpeechRestricted);
  format.SetItemOffset("shakeBodyFactor", kShakeBodyFactor);
  format.SetItemOffset("shakeHandsFactor", kShakeHandsFactor);
  format.SetItemOffset("faceTexture", kFaceTexture);
  format.SetItemOffset("faceMaterial", kFaceMaterial);
  format.SetItemOffset("move", kMove);
  format.SetItemOffset("ladderBuilding", kLadderBuilding);
  format.SetItemOffset("ladderIndex", kLadderIndex);
}

void ScanManPosition(NetworkMessageFormat& format) {
  // Fields 0 and 1 hold the object's creator and id, as the first two cases of the backtracking
  // record's Field show.
  ScanObjectIdOffsets(format, 0, 1);
  // The vehicle position items keep the fields of their record.
  const char* const positionItems[] = {"deltaT", "position", "orientation", "speed", "angVelocity",
                                       "simulationLength", "posFlags"};
  // Gives deltaT field 2 up to posFlags field 8. These lie below kFirstAngle, so the character's
  // Field passes them on to the vehicle record, and their order here has to match the numbers that
  // record uses.
  for (int i = 0; i < 7; ++i) format.SetItemOffset(positionItems[i], i + 2);
  for (int i = 0; i < NetworkMessageUpdatePositionMan::kAngleCount; ++i) {
    format.SetItemOffset(kAngleNames[i], kFirstAngle + i);
  }
  format.SetItemOffset("ladderPosition", kLadderPosition);
}

void ScanManBacktracking(NetworkMessageFormat& format) {
  ScanObjectIdOffsets(format, 0, 1);
  format.SetItemOffset("inputTimestamp", kInputTimestamp);
  // The same item names stand for fields 3 and 4 in the position message. Here they need numbers
  // of their own, because this record resolves them in its own Field.
  format.SetItemOffset("position", kPosition);
  format.SetItemOffset("orientation", kHeading);
}

// Bit-identical values differ by nothing.
float ManFloatChange(float a, float b) {
  // Comparing the bits first matters for values that are not finite: subtracting a NaN or an
  // infinity from itself gives NaN, which would spoil the whole sum. Zeros of opposite sign differ
  // in bits but still yield 0 from the subtraction.
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) ? 0.0f : std::fabs(a - b);
}

// Case is ignored, so a face texture or material name that changes only in case adds no error.
bool SameManText(const RString& a, const RString& b) { return strcasecmp(a.CStr(), b.CStr()) == 0; }

}  // namespace man_messages

NetworkMessageFormat& CreateManFormat(int32_t updateClass, NetworkMessageFormat& format) {
  namespace mm = man_messages;
  // The person items are added before the character's, so the items of a message stand in that
  // order in the format. An update class without character items gets the person format alone.
  switch (updateClass) {
    case NMCUpdateGeneric:
      CreatePersonFormat(updateClass, format);
      mm::BuildManUpdate(format);
      break;
    case NMCUpdatePosition:
      CreatePersonFormat(updateClass, format);
      mm::BuildManPosition(format);
      break;
    case NMCUpdateBacktracking:
      // The backtracking state starts from the object id only and takes no person items, which is
      // why its record answers just those two fields and its own three.
      CreateFormatObjectId(format);
      mm::BuildManBacktracking(format);
      break;
    default: CreatePersonFormat(updateClass, format); break;
  }
  return format;
}

// The returned address points into this record and carries no type, so the member must have the
// type that BuildManUpdate declared for the item. Numbers not listed belong to the base record.
void* NetworkMessageUpdateMan::Field(int32_t index) {
  namespace mm = man_messages;
  switch (index) {
    case mm::kHideBodyWanted: return &hideBodyWanted;
    case mm::kTired: return &tired;
    case mm::kWalkSpeedWanted: return &walkSpeedWanted;
    case mm::kSideSpeedWanted: return &sideSpeedWanted;
    case mm::kUnitPosCommanded: return &unitPosCommanded;
    case mm::kUnitPosScripted: return &unitPosScripted;
    case mm::kFlagCarrier: return &flagCarrier;
    case mm::kNvg: return &nvg;
    case mm::kIrWanted: return &irWanted;
    case mm::kLightWanted: return &lightWanted;
    case mm::kSwimming: return &swimming;
    case mm::kMovesPlayMove: return &movesPlayMove;
    case mm::kGesturePlayMove: return &gesturePlayMove;
    case mm::kGestureInitOnClient: return &gestureInitOnClient;
    case mm::kSpeechRestricted: return &speechRestricted;
    case mm::kShakeBodyFactor: return &shakeBodyFactor;
    case mm::kShakeHandsFactor: return &shakeHandsFactor;
    case mm::kFaceTexture: return &faceTexture;
    case mm::kFaceMaterial: return &faceMaterial;
    case mm::kMove: return &move;
    case mm::kLadderBuilding: return &ladderBuilding;
    case mm::kLadderIndex: return &ladderIndex;
    default: return NetworkMessageUpdateVehicleBrain::Field(index);
  }
}

float NetworkMessageUpdateMan::CalculateError(const NetworkMessage& previous) const {
  namespace mm = man_messages;
  const auto* const before = AsRecord<NetworkMessageUpdateMan>(&previous);
  // A previous message of another type offers nothing to compare with, so the record is rated as
  // if it were the first.
  if (before == nullptr) return CalculateInitialError();
  // Starts from the inherited fields' error. The weights that follow repeat those given in
  // BuildManUpdate and have to be changed together with them. If just swimming and move differ,
  // the character's part is 10 + 100 = 110.
  float error = NetworkMessageUpdateVehicleBrain::CalculateError(previous);
  error += mm::ManFloatChange(hideBodyWanted, before->hideBodyWanted);
  if (!(flagCarrier == before->flagCarrier)) error += 100.0f;
  // The four flags share the weight 10, and each one that differs adds it separately: switching
  // nvg and irWanted together adds 20.
  for (const auto& [now, then] : {std::pair{nvg, before->nvg}, std::pair{irWanted, before->irWanted},
                                 std::pair{lightWanted, before->lightWanted}, std::pair{swimming, before->swimming}}) {
    if (now != then) error += 10.0f;
  }
  if (movesPlayMove != before->movesPlayMove) error += 100.0f;
  if (gesturePlayMove != before->gesturePlayMove) error += 100.0f;
  if (gestureInitOnClient != before->gestureInitOnClient) error += 10.0f;
  if (speechRestricted != before->speechRestricted) error += 10.0f;
  if (!mm::SameManText(faceTexture, before->faceTexture)) error += 1.0f;
  if (!mm::SameManText(faceMaterial, before->faceMaterial)) error += 1.0f;
  if (move != before->move) error += 100.0f;
  if (!(ladderBuilding == before->ladderBuilding)) error += 100.0f;
  if (ladderIndex != before->ladderIndex) error += 10.0f;
  return error;
}

void* NetworkMessageUpdatePositionMan::Field(int32_t index) {
  namespace mm = man_messages;
  // Steps from the first angle as through an array, so the eleven floats must stay adjacent in the
  // record and in the order of kAngleNames. Field 243 is three floats on, headYRotWanted.
  if (index >= mm::kFirstAngle && index < mm::kFirstAngle + kAngleCount) return &gunXRotWanted + (index - mm::kFirstAngle);
  if (index == mm::kLadderPosition) return &ladderPosition;
  return NetworkMessageUpdatePositionVehicle::Field(index);
}

float NetworkMessageUpdatePositionMan::CalculateError(const NetworkMessage& previous) const {
  namespace mm = man_messages;
  const auto* const before = AsRecord<NetworkMessageUpdatePositionMan>(&previous);
  if (before == nullptr) return CalculateInitialError();
  float error = NetworkMessageUpdatePositionVehicle::CalculateError(previous);
  const float* const now = Angles();
  const float* const then = before->Angles();
  // The factors match the weights in BuildManPosition: an angle that moves by 0.5 adds 0.05, while
  // a ladder position that moves by 0.2 adds 2. Angles are compared as plain numbers, without
  // wrapping around a full turn.
  for (int i = 0; i < kAngleCount; ++i) error += 0.1f * mm::ManFloatChange(now[i], then[i]);
  error += 10.0f * mm::ManFloatChange(ladderPosition, before->ladderPosition);
  return error;
}

// Every field of this message is listed here, and any other number gives null instead of being
// passed to a base record.
void* NetworkMessageBacktrackingStateMan::Field(int32_t index) {
  namespace mm = man_messages;
  switch (index) {
    case 0: return &objectCreator;
    case 1: return &objectId;
    case mm::kInputTimestamp: return &inputTimestamp;
    case mm::kPosition: return &position;
    case mm::kHeading: return &orientation;
    default: return nullptr;
  }
}

// Makes the scan of the general update available outside the man_messages namespace.
void ScanManUpdateFormat(NetworkMessageFormat& format) {
  man_messages::ScanManUpdate(format);
}

// Each call binds a message type to its builder, its scanner and the function that creates its
// record. The scanner must be the one whose numbers that record's Field understands; the builder
// is common to all four.
void RegisterManMessageFormats() {
  namespace mm = man_messages;
  RegisterFormatBuilder(NetworkMessageUpdateMan::kType, &mm::BuildMan, &mm::ScanManUpdate, &NetworkMessageUpdateMan::Create);
  RegisterFormatBuilder(NetworkMessageUpdatePositionMan::kType, &mm::BuildMan, &mm::ScanManPosition,
                        &NetworkMessageUpdatePositionMan::Create);
  RegisterFormatBuilder(NetworkMessageBacktrackingStateMan::kType, &mm::BuildMan, &mm::ScanManBacktracking,
                        &NetworkMessageBacktrackingStateMan::Create);
  // The player's state is a message type of its own with its own Create, yet it shares the items
  // and numbers of the character's backtracking state, so its Field has to answer the same
  // numbers.
  RegisterFormatBuilder(NetworkMessageBacktrackingStateVornPlayer::kPlayerType, &mm::BuildMan,
                        &mm::ScanManBacktracking, &NetworkMessageBacktrackingStateVornPlayer::Create);
}
