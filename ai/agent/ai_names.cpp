/*
 * Builds the table of name ids that AI code compares at run time, turning each literal into a
 * number with AINameId. MakeNames fills one AINames group by group, and TheAINames keeps the
 * result in a function-local static, so callers share a single constant table.
 */
#include "ai/agent/ai_names.h"

#include "ai/agent/ai_class_registry.h"

namespace zrn {
namespace ai_names {

AINames MakeNames() {
  // Value-initialised: a field added to the structs but not filled here reads 0 instead of an
  // indeterminate number.
  AINames names{};
  AIMessageIds& m = names.messages;
  // The id comes from the literal, not from the field name, and the two often differ in case or
  // prefix, as with agentCatchUpGroup.
  m.targetReached = AINameId("TargetReached");
  m.needDirection = AINameId("needDirection");
  m.agentCatchUpGroup = AINameId("AIMsgAgentCatchUpGroup");
  m.attack = AINameId("Attack");
  m.attackResult = AINameId("AttackResult");
  m.distributeAlert = AINameId("AIMsgDistributeAlert");
  m.distributeAlertIncrease = AINameId("AIMsgDistributeAlertIncrease");
  m.hlNeedsTarget = AINameId("HlNeedsTarget");
  m.lockAlertSystem = AINameId("LockAlertSystem");
  m.unlockAlertSystem = AINameId("UnlockAlertSystem");
  m.setAlertLevel = AINameId("SetAlertLevel");
  m.startSafeMode = AINameId("AIMsgStartSafeMode");
  m.onSafeModeFinished = AINameId("AIMsgOnSafeModeFinished");
  m.scare = AINameId("Scare");
  m.setDirection = AINameId("SetDirection");
  m.setTarget = AINameId("SetTarget");
  m.setTargetVelocity = AINameId("SetTargetVelocity");
  m.startHunting = AINameId("StartHunting");
  m.startSiege = AINameId("StartSiege");
  m.zombieSetSpawnZone = AINameId("AIMsgZombieSetSpawnZone");
  m.zombieSetStance = AINameId("AIMsgZombieSetStance");
  m.setZone = AINameId("AIMsgSetZone");
  m.predatorSetCalmMode = AINameId("AIBHLPredatorSetCalmMode");
  m.herbivoreSetCalmMode = AINameId("AIBHLWHERBSetCalmMode");
  m.setFireplace = AINameId("SetFireplace");
  m.isDrinking = AINameId("IsDrinking");
  m.isEating = AINameId("IsEating");
  m.changeCircle = AINameId("ChangeCircle");

  // These braced lists fill the fields in the order the header declares them. As the fields are
  // all int32_t, reordering either side compiles and silently swaps ids.
  names.animEvents = {AINameId("jumpStarted"), AINameId("jumpEnded")};
  names.stances = {AINameId("crawl"), AINameId("erect")};
  names.zoneKinds = {AINameId("Graze"), AINameId("Rest"), AINameId("Water"),
                     AINameId("HuntingGround")};

  AIGraphVariableIds& g = names.graphVariables;
  g.alertInLevel = AINameId("alertInLevel");
  g.alertLevel = AINameId("alertLevel");
  g.behaviourAction = AINameId("behaviourAction");
  g.graze = AINameId("graze");
  g.jump = AINameId("jump");
  g.jumpEndOffset = AINameId("jumpEndOffset");
  g.jumpHeight = AINameId("jumpHeight");
  g.jumpLength = AINameId("jumpLength");
  g.jumpType = AINameId("jumpType");
  // The literal has an underscore although the field has none.
  g.lookAround = AINameId("look_around");
  g.lookAtEnabled = AINameId("lookAtEnabled");
  g.lookXAngle = AINameId("lookXAngle");
  g.lookYAngle = AINameId("lookYAngle");
  g.movementDirection = AINameId("movementDirection");
  g.speed = AINameId("speed");
  g.turn = AINameId("turn");
  g.turnSpeed = AINameId("turnSpeed");
  return names;
}

}  // namespace ai_names

const AINames& TheAINames() {
  // Initialised on the first call; C++ makes concurrent first callers wait until it is complete.
  static const AINames names = ai_names::MakeNames();
  return names;
}

}  // namespace zrn
