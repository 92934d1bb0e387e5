#pragma once
// Where a player's own face picture is read from: the folder of the
// player's custom files, which the server's upload of custom files fills,
// and the size such a file may have. The custom face is outside input: it
// is only ever read from that one folder, named by the escaped player id,
// and only when it is no larger than the upload limit.

#include <cstdint>
#include <string>
#include <string_view>

class CustomFaceFolders {
 public:
  // The upload limit of one custom file unless the server says otherwise.
  static constexpr uint64_t kDefaultMaxFileSize = 131072;

  virtual ~CustomFaceFolders() = default;
  // The folder (with a trailing '/') of the player's custom files; an empty
  // id names the server's own profile folder. Empty when there is none.
  virtual std::string PlayerFolder(std::string_view playerId) const;
  virtual uint64_t MaxFileSize() const { return kDefaultMaxFileSize; }
};
// The installed folders, or the user data folder's "players/" when none
// are; never null.
const CustomFaceFolders& CurrentCustomFaceFolders();
// Null goes back to the default; the previous is returned.
const CustomFaceFolders* InstallCustomFaceFolders(const CustomFaceFolders* folders);

// The player's folder below the root: "<root>players/<escaped id>/", the
// escaped id lower-cased; where only a folder of the id's own letter case
// exists (a disk that tells cases apart), that one.
std::string PlayerFaceFolderBelow(const std::string& root, std::string_view playerId);
