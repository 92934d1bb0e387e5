/*
 * Passes the mission statistics through the archive and hands its error codes back to the caller.
 */
#include "world/ai_stats.h"

#include <ctime>

#include "config/param_archive.h"

LSError AIStatsMission::Serialize(ParamArchive& archive) {
  return archive.SerializeTime("start", start, 1);
}

LSError AIUnitHeader::Serialize(ParamArchive& archive) {
  // A failure here returns at once and leaves "used" unprocessed.
  if (const LSError result = archive.SerializeInt("index", index, 1); result != LSOK) return result;
  return archive.SerializeBool("used", used, 1);
}

LSError AIStats::Serialize(ParamArchive& archive) {
  return archive.SerializeObject("Mission", mission, 1);
}

void AIStats::StampCalendarStart() {
  mission.calendarStart = static_cast<int64_t>(std::time(nullptr));
}

AIStats& TheAIStats() {
  static AIStats stats;
  return stats;
}
