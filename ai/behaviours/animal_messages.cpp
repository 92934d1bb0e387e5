/*
 * Gives each message class with fields or a reply its id, read from the table of TheAINames() at
 * the call. A receiver compares GetId() with the same table entry and then casts the message
 * without a further check, as the setTarget and setFireplace handlers do, so an id must stand for
 * exactly one class.
 */
#include "ai/behaviours/animal_messages.h"

namespace zrn {

int32_t AIMsgAgentCatchUpGroup::GetId() const { return TheAINames().messages.agentCatchUpGroup; }
int32_t AIMsgSetTarget::GetId() const { return TheAINames().messages.setTarget; }
int32_t AIMsgSetTargetVelocity::GetId() const { return TheAINames().messages.setTargetVelocity; }
int32_t AIMsgStartHunting::GetId() const { return TheAINames().messages.startHunting; }
int32_t AIMsgStartSiege::GetId() const { return TheAINames().messages.startSiege; }
int32_t AIMsgChangeCircle::GetId() const { return TheAINames().messages.changeCircle; }
int32_t AIMsgSetFireplace::GetId() const { return TheAINames().messages.setFireplace; }
// Predators and herds need separate ids because their mode numbers differ: 3 is follow prey for a
// predator but drink for a herd.
int32_t AIMsgPredatorSetCalmMode::GetId() const { return TheAINames().messages.predatorSetCalmMode; }
int32_t AIMsgHerbivoreSetCalmMode::GetId() const { return TheAINames().messages.herbivoreSetCalmMode; }
int32_t AIMsgDistributeAlertIncrease::GetId() const { return TheAINames().messages.distributeAlertIncrease; }
int32_t AIMsgLockAlertSystem::GetId() const { return TheAINames().messages.lockAlertSystem; }
int32_t AIMsgSetAlertLevel::GetId() const { return TheAINames().messages.setAlertLevel; }
int32_t AIMsgSetDirection::GetId() const { return TheAINames().messages.setDirection; }
int32_t AIMsgIsEating::GetId() const { return TheAINames().messages.isEating; }
int32_t AIMsgIsDrinking::GetId() const { return TheAINames().messages.isDrinking; }
int32_t AIMsgNeedDirection::GetId() const { return TheAINames().messages.needDirection; }
int32_t AIMsgHlNeedsTarget::GetId() const { return TheAINames().messages.hlNeedsTarget; }

}  // namespace zrn
