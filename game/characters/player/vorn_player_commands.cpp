/*
 * Feeds the camera's angles to the character's weapon aim and head before an animation update. The
 * two commands are linked through the last aim: it freezes during free look, and the look-at
 * subtracts it to get how far the head turns away from the weapon.
 */
#include "game/characters/player/vorn_player_commands.h"

#include "game/characters/human/human_command_move.h"
#include "game/characters/player/vorn_player.h"

VornPlayerHumanCommandWeapons::VornPlayerHumanCommandWeapons(VornPlayer& owner, gamelib::AnimPhysAgent* agent,
                                                             const HumanInputHeading* input)
    : gamelib::AnimPhysCommandHumanWeapons(agent), owner_(&owner), input_(input) {}

bool VornPlayerHumanCommandWeapons::PreAnimUpdate(const gamelib::AnimPhysPreAnimInfo&) {
  float pitch = 0.0f;
  float yaw = 0.0f;
  // Returning before the assignments is what holds the last aim still during free look.
  if (!owner_->CurrentCameraAngles(pitch, yaw) || owner_->InputController().CameraIsFreeLook()) return true;
  lastAimY_ = yaw;
  lastAimX_ = pitch;
  SetAim(yaw, pitch);
  return true;
}

VornPlayerHumanCommandLookAt::VornPlayerHumanCommandLookAt(VornPlayer& owner)
    : HumanCommandLookAt(owner), player_(&owner) {}

std::unique_ptr<VornPlayerHumanCommandLookAt> VornPlayerHumanCommandLookAt::Create(VornPlayer& owner) {
  if (owner.Agent() == nullptr) return nullptr;
  return std::unique_ptr<VornPlayerHumanCommandLookAt>(new VornPlayerHumanCommandLookAt(owner));
}

bool VornPlayerHumanCommandLookAt::PreAnimUpdate(const gamelib::AnimPhysPreAnimInfo& info) {
  float pitch = 0.0f;
  float yaw = 0.0f;
  // Without a camera the look-at stays as last set, and the base class's update is not run either.
  if (!player_->CurrentCameraAngles(pitch, yaw)) return true;
  HumanTemp::SMovementState state;
  player_->GetMovementState(state);
  const bool freeLook = player_->InputController().CameraIsFreeLook();
  const bool moving = state.m_CommandTypeId == kHumanCommandMove;
  const bool raised = moving && state.m_iStanceIdx >= HumanCommandMove::kRaisedStances;
  // Outside the move command the head does not follow, even in free look.
  const bool follows = moving && (!raised || freeLook);
  // With the camera at pitch 0.5 and the last aim at 0.2, the head gets 0.3. Before a first aim,
  // subtracting the kNoAim marker would give a huge angle; testing one angle is enough, as both
  // are set together.
  if (freeLook && raised) {
    // The head turns from where the weapon aims.
    if (const VornPlayerHumanCommandWeapons* const weapons = player_->WeaponsCommand();
        weapons != nullptr && weapons->LastAimX() != VornPlayerHumanCommandWeapons::kNoAim) {
      pitch -= weapons->LastAimX();
      yaw -= weapons->LastAimY();
    }
  }
  SetLookAt(follows && extraFlag == 0, yaw, pitch);
  return HumanCommandLookAt::PreAnimUpdate(info);
}
