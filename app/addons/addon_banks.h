#pragma once
// The start-up step that turns the mounted data into a usable configuration:
// the addon banks of every mod and of the game, their configurations merged,
// the banks that declared patches marked, the default world, the identity
// defaults, the user profile and the difficulty settings.

#include <string>

#include "app/identity.h"
#include "app/world/default_world.h"

class ParamFile;
class QFBank;

// The values this step sets.
struct AddonWorldState {
  DefaultWorldName defaultWorld;
  ProfileIdentity identity;
  ProfileOptions options;
  std::string scriptsPath;
  // 1 the product's own patch is loaded, 2 a patch named after it, 0 none.
  int productContentMarker = 0;
};

struct AddonWorldInputs {
  bool openAddonBanks = true;
  // "sepdata" on the process command line (the option file does not count).
  bool separateMissionData = false;
  // The "world" option.
  std::string worldOption;
  std::string userProfilePath;
  bool textureHeadersEnabled = true;
};

// Where texture headers go: the texture layer installs its table.
class TextureHeaderTable {
 public:
  virtual ~TextureHeaderTable() = default;
  // False when the table refuses the file.
  virtual bool AddFile(const std::string& folder, const std::string& file, bool trusted) = 0;
  // Sorts what was added.
  virtual void Finish() = 0;
};
TextureHeaderTable* InstallTextureHeaderTable(TextureHeaderTable* table);

// Added to the bank list's removal hooks by the step below: a bank that goes
// is let go by the services that may hold it. Of the drawing engine, the
// newer engine's modules and the file server only the file server exists
// here; it drops what it cached of the bank's file.
void BankReleaseHook(QFBank& bank);

// Answers the default world's name.
std::string LoadAddonsAndWorldConfig(AddonWorldState& state, const AddonWorldInputs& inputs,
                                     ParamFile& global);
// Registers every "...texHeaders.bin" of each bank that serves its own
// prefix with the installed table.
void LoadTextureHeaders(bool enabled);
