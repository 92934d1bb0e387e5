// How a character takes part in the network: its message types, both
// directions of its general, position and backtracking transfers, its
// error against the last message sent, and the checks a received update
// passes before any of it is applied.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "core/diagnostics.h"
#include "entities/entity_network.h"
#include "game/characters/man/man.h"
#include "game/characters/network/man_messages.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "static_objects/building.h"

namespace {

// A null object gives a default reference, so the result can be compared by value with a reference
// held in a record without a null test by the caller.
NetworkRef ManRefOf(const NetworkObject* object) {
  if (object == nullptr) return NetworkRef{};
  const NetworkId id = object->GetNetworkId();
  return NetworkRef{id.creator, id.id};
}

// One line per kind of refused update, so that a flood says it once.
void ReportRefusedManUpdate(int32_t updateClass, const char* why) {
  // The flags are static, so they are shared by all characters and the first reason logged for a
  // class silences later reasons for that class too. Classes outside 0 to 4 share slot 0: class 7
  // stays quiet once class 0 has been reported.
  static bool reported[5] = {};
  const int32_t slot = updateClass >= 0 && updateClass < 5 ? updateClass : 0;
  if (reported[slot]) return;
  reported[slot] = true;
  LstF("Character update of class %d refused: %s", updateClass, why);
}

bool ManFinite(float value) { return std::isfinite(value); }

}  // namespace

// The type returned here decides which record a class travels in, so it must agree with the record
// that the matching transfer method casts to. Classes the character does not extend fall through
// to the person.
int32_t Man::GetNMType(int32_t updateClass) const {
  switch (updateClass) {
    case NMCUpdateGeneric: return NetworkMessageUpdateMan::kType;
    case NMCUpdatePosition: return NetworkMessageUpdatePositionMan::kType;
    case NMCUpdateBacktracking: return NetworkMessageBacktrackingStateMan::kType;
    default: return Person::GetNMType(updateClass);
  }
}

// Skips queue entries without a move: a path holding -1, -1, 57 gives 57. An empty path, or one of
// only -1 entries, gives -1.
int32_t Man::FirstQueuedNetworkMove(const MoveQueue& layer) {
  for (const MoveRequest& request : layer.GetPath()) {
    if (request.move != -1) return request.move;
  }
  return -1;
}

// The position is that of the eye point, carried from model space to the world, not the
// character's origin. A position update received under a parent zeroes the eye point, and the
// result is then the origin of the world transform.
Vector3 Man::GetNetworkPosition() const {
  const ManVisualState& state = ManState();
  return GetWorldTransform(state).TransformPoint(state.eyePointPosition);
}

// A move without an action map counts as standing. On foot, a move is taken unless its posture is
// in a vehicle or, with ladderTest, its map offers a way off the ladder top. A move failing that,
// and any move under a parent, needs both a unit in a vehicle and the vehicle posture. A standing
// move received while the character has a parent is therefore refused.
bool Man::AcceptsReceivedMove(int32_t move, bool ladderTest) const {
  const ManType& type = Type();
  const ActionMap* const map = type.GetActionMap(move, movesLayer.AnimSubclass());
  const int32_t posture = map != nullptr ? map->upDegree : static_cast<int32_t>(UpDegree::Stand);
  const bool inVehiclePosture = posture == static_cast<int32_t>(UpDegree::InVehicle);
  bool offersLadderTop = false;
  if (ladderTest && map != nullptr) offersLadderTop = PrimaryMoveOf(GetActionMapEntry(*map, ManAction::LadderOffTop)) != -1;
  if (HierParent() == nullptr && !inVehiclePosture && !offersLadderTop) return true;
  return UnitInVehicle() && inVehiclePosture;
}

// The ladder's direction is in the building's model space and is rotated into the world by the
// building's orientation. Up stays the world's vertical, so the character stands upright on a
// tilted building too. An object that is not a building, or an index outside its ladders, leaves
// the character as it is.
void Man::TurnToLadder(Object& building, int32_t ladder) {
  auto* const house = dynamic_cast<Building*>(&building);
  if (house == nullptr || ladder < 0 || ladder >= house->LadderCount()) return;
  const Vector3 facing = building.GetVisualState().Orientation() * house->GetLadderDirection(ladder);
  ManState().SetDirectionAndUp(facing, Vector3(0.0f, 1.0f, 0.0f));
}

// Reads the record and changes nothing on the character, so a refusal leaves no half-applied
// state. A record of another type passes, because the transfer methods then leave the character's
// own fields alone. Backtracking values are not tested here; TransferBacktrackingState tests them
// itself.
bool Man::IsSoundUpdate(NetworkMessage& message, int32_t updateClass, NetworkComponent* component) const {
  if (updateClass == NMCUpdateGeneric) {
    const auto* const update = AsRecord<NetworkMessageUpdateMan>(&message);
    if (update == nullptr) return true;
    // Without a move type the count is 0, and then only -1, meaning no move, passes. With 10 moves
    // the accepted range is -1 to 9. Gestures are counted by their own type, so the two ranges can
    // differ.
    const MovesTypeMan* const moves = Type().moveType.Get();
    const int32_t moveCount = moves != nullptr ? moves->MoveCount() : 0;
    const MovesTypeGestureMan* const gestures = Type().gestureType.Get();
    const int32_t gestureCount = gestures != nullptr ? gestures->MoveCount() : 0;
    const auto validMove = [](int32_t move, int32_t count) { return move >= -1 && move < count; };
    if (!validMove(update->movesPlayMove, moveCount) || !validMove(update->move, moveCount) ||
        !validMove(update->gesturePlayMove, gestureCount)) {
      ReportRefusedManUpdate(updateClass, "a move outside the moves");
      return false;
    }
    for (const int32_t position : {update->unitPosCommanded, update->unitPosScripted}) {
      if (position < 0 || position > static_cast<int32_t>(UnitPosition::Auto)) {
        ReportRefusedManUpdate(updateClass, "a unit position outside 0 to 3");
        return false;
      }
    }
    for (const float value : {update->hideBodyWanted, update->tired, update->walkSpeedWanted, update->sideSpeedWanted,
                              update->shakeBodyFactor, update->shakeHandsFactor}) {
      // NaN and infinity both fail. Once stored, either would spread into whatever is computed
      // from the value, and NaN compares unequal even to itself.
      if (!ManFinite(value)) {
        ReportRefusedManUpdate(updateClass, "a value that is no number");
        return false;
      }
    }
    for (const RString* const name : {&update->faceTexture, &update->faceMaterial}) {
      // The length is tested first, so an overlong name is refused without a lookup. An empty name
      // passes: it is how a sender says that no face is set.
      if (name->GetLength() > Person::kMaxIdentityText || (!name->IsEmpty() && !IsKnownFaceName(*name))) {
        ReportRefusedManUpdate(updateClass, "a face name that is too long or unknown");
        return false;
      }
    }
    // An index of -1 means no ladder, and the building reference is then not looked at. Otherwise
    // the reference must resolve to a building that has that ladder: with two ladders, 0 and 1
    // pass. An unresolved reference yields null, the cast keeps it null, and it fails the same
    // test.
    if (update->ladderIndex != -1) {
      const NetworkObject* const target =
          ResolveNetworkObject(component, NetworkId{update->ladderBuilding.creator, update->ladderBuilding.id});
      const auto* const house = dynamic_cast<const Building*>(target);
      if (update->ladderIndex < 0 || house == nullptr || update->ladderIndex >= house->LadderCount()) {
        ReportRefusedManUpdate(updateClass, "a ladder the building does not have");
        return false;
      }
    }
    return true;
  }
  if (updateClass == NMCUpdatePosition) {
    const auto* const update = AsRecord<NetworkMessageUpdatePositionMan>(&message);
    if (update == nullptr) return true;
    const float* const angles = update->Angles();
    for (int i = 0; i < NetworkMessageUpdatePositionMan::kAngleCount; ++i) {
      if (!ManFinite(angles[i])) {
        ReportRefusedManUpdate(updateClass, "an angle that is no number");
        return false;
      }
    }
    // The ladder position lies after the eleven angles and is not covered by the loop over them,
    // so it needs its own test.
    if (!ManFinite(update->ladderPosition)) {
      ReportRefusedManUpdate(updateClass, "a ladder position that is no number");
      return false;
    }
  }
  return true;
}

// Gates an update before its transfer. On the server the three character classes are refused
// whatever they contain; on a client the contents decide, and the person's own checks still
// follow.
bool Man::AcceptsRemoteUpdate(NetworkMessage& message, int32_t type, int32_t updateClass) {
  if (updateClass == NMCUpdateGeneric || updateClass == NMCUpdatePosition || updateClass == NMCUpdateBacktracking) {
    // The server simulates every character; no client speaks for one.
    if (CurrentObjectNetwork().IsServer()) {
      ReportRefusedManUpdate(updateClass, "the server owns every character");
      return false;
    }
    if (!IsSoundUpdate(message, updateClass, nullptr)) return false;
  }
  return Person::AcceptsRemoteUpdate(message, type, updateClass);
}

// The soundness check comes before the dispatch because the general and position transfers call
// the person's transfer first, which handles its own part. Checking later could refuse an update
// that was already partly applied.
int32_t Man::TransferMsg(NetworkMessageContext& context) {
  const int32_t updateClass = context.MessageClass();
  if (!context.IsSending() && context.Record() != nullptr &&
      (updateClass == NMCUpdateGeneric || updateClass == NMCUpdatePosition) &&
      !IsSoundUpdate(*context.Record(), updateClass, context.Component())) {
    return kNetworkTransferRefused;
  }
  switch (updateClass) {
    case NMCUpdateGeneric: return TransferGeneralUpdate(context);
    case NMCUpdatePosition: return TransferPositionUpdate(context);
    case NMCUpdateBacktracking: return TransferBacktrackingState(context);
    default: return Person::TransferMsg(context);
  }
}

int32_t Man::TransferGeneralUpdate(NetworkMessageContext& context) {
  const int32_t result = Person::TransferMsg(context);
  // Results above 1 are failures and end the transfer before any of the character's fields move.
  // Results of 0 or 1 go on, and that same value is returned at the end.
  if (result > 1) return result;
  auto* const message = AsRecord<NetworkMessageUpdateMan>(context.Record());
  if (message == nullptr) return result;
  const bool sending = context.IsSending();
  const bool server = CurrentObjectNetwork().IsServer();
  ManVisualState& state = ManState();

  // 1. The corpse's sinking: only clients take it.
  if (sending) {
    message->hideBodyWanted = hideBodyWanted;
  } else if (!server) {
    hideBodyWanted = message->hideBodyWanted;
    // The flag is cleared only for a positive value that came in a guaranteed message or before
    // the client is in the game. Otherwise the new value is stored and the flags stay as they
    // were.
    if (hideBodyWanted > 0.0f && (context.IsGuaranteed() || !CurrentEntityNetwork().IsClientInGame())) {
      ClearFlags(1, false);
    }
  }

  // 2. The ladder, and the fatigue, from the owner only.
  const int32_t oldLadderIndex = ladderIndex;
  // A local character keeps its own ladder and fatigue when an update arrives. The reference is
  // transferred before the index, so a failure returns with the old index still in place.
  if (sending || !IsLocal()) {
    if (const int32_t linked = TransferRef(context, message->ladderBuilding, ladderBuilding, NetworkObjectKind::Building);
        linked > 1) {
      return linked;
    }
    if (sending) {
      message->ladderIndex = ladderIndex;
      message->tired = tired;
    } else {
      ladderIndex = message->ladderIndex;
      tired = message->tired;
    }
  }

  // 3. A new ladder turns the character to it.
  if (sending) {
    message->swimming = swimming;
  } else {
    // Turns only on a change to a real ladder: from -1 to 2 it turns, from 2 to 2 or from 2 to -1
    // it does not. Repeated updates thus leave the facing alone while the character stays on one
    // ladder.
    if (ladderIndex != oldLadderIndex && ladderIndex != -1) {
      if (auto* const building = dynamic_cast<Object*>(ladderBuilding.Get())) TurnToLadder(*building, ladderIndex);
    }
    swimming = message->swimming;
  }

  // 4. The speeds travel out only (the position update sets them here).
  if (sending) {
    message->walkSpeedWanted = walkSpeedWanted;
    message->sideSpeedWanted = sideSpeedWanted;
    message->unitPosCommanded = unitPosCommanded;
    message->unitPosScripted = unitPosScripted;
    message->nvg = nvg;
    message->irWanted = irWanted;
    message->lightWanted = lightWanted;
    message->shakeBodyFactor = shakeBodyFactor;
    message->shakeHandsFactor = shakeHandsFactor;
  } else {
    unitPosCommanded = message->unitPosCommanded;
    unitPosScripted = message->unitPosScripted;
    nvg = message->nvg;
    irWanted = message->irWanted;
    lightWanted = message->lightWanted;
    shakeBodyFactor = message->shakeBodyFactor;
    shakeHandsFactor = message->shakeHandsFactor;
  }

  // 5 to 7. The moves.
  if (sending) {
    message->movesPlayMove = CurrentNetworkMove(movesLayer, state.movesState);
    const PersonBrain* const unit = Brain();
    // For a dead or unconscious unit the end of the queue replaces the current move: with 40
    // queued last, 40 is sent even if another move is still playing. An empty queue falls back to
    // the primary move.
    if (unit != nullptr && (unit->lifeState == static_cast<int32_t>(LifeState::Dead) ||
                            unit->lifeState == static_cast<int32_t>(LifeState::Unconscious))) {
      const int32_t queued = movesLayer.GetLastQueuedMove();
      message->movesPlayMove = queued != -1 ? queued : state.movesState.primary.move;
    }
    message->gesturePlayMove = CurrentNetworkMove(gesturesLayer, state.gesturesState);
    message->gestureInitOnClient = CurrentInitOnClient(gesturesLayer, state.gesturesState);
    message->move = netMove;
  } else {
    // The body's move decides for the gesture as well: if it is refused, the gesture is dropped
    // with it. A gesture marked as begun on the client leaves the local gesture layer untouched.
    if (AcceptsReceivedMove(message->movesPlayMove, true)) {
      SetNetworkPlayMove(movesLayer, message->movesPlayMove);
      if (!message->gestureInitOnClient) SetNetworkPlayMove(gesturesLayer, message->gesturePlayMove);
    }
    // A received move waits for the remote pilot; it never switches here.
    if (!IsLocal() && AcceptsReceivedMove(message->move, false)) pendingNetMove = message->move;
  }

  // 8. Speech.
  if (sending) {
    message->speechRestricted = speechRestricted;
  } else {
    speechRestricted = message->speechRestricted;
  }

  // 9. The face.
  if (sending) {
    message->faceTexture = FaceTextureName();
    message->faceMaterial = FaceMaterialName();
  } else {
    // An empty name clears the face. The name comparison keeps an update that repeats the current
    // texture from setting it again.
    if (message->faceTexture.IsEmpty()) {
      face = nullptr;
    } else if (std::strcmp(message->faceTexture.CStr(), FaceTextureName().CStr()) != 0) {
      SetFaceTextureByName(message->faceTexture);
    }
    if (message->faceMaterial.IsEmpty()) {
      faceMaterial = nullptr;
    } else if (std::strcmp(message->faceMaterial.CStr(), FaceMaterialName().CStr()) != 0) {
      SetFaceMaterialByName(message->faceMaterial);
    }
  }
  return result;
}

int32_t Man::TransferPositionUpdate(NetworkMessageContext& context) {
  const int32_t result = Person::TransferMsg(context);
  if (result > 1) return result;
  auto* const message = AsRecord<NetworkMessageUpdatePositionMan>(context.Record());
  if (message == nullptr) return result;
  // Each pointer pairs by index with the record's members in their declared order, from
  // gunXRotWanted at 0 to leanZRotWanted at 10 and ladderPosition at 11. The list and the
  // declaration must change together, or values land in the wrong fields.
  float* const fields[] = {&gunXRotWanted,      &gunYRotWanted,      &headXRotWanted,    &headYRotWanted,
                           &lookXRotWanted,     &lookYRotWanted,     &headXRotWantedCont, &headYRotWantedCont,
                           &headXRotWantedPan,  &headYRotWantedPan,  &leanZRotWanted,    &ladderPosition};
  float* const items = &message->gunXRotWanted;
  if (context.IsSending()) {
    for (int i = 0; i < 12; ++i) items[i] = *fields[i];
    return result;
  }
  for (int i = 0; i < 12; ++i) *fields[i] = items[i];
  ManVisualState& state = ManState();
  if (HierParent() == nullptr) {
    // The inverse orientation turns the pending world speed into the character's own axes, z
    // forward and x sideways. A character facing along +x with speed (3, 0, 0) gets a walk speed
    // of 3 and a side speed of 0. Without a pending state both speeds keep their values.
    if (const PendingRemoteState* const pending = PendingRemote()) {
      const Vector3 local = state.GetInvTransform().orientation * pending->speed;
      walkSpeedWanted = local.z;
      sideSpeedWanted = local.x;
    }
  } else {
    // Under a parent the wanted speeds are left alone and the local eye and aim points are reset
    // to the origin.
    state.eyePointPosition = Vector3();
    state.aimPointPosition = Vector3();
  }
  return result;
}

int32_t Man::TransferBacktrackingState(NetworkMessageContext& context) {
  auto* const message = AsRecord<NetworkMessageBacktrackingStateMan>(context.Record());
  if (message == nullptr) return Person::TransferMsg(context);
  const ManVisualState& state = ManState();
  if (context.IsSending()) {
    // The person's transfer is not called for this record, so the object's identity has to be
    // filled in here.
    message->objectCreator = GetNetworkId().creator;
    message->objectId = GetNetworkId().id;
    message->inputTimestamp = SimulationStepCounter();
    const Vector3 direction = state.Orientation().Direction();
    // The heading is 0 along +z and a quarter turn, about 1.571, along +x. The vertical part of
    // the direction is dropped, so pitch does not travel.
    message->orientation = std::atan2(direction.x, direction.z);
    message->position = state.Position() - BacktrackingModelOffset();
    return kNetworkTransferOk;
  }
  // Values are tested before the history is looked up, so a bad position or heading is refused
  // even for a character that keeps no history. With good values and no history, the message
  // counts as handled and is dropped.
  if (!message->position.IsFinite() || !ManFinite(message->orientation)) return kNetworkTransferRefused;
  StepStateHistory* const history = GetStepStateHistory();
  if (history == nullptr) return kNetworkTransferOk;
  // The state goes into the history under the sender's step number; the character's current
  // position and heading do not change. Sine and cosine undo the sender's atan2: a heading of
  // 1.571 gives a direction close to (1, 0, 0).
  StepStateRecord record;
  record.step = message->inputTimestamp;
  // The heading as sent: atan2 of the direction's x over its z.
  record.transform.orientation.SetDirectionAndUp(
      Vector3(std::sin(message->orientation), 0.0f, std::cos(message->orientation)), Vector3(0.0f, 1.0f, 0.0f));
  record.transform.position = message->position;
  history->Record(record);
  return kNetworkTransferOk;
}

// The weights rank the changes: 1 for each flag or face name, 10 for the ladder index, 100 for its
// building and 10000 for each move. All flags, faces and ladder terms together reach 117, so one
// changed move outweighs them. The speeds, fatigue and shake factors add nothing here.
float Man::AddManGeneralError(float error, const NetworkMessageUpdateMan& message) const {
  const ManVisualState& state = ManState();
  // Asking which side this is costs more than the comparison: only a
  // changed value needs the answer.
  if (message.hideBodyWanted != hideBodyWanted && CurrentObjectNetwork().IsServer())
    error += std::fabs(message.hideBodyWanted - hideBodyWanted);
  // Each flag on its own: a list of pairs built on the stack and read back
  // stalled on its mixed-width stores.
  if (message.irWanted != irWanted) error += 1.0f;
  if (message.lightWanted != lightWanted) error += 1.0f;
  if (message.swimming != swimming) error += 1.0f;
  // Computed the same way as when TransferGeneralUpdate fills the record, so an unchanged gesture
  // adds nothing.
  if (message.gestureInitOnClient != CurrentInitOnClient(gesturesLayer, state.gesturesState)) error += 1.0f;
  if (message.speechRestricted != speechRestricted) error += 1.0f;
  if (message.movesPlayMove != CurrentNetworkMove(movesLayer, state.movesState)) error += 10000.0f;
  if (message.gesturePlayMove != CurrentNetworkMove(gesturesLayer, state.gesturesState)) error += 10000.0f;
  if (message.move != netMove) error += 10000.0f;
  if (std::strcmp(message.faceTexture.CStr(), FaceTextureName().CStr()) != 0) error += 1.0f;
  if (std::strcmp(message.faceMaterial.CStr(), FaceMaterialName().CStr()) != 0) error += 1.0f;
  // With no building now, a creator of 0 in the record counts as equal and any other creator as a
  // change. Leaving a ladder whose building had creator 2 therefore adds 100.
  const NetworkObject* const building = ladderBuilding.Get();
  const bool buildingDiffers =
      building != nullptr ? !(ManRefOf(building) == message.ladderBuilding) : message.ladderBuilding.creator != 0;
  if (buildingDiffers) error += 100.0f;
  if (message.ladderIndex != ladderIndex) error += 10.0f;
  return error;
}

float Man::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  // The server weighs the general class for every character and player,
  // and its record is almost always exactly the character's: the chain is
  // then weighed level by level on the record in hand, in the same order
  // and with the same sums as through each level's own question.
  if (updateClass == NMCUpdateGeneric && typeid(lastSent) == typeid(NetworkMessageUpdateMan)) {
    // The exact type test makes this static cast valid; a record of a derived type takes the
    // general path below. A level added to the chain must be added here as well, or the two paths
    // give different sums.
    const auto& message = static_cast<const NetworkMessageUpdateMan&>(lastSent);
    float error = ObjectTyped::CalculateKindError(lastSent, updateClass);
    error = Entity::AddGeneralError(error, message);
    error = EntityAI::AddAIGeneralError(error, message);
    error = Person::AddBrainError(error, message);
    return AddManGeneralError(error, message);
  }
  float error = Person::CalculateKindError(lastSent, updateClass);
  if (updateClass == NMCUpdateGeneric) {
    const auto* const message = AsRecord<NetworkMessageUpdateMan>(&lastSent);
    if (message == nullptr) return error;
    return AddManGeneralError(error, *message);
  }
  if (updateClass == NMCUpdatePosition) {
    const auto* const message = AsRecord<NetworkMessageUpdatePositionMan>(&lastSent);
    if (message == nullptr) return error;
    // The sums below are written out by hand for eleven angles, so a changed count stops the build
    // until they are extended to match.
    static_assert(NetworkMessageUpdatePositionMan::kAngleCount == 11);
    const float* const sent = message->Angles();
    // Two running sums, so that the eleven additions are not one chain; the
    // angles are read where they lie, as an array of them copied to the
    // stack stalled its paired loads on the single stores.
    float even = 0.0f;
    float odd = 0.0f;
    even += std::fabs(sent[0] - gunXRotWanted);
    odd += std::fabs(sent[1] - gunYRotWanted);
    even += std::fabs(sent[2] - headXRotWanted);
    odd += std::fabs(sent[3] - headYRotWanted);
    even += std::fabs(sent[4] - lookXRotWanted);
    odd += std::fabs(sent[5] - lookYRotWanted);
    even += std::fabs(sent[6] - headXRotWantedCont);
    odd += std::fabs(sent[7] - headYRotWantedCont);
    even += std::fabs(sent[8] - headXRotWantedPan);
    odd += std::fabs(sent[9] - headYRotWantedPan);
    even += std::fabs(sent[10] - leanZRotWanted);
    // Angle differences weigh a tenth: two angles off by 0.5 each add 0.1. A changed ladder
    // position adds a flat 10 whatever the distance, as much as angle differences summing to 100.
    error += 0.1f * (even + odd);
    if (message->ladderPosition != ladderPosition) error += 10.0f;
  }
  return error;
}
