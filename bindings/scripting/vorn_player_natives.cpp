/*
 * Connects script calls to the player's input controller, player type and current camera. Each
 * native first turns the script instance into its native object, and a failed lookup gives a
 * neutral answer or does nothing. Item profiles take the longest path: a script record is copied
 * member by member into a HumanItemBehaviorCfg, which the player type then receives. Members are
 * found by name and checked for kind before their bytes are copied, because the record's layout
 * belongs to the script.
 */
#include "bindings/scripting/vorn_player_natives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "game/characters/human/human_item_behaviour.h"
#include "game/characters/player/vorn_player.h"
#include "game/characters/player/vorn_player_type.h"
#include "bindings/scripting/quillon_api.h"
#include "src/script/classes/native_args.h"
#include "src/script/classes/native_arguments.h"
#include "src/system/engine_log.h"

namespace game {
namespace vorn_player_natives {
namespace {

constexpr uint32_t kPlayerNativesLogChannel = 1;

// A plain int member of the record, when it has one of that kind.
void ReadIntMember(zrn::Instance& record, const char* name, int32_t& out) {
  const zrn::MemberVariable* const member = record.GetClass()->FindVariable(name);
  // A missing member, an array or another kind leaves the output as it was, so the caller's
  // default stands.
  if (member == nullptr || member->IsStaticArray() || member->Kind() != zrn::kKindInt) return;
  std::memcpy(&out, record.FindVarPtr(name), sizeof out);
}

// The first elements of a fixed-size array member of that kind; a
// non-finite float reads as 0.
template <typename Value, size_t Count>
void ReadArrayMember(zrn::Instance& record, const char* name, uint16_t kind, std::array<Value, Count>& out) {
  const zrn::MemberVariable* const member = record.GetClass()->FindVariable(name);
  if (member == nullptr || !member->IsStaticArray() || member->Kind() != kind) return;
  const char* storage = nullptr;
  // The member's slot holds a pointer to the elements, not the elements themselves, so the pointer
  // is copied out first; it may be null.
  std::memcpy(&storage, record.FindVarPtr(name), sizeof storage);
  if (storage == nullptr) return;
  // Sizes may differ: a script array of 5 fills only the first 3 places of an output of 3, while a
  // script array of 2 leaves the third place at its default.
  const size_t read = std::min<size_t>(Count, member->ElementCount());
  for (size_t n = 0; n < read; ++n) {
    Value value{};
    std::memcpy(&value, storage + n * sizeof(Value), sizeof value);
    if constexpr (std::is_floating_point_v<Value>) {
      // Keeps NaN and infinity from a script out of the stored aim offsets.
      if (!std::isfinite(value)) value = 0;
    }
    out[n] = value;
  }
}

// The script's "HumanItemBehaviorCfg" record as the type keeps it; the
// defaults where the record lacks a member.
bool ReadBehaviour(zrn::Instance* record, HumanItemBehaviorCfg& behaviour) {
  // Only a null record or one without a class is refused. The class name is not checked, so a
  // record lacking all these members succeeds and yields the defaults.
  if (record == nullptr || record->GetClass() == nullptr) return false;
  ReadIntMember(*record, "m_iStanceMask", behaviour.m_iStanceMask);
  ReadArrayMember(*record, "m_StanceMovements", zrn::kKindInt, behaviour.m_StanceMovements);
  ReadArrayMember(*record, "m_StanceRaisedXAimOffsets", zrn::kKindFloat, behaviour.m_StanceRaisedXAimOffsets);
  ReadArrayMember(*record, "m_StanceRaisedYAimOffsets", zrn::kKindFloat, behaviour.m_StanceRaisedYAimOffsets);
  ReadIntMember(*record, "m_iPerItemCameraUserData", behaviour.m_iPerItemCameraUserData);
  return true;
}

zrn::Class* ClassArgument(void** arguments, uint32_t n) {
  auto* const type = static_cast<zrn::VarType*>(zrn::NativeArguments(arguments).Word(n));
  // The cast down to a class is made only after the kind has been checked, as the argument may
  // carry a type that is no class.
  return type != nullptr && type->Kind() == zrn::kKindClass ? static_cast<zrn::Class*>(type) : nullptr;
}

}  // namespace
}  // namespace vorn_player_natives

namespace vpn = vorn_player_natives;

void InputControllerGetAimChange(zrn::Instance* self, void**, zrn::Variable* result) {
  const HumanInputController* const controller = VornPlayerInputController::FromScript(self);
  const HumanAimChange aim = controller != nullptr ? controller->GetAimChange() : HumanAimChange{};
  // Yaw comes first and pitch second, with the third component fixed at 0; without a controller
  // the script gets the values of a default HumanAimChange.
  const float vector[3] = {aim.yaw, aim.pitch, 0.0f};
  zrn::native_args::ResultVector(result, vector);
}

void InputControllerCameraIsFreeLook(zrn::Instance* self, void**, zrn::Variable* result) {
  const HumanInputController* const controller = VornPlayerInputController::FromScript(self);
  zrn::native_args::ResultInt(result, controller != nullptr && controller->CameraIsFreeLook() ? 1 : 0);
}

void InputControllerCamera3rdIsRightShoulder(zrn::Instance* self, void**, zrn::Variable* result) {
  const HumanInputController* const controller = VornPlayerInputController::FromScript(self);
  zrn::native_args::ResultInt(result, controller != nullptr && controller->Camera3rdIsRightShoulder() ? 1 : 0);
}

void PlayerTypeAddItemInHandsProfile(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  VornPlayerType* const type = VornPlayerType::FromScript(self);
  const zrn::NativeArguments args(arguments);
  // Starts with the defaults, which remain for each member the record does not supply.
  HumanItemBehaviorCfg behaviour;
  if (type == nullptr || !vpn::ReadBehaviour(args.InstanceAt(2), behaviour)) {
    // -1 tells the script that nothing was added because the type or the record was missing;
    // otherwise the result is what AddItemBehaviour returns.
    zrn::native_args::ResultInt(result, -1);
    return;
  }
  zrn::native_args::ResultInt(result, type->AddItemBehaviour(args.Text(0), args.Text(1), behaviour));
}

void PlayerTypeResetItemInHandsProfiles(zrn::Instance* self, void**, zrn::Variable*) {
  if (VornPlayerType* const type = VornPlayerType::FromScript(self)) type->ResetItemBehaviours();
}

void PlayerTypeSetDefaultItemInHandsProfile(zrn::Instance* self, void** arguments, zrn::Variable*) {
  VornPlayerType* const type = VornPlayerType::FromScript(self);
  const zrn::NativeArguments args(arguments);
  HumanItemBehaviorCfg behaviour;
  // On a missing type or record the present default profile stays in place, and the script is not
  // told.
  if (type == nullptr || !vpn::ReadBehaviour(args.InstanceAt(1), behaviour)) return;
  type->SetDefaultItemBehaviour(args.Text(0), behaviour);
}

void PlayerTypeRegisterCameraCreator(zrn::Instance* self, void** arguments, zrn::Variable*) {
  VornPlayerType* const type = VornPlayerType::FromScript(self);
  if (type == nullptr) return;
  const int32_t index = zrn::NativeArguments(arguments).Int(0);
  const zrn::Class* const cls = vpn::ClassArgument(arguments, 1);
  const CQuillonAPI* const api = GetQuillonAPI();
  // Looked up at each call. If the script API or the base camera class is not there, the lookup
  // gives null and the registration is refused, since the class cannot be checked.
  const zrn::Class* const camera = api != nullptr ? api->FindClassEntry("VornPlayerCamera") : nullptr;
  // The stack makes an instance of the class: it must be a camera.
  if (cls == nullptr || camera == nullptr || !cls->IsInherited(camera)) {
    // The message names the type, the index and the class, or "(none)" when the argument was no
    // class; nothing is registered.
    zrn::EngineLog(zrn::kLogError, vpn::kPlayerNativesLogChannel,
                   "VornPlayerType %s: RegisterCameraCreator %d: %s is no VornPlayerCamera class",
                   type->GetClassName().CStr(), index, cls != nullptr ? cls->Name() : "(none)");
    return;
  }
  type->CameraCreators().Register(index, cls, type->GetClassName().CStr());
}

void PlayerTypeResetCameraCreators(zrn::Instance* self, void**, zrn::Variable*) {
  if (VornPlayerType* const type = VornPlayerType::FromScript(self)) type->CameraCreators().Reset();
}

void VornPlayerGetCurrentCamera(zrn::Instance* self, void**, zrn::Variable* result) {
  // The cast goes through Entity because the script instance may be of an unrelated class.
  const VornPlayer* const player = CastToVornPlayer(dynamic_cast<Entity*>(self));
  VornPlayerCamera* const camera = player != nullptr ? player->GetCurrentCamera() : nullptr;
  // The script receives the camera's script instance, not the native camera, and null when there
  // is no player or no current camera.
  zrn::native_args::ResultObject(result, camera != nullptr ? camera->ScriptInstance() : nullptr);
}

}  // namespace game
