/*
 * Takes the character's input controller pointer once, when a command is made, and gives the
 * look-at command its type's configured limits, or default ones without any.
 */
#include "game/characters/human/human_commands.h"

#include "game/characters/human/human_temp.h"

HumanCommand::HumanCommand(HumanTemp& owner) : owner_(&owner), inputController_(owner.inputController) {}

HumanCommandLookAt::HumanCommandLookAt(HumanTemp& owner)
    : HumanCommand(owner), AnimPhysCommandHumanLookAt(owner.Agent()) {
  if (const std::optional<HumanLookAtParams>& configured = owner.HumanKind().Config().LookAt()) limits_ = *configured;
  currentLimits_ = limits_;
}

std::unique_ptr<HumanCommandLookAt> HumanCommandLookAt::Create(HumanTemp& owner) {
  if (owner.Agent() == nullptr) return nullptr;
  // make_unique cannot reach the protected constructor.
  return std::unique_ptr<HumanCommandLookAt>(new HumanCommandLookAt(owner));
}
