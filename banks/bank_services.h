#pragma once
// What the bank layer needs from the application's start-up: the switches
// the command line and initialisation decide, and the mod list whose folders
// hold addon banks. The application installs its own mod list; until then
// there is none and only the base game's banks open.

#include <cstdint>

#include "core/strings/rstring.h"

// True unless the command line holds "noFilePatching": loose files on disk
// may then replace bank entries.
bool FilePatchingAllowed();
void SetFilePatchingAllowed(bool allowed);

// Set by initialisation before any bank is opened; while it is off every
// path operation goes to the disk.
bool BanksEnabled();
void SetBanksEnabled(bool enabled);

// Off unless a tool or a test turns it on: banks then write the names of the
// files read from them to "FilesUsed\<prefix>.log".
bool UsedFileLogging();
void SetUsedFileLogging(bool enabled);

// One mod as the bank layer sees it.
class BankMod {
 public:
  virtual ~BankMod() = default;
  virtual RString Folder() const = 0;
  // The mod's folder was not found when the list was built.
  virtual bool FolderMissing() const = 0;
  // Records a bank opened from the mod's folder.
  virtual void AddBank(const RString& prefix, const RString& openName) = 0;
};

class BankModList {
 public:
  using Visit = bool (*)(BankMod* mod, void* context);

  virtual ~BankModList() = default;
  // Calls visit with each mod in list order, then once with null for the
  // base game; stops at the first call that returns true and returns true.
  virtual bool ForEachMod(Visit visit, void* context) = 0;
};

// The installed mod list, or null (only the base game then).
BankModList* GetBankModList();
// Returns the list installed before.
BankModList* SetBankModList(BankModList* list);
