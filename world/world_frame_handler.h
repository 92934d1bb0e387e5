#pragma once
// The mission's per-frame event handler: a script value the mission's
// scripts set, code or an expression text, run once a frame before the
// scheduled scripts.

#include "core/strings/rstring.h"
#include "exprscript/game_value.h"
#include "exprscript/reported_run.h"

class GameDataNamespace;

// The mission-wide handlers and texts the mission's scripts set, each
// replaced by a new registration and all dropped with the mission state.
struct MissionHandlerSlots {
  GameValue frame;               // "onEachFrame"
  GameValue closing;             // run when a timed message closes the display
  GameValue preloadStarted;      // "onPreloadStarted"
  GameValue preloadFinished;     // "onPreloadFinished"
  GameValue commandModeChanged;  // "onCommandModeChanged"
  GameValue mapSingleClick;      // "onMapSingleClick" and the value it is given
  GameValue mapSingleClickParameter;
  // The briefing's voice-over texts; nothing on the server reads them.
  RString briefingPlan;
  RString briefingNotes;
  RString briefingGroup;
};
MissionHandlerSlots& MissionHandlers();

// The handler; nil when the mission set none.
GameValue& MissionFrameHandler();
// Runs the handler, when it is not empty, in the namespace inside an
// evaluation context of its own, whose error is reported under the
// handler's name (throttled: it runs every frame).
void RunMissionFrameHandler(GameDataNamespace* space);
// The mission's closing handler, run when a timed message that asks for it
// closes the display; nil when the mission set none.
GameValue& MissionClosingHandler();
// A handler value run as above: code through the compiled form (named so
// in the script's reports), a non-empty text as an expression.
void RunMissionHandler(const GameValue& handler, GameDataNamespace* space, const char* name,
                       ReportedRun::Repeats repeats = ReportedRun::Repeats::kOnce);
