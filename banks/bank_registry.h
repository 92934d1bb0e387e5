#pragma once
// The bank registry: the ordered list of open banks, the lookup of the bank
// that serves a path (the one whose prefix is the longest prefix of it), and
// the path-level operations that the rest of the system calls instead of
// touching the disk. Start-up fills the list from the addon folders of the
// mods and of the base game.
//
// No locks: the list is filled at start-up and read by the thread that reads
// files through it.

#include <cstdint>

#include "banks/bank.h"
#include "banks/streams/data_source_stream.h"
#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

class BankMod;

// Decides whether a bank may be searched by a path operation.
class BankFilter {
 public:
  virtual ~BankFilter() = default;
  virtual bool Accept(const QFBank& bank) const = 0;
};

// The prefix's length when every character of it equals the text's at the
// same place (A to Z folded), else 0; an empty prefix gives 0.
int PrefixMatchLength(const char* text, const char* prefix);
// The bank whose prefix is the longest prefix of the path (the first listed
// of equals), or null. An empty path or one with a drive letter has none.
QFBank* FindBankByPrefix(const char* path);

int GetBankCount();
// Null outside the list.
QFBank* GetBank(int index);
// Empty outside the list.
const RString& GetBankOpenName(int index);
const RString& GetBankPrefix(int index);
// -1 when the bank is not listed.
int FindBankIndex(const QFBank* bank);
void AddBank(QFBank* bank);
// Tells every removal callback, then drops the bank; false when not listed.
bool RemoveBank(QFBank* bank);
void ClearBanks();

using BankRemovalCallback = void (*)(QFBank& bank);
void AddBankRemovalCallback(BankRemovalCallback callback);
void RemoveBankRemovalCallback(BankRemovalCallback callback);

// Path operations on full paths (backslash-separated). A path under a bank's
// prefix is answered by that bank alone, never by the disk; with banks
// disabled every path goes to the disk.
bool FileExists(const char* path, const BankFilter* filter = nullptr);
// The path is an entry of its bank that no loose file replaces.
bool FindFileInBanks(const char* path);
// Of an entry: its unpacked size; 0 when the bank lacks it.
uint32_t GetFileSizeInBanks(const char* path);
// Seconds since 1970.
uint32_t GetFileTimeInBanks(const char* path, const BankFilter* filter = nullptr);
Ref<IFileBuffer> OpenFileBufferInBanks(const char* path, uint64_t start = 0,
                                       uint64_t size = kRestOfFile);
Ref<QFBankPointer> MakeFilePointer(const char* path, uint64_t start = 0,
                                   uint64_t size = kRestOfFile);

// An input stream over a file wherever it lives.
class QIFStreamB : public QIStreamDataSource {
 public:
  void AutoOpen(const char* path, uint64_t start = 0, uint64_t size = kRestOfFile);
  // For a text read once from start to end: a file on disk is read through,
  // past the file cache (FileBufferReadThrough); a bank entry as AutoOpen.
  void AutoOpenToReadOnce(const char* path);
};

// How the banks of a folder are opened.
struct BankFolderOptions {
  // The subfolder opened in each mod and in the base game, e.g. "addons".
  RString subfolder;
  bool prefixFromName = false;
  bool scanConfigs = false;
  bool loadHeaders = false;
  bool keepCached = false;
  bool markForSignatures = false;
  // The mod being opened; null for the base game.
  BankMod* mod = nullptr;
  // Folders holding configuration or string-table files, unique ignoring
  // ASCII case; filled by the scan.
  AutoArray<RString> configFolders;
};

// What the addon check and the configuration scan of one bank share.
class CheckAddonContext : public BankContextBase {
 public:
  CheckAddonContext(const AutoArray<RString>& acceptedProducts, AutoArray<RString>* configFolders)
      : acceptedProducts_(acceptedProducts), configFolders_(configFolders) {}

  const AutoArray<RString>& AcceptedProducts() const { return acceptedProducts_; }
  AutoArray<RString>* ConfigFolders() const { return configFolders_; }
  bool HasConfig() const { return hasConfig_; }
  void SetHasConfig() { hasConfig_ = true; }

 private:
  AutoArray<RString> acceptedProducts_;
  AutoArray<RString>* configFolders_;
  bool hasConfig_ = false;
};

// Runs on a bank once it is open; false drops it.
using BankScanCallback = bool (*)(QFBank& bank, BankContextBase* context);

// Opens "<folder><name>.pbo"; a bank without a prefix property gets
// "<name>\" (prefix from name) or "<prefixBase><name>\". Null when the bank
// fails, is refused or has an unsafe prefix.
Ref<QFBank> OpenBank(const char* folder, const char* prefixBase, const char* name,
                     bool prefixFromName, BankAddonCheck check, BankScanCallback scan,
                     Ref<BankContextBase> context);
// Opens every ".pbo" bank of the folder (given without a trailing backslash).
void OpenBanksInFolder(BankFolderOptions& options, const char* folder);
// Opens the options' subfolder of every mod of the installed mod list, then
// of the base game.
void OpenAllModBanks(BankFolderOptions& options);
// Refuses a bank whose prefix another listed bank serves, an encrypted or
// versioned bank, and one made for a product not accepted.
bool CheckAddon(QFBank& bank, BankContextBase* context);
// Collects the folders holding configuration and string-table files.
bool ScanBankConfigs(QFBank& bank, BankContextBase* context);

// The products whose banks are accepted besides banks without a product
// property.
const AutoArray<RString>& AcceptedBankProducts();
void SetAcceptedBankProducts(const AutoArray<RString>& products);

// One hash text per bank opened from a folder: the bank's "hash" property,
// or its stored hash in lower-case hex.
struct BankHashEntry {
  RString prefix;
  RString hash;
};
const AutoArray<BankHashEntry>& BankHashList();
void ClearBankHashList();
