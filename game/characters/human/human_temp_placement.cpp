/*
 * Placements go to the Soldier base first and then, unchanged, to the agent if there is one.
 */
#include "game/characters/human/human_temp.h"

void HumanTemp::SetTransform(const Matrix4& transform) {
  Soldier::SetTransform(transform);
  if (agent_) agent_->SetTransform(transform);
}

void HumanTemp::Move(const Matrix4& transform) {
  Soldier::Move(transform);
  if (agent_) agent_->SetTransform(transform);
}
