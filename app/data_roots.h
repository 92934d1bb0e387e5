#pragma once
// The disk folders the server may read and write: the executable's folder,
// the data folder (the working folder), the profile folder, the temporary
// folder, every mod folder and the folder of every file the command line
// names. Every file path the program opens must lie inside one of them; the
// resolver refuses the rest and the refusal is written to the report log.

#include <string>
#include <vector>

class CommandLineParams;

struct DataRootFolders {
  std::string executable;
  // The working folder; relative folders and files are taken below it.
  std::string data;
  std::string profile;
  std::string temporary;
  std::vector<std::string> mods;
};

// The folders in the order given, then the profile folder of "profiles",
// each ';'-separated folder of "mod" and the folders of the files that
// "config", "cfg", "par" and "pid" name; empty and repeated folders left out.
std::vector<std::string> DataRootsFor(const CommandLineParams& commandLine,
                                      const DataRootFolders& folders);

// Confines the process's disk paths to the data roots of this process's
// command line, with the mod folders given.
void ConfineDiskPathsToDataRoots(const std::vector<std::string>& modFolders);

// The same again with the mod folders added, once the mod list is known;
// nothing when the paths were never confined (tests).
void AddModFoldersToDataRoots(const std::vector<std::string>& modFolders);

// Writes every refused path to the report log; installed at start-up.
void InstallPathRefusalReport();
