/*
 * Answers a soldier's control questions from the AI unit found by UnitOfPerson. Each question is
 * looked up afresh with nothing stored, and a soldier without a unit gets false.
 */
#include "unitai/unit_soldier_answers.h"

#include "game/characters/soldier/soldier.h"
#include "unitai/ai_brain.h"
#include "unitai/unit_crew_brains.h"

bool UnitSoldierAIUnit::LeadsSoldier(const Soldier& soldier) const {
  return UnitOfPerson(soldier) != nullptr;
}

bool UnitSoldierAIUnit::HasVehicleControl(const Soldier& soldier) const {
  const AIBrain* const unit = UnitOfPerson(soldier);
  return unit != nullptr && unit->HasVehicleControl();
}

bool UnitSoldierAIUnit::SitsInVehicle(const Soldier& soldier) const {
  const AIBrain* const unit = UnitOfPerson(soldier);
  return unit != nullptr && unit->GetVehicleIn() != nullptr;
}
