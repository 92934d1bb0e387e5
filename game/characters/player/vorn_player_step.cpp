// The player character's frame: a full step replays the state recorded at
// the last full step when animation-only steps ran since, reads its
// player's input, steps the commands, calls the script's "CommandHandler",
// records the agent's state and marks the character for its update.

#include <array>
#include <cmath>
#include <optional>

#include "core/diagnostics.h"
#include "core/zrn/input_stream.h"
#include "game/characters/player/vorn_player.h"
#include "game/characters/soldier/soldier_ai_unit.h"
#include "game/characters/soldier/soldier_input.h"
#include "objects/object_network.h"
#include "src/script/vm/script_types.h"
#include "src/system/streams.h"

namespace vorn_player_step_impl {
namespace {

VornPlayerScriptCalls& StandInScriptCalls() {
  static VornPlayerScriptCalls none;
  return none;
}

VornPlayerScriptCalls* installedScriptCalls = nullptr;

constexpr int32_t kMarkedUpdateClass = 0;

// The turn about the vertical axis whose rotation (the one a full step
// gives the character from its input's heading) faces along the
// orientation's direction; none for a direction straight up or down.
std::optional<float> HeadingOf(const Matrix3& orientation) {
  const Vector3 direction = orientation.Direction();
  if (std::fabs(direction.x) + std::fabs(direction.z) <= 1e-6f) return std::nullopt;
  return std::atan2(-direction.x, direction.z);
}

}  // namespace
}  // namespace vorn_player_step_impl

VornPlayerScriptCalls& CurrentVornPlayerScriptCalls() {
  VornPlayerScriptCalls* const installed = vorn_player_step_impl::installedScriptCalls;
  return installed != nullptr ? *installed : vorn_player_step_impl::StandInScriptCalls();
}

void InstallVornPlayerScriptCalls(VornPlayerScriptCalls* calls) { vorn_player_step_impl::installedScriptCalls = calls; }

void VornPlayer::SetTransform(const Matrix4& transform) {
  HumanTemp::SetTransform(transform);
  recordedLength_ = 0;
  if (const auto heading = vorn_player_step_impl::HeadingOf(transform.orientation)) input_.FaceHeading(*heading);
}

void VornPlayer::Move(const Matrix4& transform) {
  HumanTemp::Move(transform);
  recordedLength_ = 0;
  if (const auto heading = vorn_player_step_impl::HeadingOf(transform.orientation)) input_.FaceHeading(*heading);
}

void VornPlayer::Step(float deltaT, bool full) {
  if (full) {
    StepFrame(deltaT);
    return;
  }
  StepCommands(deltaT, false);
  replaySuppressed_ = false;
}

void VornPlayer::StepFrame(float deltaT) {
  if (!handlersResolved_ && GetClass() != nullptr) ResolveHandlers(*GetClass());
  // Where the last steps left the character, before a replay takes it back
  // from where animation-only steps moved it on: the others may have been
  // sent that place.
  const Matrix4 placedBefore = GetTransform();
  if (!replaySuppressed_ && recordedLength_ != 0) ReplayRecordedState();
  // Where the last full step left it, which may be all the others were
  // sent: animation-only steps mark nothing.
  const Matrix4 placedByLastFullStep = GetTransform();
  const bool local = IsLocal();
  // A player mirroring another (its debug shadow) takes no input.
  if (local && inputController != nullptr) {
    input_.Update(*this, deltaT);
    ProcessUseInput();
    if (HasPlayerId()) {
      const int32_t player = RemotePlayer();
      const SoldierInput input(CurrentSoldierWorld().PlayerInput(player), player);
      // The trigger and reload keys the command step's fire input reads,
      // as a soldier's input step reads them.
      ReadInputFlags(input);
      // The player's quick-bar keys.
      if (CurrentObjectNetwork().IsServer()) UseQuickBarItems(input);
    }
  }
  forcedCameraRefresh_ = itemAccessor_->HasHandsChanged();
  StepCommands(deltaT, true);
  if (local) input_.ClearStanceRequest();
  if (commandHandler_ != kNoHandler) {
    if (const gamelib::AnimPhysAgent* const agent = Agent(); agent != nullptr && agent->MainCommand() != nullptr) {
      const gamelib::AnimPhysCommand& main = *agent->MainCommand();
      CurrentVornPlayerScriptCalls().CallCommandHandler(
          *this, commandHandler_, deltaT, main.GetCommandType(),
          (main.Flags() & gamelib::kAnimPhysCommandFinished) != 0);
    }
  }
  if (local) {
    StepCamera(deltaT);
    forcedCameraRefresh_ = false;
  }
  RecordState();
  replaySuppressed_ = true;
  if (shadow_) StepShadow();
  MarkNetworkDirty(vorn_player_step_impl::kMarkedUpdateClass);
  // The server sends what is marked: without the mark the other players
  // never see the character walk or turn. A step that ends where
  // animation-only steps had already moved it still moved it from where
  // the last full step left it: the last stride of a run would go unsent.
  const Matrix4& placed = GetTransform();
  if (!(placedBefore == placed) || !(placedByLastFullStep == placed)) {
    MarkNetworkDirty(NMCUpdatePosition);
  }
}

bool VornPlayer::OwnGunAim(float& pitch, float& yaw) const {
  if (weapons_ == nullptr || weapons_->LastAimX() == VornPlayerHumanCommandWeapons::kNoAim)
    return false;
  pitch = weapons_->LastAimX();
  yaw = weapons_->LastAimY();
  return true;
}

void VornPlayer::ReplayRecordedState() {
  zrn::CBufferInputStream stream(recordedState_.data(), recordedLength_);
  ReadAnimState(stream, nullptr);
}

void VornPlayer::RecordState() {
  zrn::CUserMemoryOutputStream stream(recordedState_.data(), static_cast<uint32_t>(recordedState_.size()));
  if (WriteAnimState(stream) && stream.Tell() <= recordedState_.size()) {
    recordedLength_ = static_cast<uint32_t>(stream.Tell());
    return;
  }
  recordedLength_ = 0;
  if (!recordFailureSaid_) {
    recordFailureSaid_ = true;
    LstF("VornPlayer %s: its animation state does not fit %zu bytes, its steps are not replayed",
         scriptClassName_.c_str(), recordedState_.size());
  }
}

void VornPlayer::StepCamera(float deltaT) {
  // A class without the handler leaves its player without a camera, which
  // is said once.
  if (cameraHandler_ == kNoHandler) {
    if (!cameraHandlerMissingSaid_) {
      cameraHandlerMissingSaid_ = true;
      LstF("VornPlayer %s: the script class has no \"CameraHandler\", its camera is not stepped",
           scriptClassName_.c_str());
    }
    return;
  }
  UpdateCamera(deltaT, forcedCameraRefresh_);
}

void VornPlayer::SetShadow(VornPlayer* other) {
  if (other == this || (other != nullptr && other->shadow_.Get() == this)) return;
  if (other != nullptr && !shadow_) other->inputController = nullptr;
  shadow_ = other;
}

void VornPlayer::StepShadow() {
  gamelib::AnimPhysAgent* const mirror = shadow_->Agent();
  if (mirror == nullptr || Agent() == nullptr) return;
  std::array<uint8_t, 1024> bytes{};
  zrn::CUserMemoryOutputStream out(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!WriteAnimState(out) || out.Tell() > bytes.size()) return;
  zrn::CBufferInputStream in(bytes.data(), out.Tell());
  if (!shadow_->ReadAnimState(in, nullptr)) return;
  Matrix4 moved;
  mirror->GetTransform(moved);
  moved.position.z += 1.0f;
  mirror->SetTransform(moved);
  shadow_->ApplyAgentTransform(moved);
}
