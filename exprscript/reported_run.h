#pragma once
// One run of a handler's statements in an interpreter context of its own:
// an error the run leaves is written to the report log with the handler's
// name and line, then dropped, so that it neither passes unseen nor keeps
// the next run from starting.

#include <cstdint>
#include <string>

#include "exprscript/game_state.h"

class GameVarSpace;

class ReportedRun {
 public:
  enum class Repeats { kOnce, kEveryFrame };
  // A handler run every frame reports its errors throttled, so that a
  // broken one cannot fill the log.
  ReportedRun(GameState& state, std::string what, GameVarSpace* localVariables = nullptr,
              Repeats repeats = Repeats::kOnce);
  ~ReportedRun();
  ReportedRun(const ReportedRun&) = delete;
  ReportedRun& operator=(const ReportedRun&) = delete;

 private:
  GameState& state_;
  const std::string what_;
  const Repeats repeats_;
  const uint32_t context_;
};
