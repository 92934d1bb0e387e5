#pragma once
// The client's copies of other players' custom files (faces, sounds) live
// in "players/<escaped name>/" below the user data folder. The server names
// the players whose copies are stale; their folders go with everything in
// them, and nothing outside the players folder ever does, whatever name the
// server sent.

#include <span>
#include <string>

// The folder of the named player's copies below `userDataFolder`, empty
// when the name can name no such folder (an empty name, which would be the
// players folder itself).
std::string PlayerCopiesFolder(const std::string& userDataFolder, const std::string& playerName);

// Deletes the copies of each named player; the number of folders removed.
int DeletePlayersCustomFiles(const std::string& userDataFolder,
                             std::span<const std::string> playerNames);
