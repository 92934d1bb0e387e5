#pragma once
// Emptying a folder of received files (the custom files of players, a
// mission's saves): everything inside is deleted without following links.

#include <string>

// Deletes the folder's files and sub-folders, and the folder itself when
// removeFolder is set. The path is an engine path: an empty one, "/", one
// the file layer refuses (outside the data folders) or one naming a data
// root itself is refused with a line and false. A symbolic link inside is
// removed, never followed. False when anything could not be deleted; the
// rest is still deleted.
bool DeleteDirectoryFiles(const std::string& folder, bool removeFolder);
