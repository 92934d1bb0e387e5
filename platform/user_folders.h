#pragma once
// The user's own folders, after the XDG base-directory conventions.

#include <optional>
#include <string>

namespace platform {

// The user's home folder: $HOME, else the password database's entry.
std::optional<std::string> HomeFolder();
// Where applications keep per-user data: $XDG_DATA_HOME when it is an
// absolute path, else ~/.local/share. No trailing separator.
std::optional<std::string> LocalDataFolder();
// The user's documents: $XDG_DOCUMENTS_DIR when it is an absolute path, else
// ~/Documents. No trailing separator.
std::optional<std::string> DocumentsFolder();

// Where temporary files go: $TMPDIR when it is an absolute path, else /tmp.
// No trailing separator.
std::string TemporaryFolder();

}  // namespace platform
