#include "missions/world_mission_persons.h"

#include "world/game_globals.h"

std::tm WorldMissionPersons::CurrentDate() const {
  std::tm date{};
  TheGameGlobals().dateClock.GetTm(date);
  return date;
}
