#pragma once
// Starting a mission's scripts once it is loaded and bound to the World:
// the function-library init script the configuration names, then the
// mission's own init scripts in the expression language ("init.sqf"), the
// line-script language ("init.sqs") and the newer script language
// ("init.c"); the intro's init scripts, the player-queued script of a game
// client, and the cutscene a world shows when no mission runs.
//
// Scripts come only from the local data and the mounted banks: the names
// are the mission folder's or the configuration's, and the newer
// language's files pass the scripts' path rule.

#include <cstdint>
#include <string>

class GameValue;

// The line-script language lives above the missions; it installs its
// runner here. Until it does, a line script is skipped with one line.
class MissionLineScripts {
 public:
  virtual ~MissionLineScripts() = default;
  // A line script of the name (found by the runner in the mission folder,
  // then the common scripts folder) with the argument, in the mission
  // namespace, added to the World's running scripts and run once at once.
  virtual void Start(const char* name, const GameValue& argument, int32_t maxLines);
};

// The installed runner; never null.
MissionLineScripts& TheMissionLineScripts();
// Installs one (null: the stand-in again) and returns the previous.
MissionLineScripts* InstallMissionLineScripts(MissionLineScripts* scripts);

// Makes the functions above the World's start scripts.
void InstallMissionStartScripts();

// The newer-language module a function-library or "init.c" script is
// compiled into, with this pool size.
inline constexpr uint32_t kStartScriptModulePool = 0x100000;
// The last construction value the init line scripts are started with.
inline constexpr int32_t kInitLineScriptLimit = 2147483647;

// CfgFunctions >> "init": a ".sqf" file (any letter case) is preprocessed
// and run at once in the mission namespace ("RunInitFunctionsScript file
// %s preprocessor error!" when it cannot be preprocessed); any other file
// is compiled as a module of the newer language inside the World's script
// module and its "main" called; a file that does not exist does nothing.
void RunInitFunctionsScript();
// "init.sqf", "init.sqs" and "init.c" of the mission folder, each that
// exists, in that order; with the engine parameter "sepdata" the ".sqf"
// and ".c" scripts of the mission's folder below "MPMissions\" instead.
// Then the World's init scripts count as started.
void RunMissionInitScripts();
// "initintro.sqf" and "initintro.sqs" of the mission folder.
void RunIntroInitScripts();
// The game module's player-queued script with [position, waiting].
void RunPlayerQueuedScript(bool waiting, int32_t position);

// The cutscene of n picked by r in [0, 1): the integer nearest to r * n -
// 0.5, halves to the even one, kept within 0 .. n - 1.
int32_t CutsceneIndex(float r, int32_t count);
// A random cutscene of CfgWorlds >> world >> "cutscenes" loaded and started
// (and its intro scripts when asked), or no mission at all without a
// world, with "skipintro" or without cutscenes.
void PlayCutscene(const std::string& world, bool runIntroScripts);
