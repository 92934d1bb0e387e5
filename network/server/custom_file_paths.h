#pragma once
// Where players' custom files live on the server and how names from
// clients map onto them. Every player has one folder below the players
// root, "players/<escaped name>/", holding its face ("face.paa" or
// "face.jpg") and its "sound/" folder. A name a client sends is only ever
// resolved inside the sender's own folder, and only for the kinds of file
// a player may bring.

#include <optional>
#include <string>
#include <string_view>

class ICustomFileValidator;

inline constexpr size_t kMaxSoundFiles = 16;

// "\players\<escaped name>\", the player's folder in engine form.
std::string PlayerFolderName(std::string_view playerName);
// The player's folder on disk below the players root, with a trailing '/'.
std::string PlayerFolderOnDisk(const std::string& playersRoot, std::string_view playerName);

enum class CustomFileKind { Face, Sound };

// Where a path of an upload lands, once it passed every check.
struct IncomingCustomPath {
  std::string diskPath;
  CustomFileKind kind = CustomFileKind::Face;
};

enum class IncomingPathRefusal {
  None,
  // The name leaves the sender's folder: another player's folder, a ".."
  // that climbs out, an absolute form, or a symbolic link on the way.
  OutsideOwnFolder,
  // A file the player may not bring: another extension, or a folder other
  // than its own and its "sound\" folder.
  NotACustomFile,
};

// Resolves a name a client sent ("#\players\<escaped name>\face.paa") inside
// the sender's own folder below the players root (created when missing).
// The refusal is set when there is no path.
std::optional<IncomingCustomPath> ResolveIncomingPath(const std::string& playersRoot,
                                                      std::string_view playerName,
                                                      std::string_view name,
                                                      IncomingPathRefusal& refusal);

// The identity's face names a file of its own ("custom", any case).
bool IsCustomFace(std::string_view face);

// The extension check both sides make: ".paa", ".pac", ".jpg" for faces,
// ".wav", ".wss", ".ogg" for sounds (any letter case).
bool IsAllowedCustomFileName(std::string_view fileName, CustomFileKind kind);

// Whether the written file really is what its name claims: a face opens
// as a texture, a sound as a sound stream; any other extension is refused.
bool ValidateCustomFile(const std::string& diskPath, ICustomFileValidator& validator);

// The number of files in a player's "sound/" folder on disk.
size_t CountSoundFiles(const std::string& playerFolderOnDisk);
