#pragma once
// Loading one part ("Mission" or "Intro") of the selected mission into the
// current mission object, with the mission parameters file's values as
// local script variables, and forgetting or ending the mission.

#include <string>

class GameVarSpace;
class ParamFile;

// The local variables a mission parameters file gives the mission while it
// loads: "_weather", "_weatherForecast", "_fog", "_fogForecast",
// "_viewDistance" (900 when absent), "_year" to "_minute", "_X_N", "_Y_N",
// "_Z_N" of each member N of "Positions" and "_N" of each member of
// "Params". At most kMaxParameterMembers members of each class are taken.
void DeclareMissionParameters(const ParamFile& parameters, GameVarSpace& locals);
inline constexpr int kMaxParameterMembers = 1024;

// Loads the part into the current mission: the scripted mission when the
// folder holds "mission.sqf", else the mission template of "mission.sqm".
// The evaluation context it pushes is popped on every path.
bool LoadMissionPart(const char* partName);
bool LoadMainMission();
bool LoadIntro();

// Forgets the current mission: no root, the World cleaned up, the default
// difficulty, an empty mission object.
void ResetMission();
// Ends the current mission without selecting another.
void UnloadMission();
