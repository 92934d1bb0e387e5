#pragma once
// The statistics the World saves with a mission: when the mission started,
// in game time and on the calendar, and the header of one unit's record.
// One record is the process's (TheAIStats); the multiplayer launcher stamps
// the calendar start, the World's save writes it as "Stats".

#include <cstdint>

#include "config/serialize_class.h"
#include "core/time.h"
#include "objects/object_link.h"

class AIStatsMission : public SerializeClass {
 public:
  // "start": seconds relative to the game time when saved, back to a game
  // time when loaded.
  LSError Serialize(ParamArchive& archive) override;

  // The game time of the mission's start; 64-bit, as the game time is.
  Time start;
  // Seconds of the C library's calendar time.
  int64_t calendarStart = 0;
};

class AIUnitHeader : public SerializeClass {
 public:
  // "index" and "used"; the unit's own link is the AI's to write.
  LSError Serialize(ParamArchive& archive) override;

  int32_t index = 0;
  ObjectLink unit;
  bool used = false;
};

class AIStats : public SerializeClass {
 public:
  // "Mission", the mission record.
  LSError Serialize(ParamArchive& archive) override;
  // The calendar time of a mission's start, now.
  void StampCalendarStart();

  AIStatsMission mission;
};

// The process's statistics, made on first use and kept to the exit.
AIStats& TheAIStats();
