/*
 * Holds the process-wide list of open banks and answers file queries by path: the bank with the
 * longest matching prefix is asked, and where none matches most queries go to the disk. Opening
 * runs from OpenAllModBanks through OpenBanksInFolder to OpenBank, which lists a bank only after
 * its check and scan have passed. CheckAddon and ScanBankConfigs are the callbacks for those two
 * steps and share one context object per bank. List, removal callbacks, accepted products and
 * recorded hashes live in one Registry.
 */
#include "banks/bank_registry.h"

#include <cstdio>
#include <optional>
#include <string>

#include "banks/bank_services.h"
#include "banks/fileserver/file_functions.h"
#include "banks/streams/file_helpers.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/strings/c_string.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"

namespace {

// Lets the file functions ask an open bank to let go of its file before the
// file is written.
class QFBankFunctionsQFBank : public QFBankFunctions {
 public:
  bool FlushBank(const char* name) override;
};

struct Registry {
  // The file functions must not reach the bank functions once they are gone.
  ~Registry() {
    // AddBank leaves a pointer that someone else installed in place, so only the registry's own is
    // cleared here.
    if (GFileBankFunctions == &bankFunctions) GFileBankFunctions = nullptr;
  }

  AutoArray<Ref<QFBank>> banks;
  AutoArray<BankRemovalCallback> removalCallbacks;
  AutoArray<BankHashEntry> hashes;
  AutoArray<RString> acceptedProducts = DefaultProducts();
  QFBankFunctionsQFBank bankFunctions;

  static AutoArray<RString> DefaultProducts() {
    AutoArray<RString> products;
    products.Add(RString("vorn"));
    return products;
  }
};

// Built on first use, so code that runs during static initialisation can already call in.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

const RString& EmptyRegistryText() {
  static const RString empty;
  return empty;
}

// True means that no bank stands in the way of a write: it was unloaded, or none was opened under
// that name. False means the bank cannot unload now. An unloaded bank stays in the list.
bool QFBankFunctionsQFBank::FlushBank(const char* name) {
  for (const Ref<QFBank>& bank : TheRegistry().banks) {
    if (StrICmp(bank->GetOpenName().CStr(), name) != 0) continue;
    if (!bank->CanUnload()) return false;
    bank->Unload();
    return true;
  }
  return true;
}

// The bank of a path and the path inside it, while banks are enabled.
struct BankOfPath {
  QFBank* bank = nullptr;
  const char* part = nullptr;
};

// The part points into the caller's path and lives no longer than it. With the prefix "a\b\", the
// path "a\b\c.txt" gives the part "c.txt". Both members stay null when banks are disabled or no
// prefix matches.
BankOfPath FindBankOfPath(const char* path) {
  BankOfPath found;
  if (!BanksEnabled()) return found;
  found.bank = FindBankByPrefix(path);
  if (found.bank != nullptr) found.part = path + found.bank->GetPrefix().GetLength();
  return found;
}

std::string HexText(const AutoArray<uint8_t>& bytes) {
  std::string text;
  char digits[3];
  for (const uint8_t byte : bytes) {
    std::snprintf(digits, sizeof(digits), "%02x", byte);
    text += digits;
  }
  return text;
}

bool ContainsNoCase(const AutoArray<RString>& list, const char* text) {
  for (const RString& item : list) {
    if (StrICmp(item.CStr(), text) == 0) return true;
  }
  return false;
}

}  // namespace

// All or nothing: "Data\x.txt" against "data\" gives 5, against "data\x\" it gives 0. A text
// shorter than the prefix differs at its terminating zero, which ends the loop before it reads
// further. An empty prefix gives 0, the same as no match.
int PrefixMatchLength(const char* text, const char* prefix) {
  int length = 0;
  for (; prefix[length] != 0; ++length) {
    if (FoldAsciiCase(text[length]) != FoldAsciiCase(prefix[length])) return 0;
  }
  return length;
}

QFBank* FindBankByPrefix(const char* path) {
  if (path == nullptr || path[0] == 0 || path[1] == ':') return nullptr;
  QFBank* best = nullptr;
  int bestLength = 0;
  for (const Ref<QFBank>& bank : TheRegistry().banks) {
    const int length = PrefixMatchLength(path, bank->GetPrefix().CStr());
    // The longest prefix wins: for "a\b\c.txt" a bank at "a\b\" (4) beats one at "a\" (2). Between
    // equal lengths the bank added first stays, and a bank with an empty prefix is not found at
    // all.
    if (length > bestLength) {
      best = bank.Get();
      bestLength = length;
    }
  }
  return best;
}

int GetBankCount() {
  return TheRegistry().banks.Size();
}

QFBank* GetBank(int index) {
  const AutoArray<Ref<QFBank>>& banks = TheRegistry().banks;
  return index >= 0 && index < banks.Size() ? banks[index].Get() : nullptr;
}

const RString& GetBankOpenName(int index) {
  const QFBank* const bank = GetBank(index);
  return bank != nullptr ? bank->GetOpenName() : EmptyRegistryText();
}

const RString& GetBankPrefix(int index) {
  const QFBank* const bank = GetBank(index);
  return bank != nullptr ? bank->GetPrefix() : EmptyRegistryText();
}

int FindBankIndex(const QFBank* bank) {
  const AutoArray<Ref<QFBank>>& banks = TheRegistry().banks;
  for (int i = 0; i < banks.Size(); ++i) {
    if (banks[i].Get() == bank) return i;
  }
  return -1;
}

void AddBank(QFBank* bank) {
  Registry& registry = TheRegistry();
  registry.banks.Add(Ref<QFBank>(bank));
  if (GFileBankFunctions == nullptr) GFileBankFunctions = &registry.bankFunctions;
}

bool RemoveBank(QFBank* bank) {
  Registry& registry = TheRegistry();
  const int index = FindBankIndex(bank);
  if (index < 0) return false;
  // The callbacks may look at the bank; the list's reference keeps it alive
  // until it is removed.
  const Ref<QFBank> keep = bank;
  for (const BankRemovalCallback callback : registry.removalCallbacks) callback(*bank);
  // The index is looked up again because a callback that adds or removes other banks can shift
  // positions.
  registry.banks.Delete(FindBankIndex(bank));
  return true;
}

// Drops the list's references without running the removal callbacks; the recorded hashes stay as
// well.
void ClearBanks() {
  TheRegistry().banks.Clear();
}

void AddBankRemovalCallback(BankRemovalCallback callback) {
  TheRegistry().removalCallbacks.Add(callback);
}

// Removes one registration per call, so a callback added twice needs two calls.
void RemoveBankRemovalCallback(BankRemovalCallback callback) {
  AutoArray<BankRemovalCallback>& callbacks = TheRegistry().removalCallbacks;
  for (int i = 0; i < callbacks.Size(); ++i) {
    if (callbacks[i] == callback) {
      callbacks.Delete(i);
      return;
    }
  }
}

bool FileExists(const char* path, const BankFilter* filter) {
  const BankOfPath found = FindBankOfPath(path);
  if (found.bank == nullptr) return FileExistsOnDisk(path);
  // Asked before the filter, so the lookup takes place even in a bank the filter then refuses.
  const bool exists = found.bank->FileExists(found.part);
  if (filter != nullptr && !filter->Accept(*found.bank)) return false;
  return exists;
}

bool FindFileInBanks(const char* path) {
  const BankOfPath found = FindBankOfPath(path);
  if (found.bank == nullptr) return false;
  const BankFileInfo& info = found.bank->FindFileInfo(found.part);
  if (QFBank::FileTable::IsNull(info)) return false;
  // A loose entry counts as absent from the bank while file patching is allowed; when it is not,
  // the entry counts as found.
  return !(FilePatchingAllowed() && info.loose);
}

uint32_t GetFileSizeInBanks(const char* path) {
  const BankOfPath found = FindBankOfPath(path);
  if (found.bank == nullptr) return static_cast<uint32_t>(FileSizeOnDisk(path));
  const BankFileInfo& info = found.bank->FindFileInfo(found.part);
  if (QFBank::FileTable::IsNull(info)) return 0;
  // A loose file is looked up on disk under the whole path, not the part after the prefix.
  if (info.loose) return static_cast<uint32_t>(FileSizeOnDisk(path));
  // Callers get the size they will read: an entry of 300 bytes packed from 1,000 reports 1,000.
  return info.packingMethod != kBankPackingStored ? info.unpackedSize : info.dataSize;
}

uint32_t GetFileTimeInBanks(const char* path, const BankFilter* filter) {
  const BankOfPath found = FindBankOfPath(path);
  if (found.bank == nullptr) return FileTimeOnDisk(path);
  if (filter != nullptr && !filter->Accept(*found.bank)) {
    // The result is dropped; the call keeps the lookup happening for refused banks, as in
    // FileExists.
    found.bank->FileExists(found.part);
    return 0;
  }
  const BankFileInfo& info = found.bank->FindFileInfo(found.part);
  if (QFBank::FileTable::IsNull(info)) return 0;
  return info.loose ? FileTimeOnDisk(path) : info.timeStamp;
}

Ref<IFileBuffer> OpenFileBufferInBanks(const char* path, uint64_t start, uint64_t size) {
  const BankOfPath found = FindBankOfPath(path);
  if (found.bank != nullptr) return found.bank->Read(found.part, start, size);
  return OpenFileBuffer(path, start, size);
}

Ref<QFBankPointer> MakeFilePointer(const char* path, uint64_t start, uint64_t size) {
  return new QFBankPointerToAny(RString(path), start, size);
}

void QIFStreamB::AutoOpen(const char* path, uint64_t start, uint64_t size) {
  ProfilerScope scope("qfAOp", "QIFStreamB::AutoOpen");
  // The buffer already covers just the requested range, so the stream attaches at 0 and not at
  // start.
  Attach(OpenFileBufferInBanks(path, start, size), 0, kRestOfFile);
}

void QIFStreamB::AutoOpenToReadOnce(const char* path) {
  ProfilerScope scope("qfAOp", "QIFStreamB::AutoOpenToReadOnce");
  const BankOfPath found = FindBankOfPath(path);
  Attach(found.bank != nullptr ? found.bank->Read(found.part) : OpenFileBufferReadThrough(path), 0,
         kRestOfFile);
}

// Every early return drops the only reference held here, before the bank is listed. On success
// both the list and the caller hold one.
Ref<QFBank> OpenBank(const char* folder, const char* prefixBase, const char* name,
                     bool prefixFromName, BankAddonCheck check, BankScanCallback scan,
                     Ref<BankContextBase> context) {
  const Ref<QFBank> bank = new QFBank();
  const std::string path = std::string(folder) + name;
  if (!bank->OpenBankFile(path.c_str(), check, context) || bank->HasFailed()) return nullptr;
  // Only a bank that brought no prefix gets one made up: base "addons\" and name "air" give
  // "addons\air\", or "air\" with prefixFromName. This comes before the scan, which builds folder
  // names from the prefix.
  if (bank->GetPrefix().IsEmpty()) {
    const std::string prefix =
        (prefixFromName ? std::string() : std::string(prefixBase)) + name + "\\";
    if (!IsSafeBankPrefix(prefix.c_str())) {
      LstF("Bank %s refused: unsafe prefix '%s'", bank->GetOpenName().CStr(), prefix.c_str());
      return nullptr;
    }
    bank->SetPrefix(RString(prefix.c_str()));
  }
  if (scan != nullptr && !scan(*bank, context.Get())) return nullptr;
  // A scan that loaded the headers may have found the bank damaged.
  if (bank->HasFailed()) return nullptr;
  AddBank(bank.Get());
  return bank;
}

void OpenBanksInFolder(BankFolderOptions& options, const char* folder) {
  AutoArray<RString> names;
  if (const std::optional<std::string> diskFolder = platform::DiskPaths().Resolve(folder)) {
    for (const std::string& entry : platform::ListDirectorySorted(*diskFolder)) {
      std::string name = entry;
      for (char& c : name) c = FoldAsciiCase(c);
      // The length test comes first because size() - 4 would wrap around for shorter names; it
      // also drops a bare ".pbo". "Air.PBO" becomes "air", and files that differ only in case
      // yield one name.
      if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".pbo") != 0) continue;
      if (platform::FolderExists(*diskFolder + "/" + entry)) continue;
      name.resize(name.size() - 4);
      if (!ContainsNoCase(names, name.c_str())) names.Add(RString(name.c_str()));
    }
  }

  const std::string prefixBase = std::string(options.subfolder.CStr()) + "\\";
  const std::string folderPath = std::string(folder) + "\\";
  const BankScanCallback scan = options.scanConfigs ? ScanBankConfigs : nullptr;
  for (const RString& name : names) {
    // A fresh context for each bank keeps its config flag from carrying over to the next, while
    // the folder list behind it is shared and grows over all banks.
    const Ref<BankContextBase> context =
        new CheckAddonContext(AcceptedBankProducts(), &options.configFolders);
    const Ref<QFBank> bank = OpenBank(folderPath.c_str(), prefixBase.c_str(), name.CStr(),
                                      options.prefixFromName, CheckAddon, scan, context);
    if (!bank) continue;
    if (options.mod != nullptr) options.mod->AddBank(bank->GetPrefix(), bank->GetOpenName());
    if (options.loadHeaders) bank->LoadHeaders();
    if (options.keepCached) bank->KeepCached();
    if (options.markForSignatures) bank->SetSignatureCheckMark(true);

    // The bank's own property takes precedence over the stored hash, whose 20 bytes would become
    // 40 hex digits. With neither, the entry is still added, with an empty hash.
    RString hash = bank->GetProperty("hash");
    if (hash.IsEmpty()) {
      AutoArray<uint8_t> stored;
      if (bank->ReadStoredHash(stored)) hash = RString(HexText(stored).c_str());
    }
    TheRegistry().hashes.Add(BankHashEntry{bank->GetPrefix(), hash});
  }
}

void OpenAllModBanks(BankFolderOptions& options) {
  const auto visit = [](BankMod* mod, void* context) {
    BankFolderOptions& options = *static_cast<BankFolderOptions*>(context);
    // A null mod stands for the plain subfolder outside any mod, which is also the only one opened
    // when there is no mod list. For a mod in "m1" and subfolder "addons" the path below becomes
    // "m1\addons".
    if (mod == nullptr) {
      options.mod = nullptr;
      OpenBanksInFolder(options, options.subfolder.CStr());
      return false;
    }
    const RString folder = mod->Folder();
    if (mod->FolderMissing() || folder.IsEmpty()) return false;
    options.mod = mod;
    const std::string path = std::string(folder.CStr()) + "\\" + options.subfolder.CStr();
    OpenBanksInFolder(options, path.c_str());
    return false;
  };
  if (BankModList* const list = GetBankModList()) {
    list->ForEachMod(visit, &options);
  } else {
    visit(nullptr, &options);
  }
}

bool CheckAddon(QFBank& bank, BankContextBase* context) {
  // The bank itself is listed by the time a bank without a header extension
  // loads its entries and is checked again: it does not count as a rival.
  const QFBank* const holder = FindBankByPrefix(bank.GetPrefix().CStr());
  // Only an equal prefix is a rival: a listed "a\" does not block "a\b\". A bank whose prefix is
  // still empty finds no holder and passes this test.
  if (holder != nullptr && holder != &bank &&
      StrICmp(holder->GetPrefix().CStr(), bank.GetPrefix().CStr()) == 0) {
    return false;
  }
  if (!bank.GetProperty("encryption").IsEmpty()) return false;
  if (!bank.GetProperty("pboVersion").IsEmpty()) return false;
  const RString& product = bank.GetProperty("product");
  if (product.IsEmpty()) return true;
  // A null context or one of another type gives null here, and the registry's product list is used
  // instead.
  const CheckAddonContext* const addon = dynamic_cast<const CheckAddonContext*>(context);
  const AutoArray<RString>& accepted =
      addon != nullptr ? addon->AcceptedProducts() : AcceptedBankProducts();
  if (ContainsNoCase(accepted, product.CStr())) return true;
  LstF("Unable to open %s ", bank.GetOpenName().CStr());
  return false;
}

bool ScanBankConfigs(QFBank& bank, BankContextBase* context) {
  CheckAddonContext* const addon = dynamic_cast<CheckAddonContext*>(context);
  if (addon == nullptr) return true;
  bank.ForEachFile(
      [](const BankFileInfo& info, QFBank& bank, void* context) {
        CheckAddonContext& addon = *static_cast<CheckAddonContext*>(context);
        const char* const name = info.name.CStr();
        const char* const slash = StrRChr(name, '\\');
        const char* const file = slash != nullptr ? slash + 1 : name;
        const bool config = StrICmp(file, "config.cpp") == 0 || StrICmp(file, "config.bin") == 0;
        if (config) addon.SetHasConfig();
        const bool stringTable = StrICmp(file, "stringtable.csv") == 0 ||
                                 StrICmp(file, "stringtable.xml") == 0 ||
                                 StrICmp(file, "stringtable.bin") == 0;
        if (!config && !stringTable) return;
        AutoArray<RString>* const folders = addon.ConfigFolders();
        if (folders == nullptr) return;
        // For the prefix "addons\air\" the entry "gui\config.cpp" gives "addons\air\gui\"; an
        // entry without a folder gives the prefix itself.
        const std::string folder =
            std::string(bank.GetPrefix().CStr()) + std::string(name, file - name);
        if (!ContainsNoCase(*folders, folder.c_str())) folders->Add(RString(folder.c_str()));
      },
      addon);
  return true;
}

const AutoArray<RString>& AcceptedBankProducts() {
  return TheRegistry().acceptedProducts;
}

void SetAcceptedBankProducts(const AutoArray<RString>& products) {
  TheRegistry().acceptedProducts = products;
}

// Refers to the live list, which grows as folders are opened. RemoveBank and ClearBanks leave it
// alone, so it can name banks that are no longer listed.
const AutoArray<BankHashEntry>& BankHashList() {
  return TheRegistry().hashes;
}

void ClearBankHashList() {
  TheRegistry().hashes.Clear();
}
