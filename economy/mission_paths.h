#pragma once
// Where the economy finds the files of the current mission: below
// "MPMissions\" in the folder "<mission>.<world>\". Paths are kept in that
// engine form; on disk "MPMissions\" is the folder "mpmissions/" below the
// server's working folder and every "\" a "/". A mission or world name that
// could leave that folder (empty, ".", "..", a separator, a drive) names no
// folder; every look-up then finds nothing and the folder is not created.

#include <optional>
#include <string>
#include <string_view>

#include "src/system/file_info.h"

// The engine-form prefix of every mission file.
inline constexpr std::string_view kMissionsPrefix = "MPMissions\\";
// The disk folder it stands for, below the server's working folder.
inline constexpr std::string_view kMissionsDiskFolder = "mpmissions/";

// What a look-up of a mission file found.
struct MissionFileRecord {
  zrn::DateTime stamp;
  std::string path;
  bool found = false;
};

// One name of a path: not empty, ".", ".." and without a separator or a
// drive.
bool IsPlainFileName(std::string_view name);

// "<mission>.<world>\"; empty when either name could not name a folder.
std::string MissionFolderName();
// The mission folder name followed by name.
std::string MissionRelativePath(std::string_view name);
// With create: the mission folder made sure of, now (UTC) as stamp, the full
// path, found. Without: the file's time and full path, found, when it
// exists; else a zero stamp and the path without "MPMissions\", not found.
MissionFileRecord OpenMissionFile(std::string_view name, bool create);
// The file's time and full path, found, when it exists; else nothing.
MissionFileRecord MissionFileInfo(std::string_view name);
// Makes "MPMissions\<mission>.<world>\" on disk; false when it cannot be
// made or would lie outside the server's working folder (a line says so).
bool CreateMissionFolder();
// The disk path of an engine-form path below "MPMissions\"; none when it
// is not below it or would leave the working folder.
std::optional<std::string> MissionDiskPath(std::string_view enginePath);
// An engine path as a line shows it: "MPMissions\" as the folder it stands
// for and every separator the system's, so that the path names the file on
// disk relative to the working folder. Other paths only get the separator.
std::string MissionDisplayPath(std::string_view enginePath);
