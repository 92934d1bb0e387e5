#pragma once
// The handler of a game command whose family is not written yet. It checks
// nothing (the interpreter has already matched the operand types and never
// calls a handler with a nil operand), does nothing, answers the neutral
// value of the row's result type and writes
// "<display name>: nothing behind this command yet" to the report log the
// first time the command runs. Each command is its own instantiation, with
// its own flag, so the path takes no lookup, no lock and, but for an empty
// array, no allocation. The family that is written later replaces the
// stand-in in its rows.

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "core/diagnostics.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/game_state.h"

// A command's display name as a template argument.
template <size_t N>
struct CommandName {
  constexpr CommandName(const char (&name)[N]) { std::copy_n(name, N, text); }  // NOLINT
  char text[N];
};

// The neutral answers: nothing (also for ANY and for a union that holds
// NOTHING), false, 0, "", [], the null object, config, script or team
// member, and sideUnknown.
enum class Neutral {
  kNothing,
  kFalse,
  kZero,
  kEmptyText,
  kEmptyArray,
  kNullObject,
  kNullConfig,
  kNullScript,
  kNullTeamMember,
  kSideUnknown,
};

// The neutral value of the kind. The values of the datum kinds are shared
// (they never change); an empty array is made new, since scripts may write
// into the array they are given.
GameValue NeutralValue(Neutral kind);

template <CommandName Name>
void ReportStandInOnce() {
  static std::atomic<bool> reported{false};
  if (reported.load(std::memory_order_relaxed) || reported.exchange(true)) return;
  LstF("%s: nothing behind this command yet", Name.text);
}

template <CommandName Name, Neutral Result>
GameValue StandInBinary(GameState*, const GameValue&, const GameValue&) {
  ReportStandInOnce<Name>();
  return NeutralValue(Result);
}

template <CommandName Name, Neutral Result>
GameValue StandInUnary(GameState*, const GameValue&) {
  ReportStandInOnce<Name>();
  return NeutralValue(Result);
}

template <CommandName Name, Neutral Result>
GameValue StandInNular(GameState*) {
  ReportStandInOnce<Name>();
  return NeutralValue(Result);
}
