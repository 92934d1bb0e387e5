#pragma once
// The commands through which scripts write to the server's logs, read its
// versions, role, clocks and difficulty flags, check version requirements,
// exchange text with the clipboard and stop the server. Where a facility of
// a game client is asked for (a client component, a platform user, a
// desktop clipboard), the dedicated server gives the fixed answer of a
// process without it.

#include <cstdint>
#include <string>

#include "core/time.h"
#include "exprscript/game_state.h"

// "diag_log" / "err_log" / "admin_log" value: the value's text as one line
// of the report log (written even while the logs are silenced), the error
// funnel or the admin log (nothing while it is closed).
GameValue WriteDiagLog(GameState* state, const GameValue& value);
GameValue WriteErrorLog(GameState* state, const GameValue& value);
GameValue WriteAdminLog(GameState* state, const GameValue& value);

// Versions and the process's role.
GameValue ProductVersion(GameState* state);
GameValue ServerVersion(GameState* state);
GameValue IsDedicated(GameState* state);
GameValue IsServer(GameState* state);
GameValue IsMultiplayer(GameState* state);
GameValue IsSGTicksEnabled(GameState* state);
GameValue ServerTime(GameState* state);
GameValue EstimatedEndServerTime(GameState* state);
GameValue ServerMaxPlayers(GameState* state);
GameValue FrameNumber(GameState* state);
GameValue TickTime(GameState* state);
// 1000 over the mean and over the longest of the last 16 frame durations
// (milliseconds); 0 before the first frame.
GameValue FramesPerSecond(GameState* state);
GameValue FramesPerSecondMin(GameState* state);
// Whether the World has something to view the scene from: the camera's
// entity, a camera effect's object, a camera script or an object seen
// from the inside. False without a World.
GameValue IsSceneReady(GameState* state);
// [year, month, day, hour, minute] of the machine's local and UTC time.
GameValue LocalTimeNow(GameState* state);
GameValue SystemTimeNow(GameState* state);
GameValue Language(GameState* state);
GameValue SystemOfUnits(GameState* state);
GameValue SetSystemOfUnits(GameState* state, const GameValue& units);
// "setTimeForScripts" seconds: the scheduled scripts' budget per frame;
// answers the budget before.
GameValue SetTimeForScripts(GameState* state, const GameValue& seconds);
// "exitGame": the server loop ends and the process exits normally.
GameValue ExitGame(GameState* state);

// "zrnCPUProfFilter" text: the profiler's name filters, ","-separated.
GameValue ProfilerFilter(GameState* state, const GameValue& text);
// "estimatedTimeLeft" seconds: the mission's estimated end to the players.
GameValue EstimatedTimeLeft(GameState* state, const GameValue& seconds);
// "difficultyEnabled" name: the difficulty flag of that name (case
// ignored); false for a name that is none.
GameValue DifficultyEnabled(GameState* state, const GameValue& name);
// "requiredVersion" text: false, with a warning, when this program's
// version is older.
GameValue RequiredVersion(GameState* state, const GameValue& version);
// "unlockAchievement" name: true for a class of "CfgAchievements" (the
// server has no platform to record it), else false.
GameValue UnlockAchievement(GameState* state, const GameValue& name);
// "copyToClipboard" text / "copyFromClipboard": the process's own
// clipboard; read only outside the network mode, so always "" here.
GameValue CopyToClipboard(GameState* state, const GameValue& text);
GameValue CopyFromClipboard(GameState* state);
// "verifySignature" path: whether the file's signature, by one of the keys
// of the key folders (only read), matches it. Only relative paths inside
// the data are checked; "..", absolute paths and drives give false and a
// line.
GameValue VerifySignature(GameState* state, const GameValue& path);
// "libraryCredits": [name, credit] of every linked library;
// "libraryDisclaimers": their disclaimer texts, each once.
GameValue LibraryCredits(GameState* state);
GameValue LibraryDisclaimers(GameState* state);
// "serverCommandAvailable" text: no client component, false.
GameValue ServerCommandAvailable(GameState* state, const GameValue& text);
// "sendAUMessage" array: 0 unless the array has two elements; the server
// has no client component to send it.
GameValue SendAUMessage(GameState* state, const GameValue& message);

// A version text as a number: the digits before the first "." times 1,000
// plus up to three digits after it weighted 100, 10 and 1 ("0.62" is 620);
// reading stops at the first other character.
int32_t VersionNumber(const std::string& text);
// The estimated end for the players: now plus the seconds, or the
// no-estimate value beyond two hours.
inline constexpr int64_t kNoEstimatedEnd = -2147483647;
int64_t EstimatedEndTime(Time now, float seconds);
// The clipboard keeps at most this much of a script's text.
inline constexpr size_t kClipboardLimit = 64 * 1024;
