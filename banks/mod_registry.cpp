/*
 * Keeps the mod list free of duplicates, orders it by dependency and gives each mod a content
 * hash. Name lists are parsed into each entry's load-after and required names; load-before lists
 * are turned round into load-after names, so they must be applied before sorting. Sorting uses up
 * a pending copy of those names and rebuilds the list, with dependencies behind the mods that need
 * them, and the search path is then read from the back. Hashing walks a mod's bank folders and
 * looks each file up among the listed banks.
 */
#include "banks/mod_registry.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "banks/bank_registry.h"
#include "banks/hash_calculator.h"
#include "banks/search_paths.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/strings/c_string.h"

const EnumName ModOriginNames[] = {
    {ModOriginConfig, "CONFIG"},
    {ModOriginGameDir, "GAME DIR"},
    {ModOriginMyDocumentsDir, "MY DOCUMENTS DIR"},
    {ModOriginRegistry, "REGISTRY"},
    {ModOriginNotFound, "NOT FOUND"},
    {ModOriginDefault, "DEFAULT"},
    {-1, RString()},
};

namespace {

bool EqualNoCase(const RString& a, const RString& b) {
  return StrICmp(a.CStr(), b.CStr()) == 0;
}

// Origins whose entries are told apart by their directory name.
bool NamedByDirectory(ModOrigin origin) {
  return origin == ModOriginConfig || origin == ModOriginRegistry || origin == ModOriginNotFound ||
         origin == ModOriginDefault;
}

// Used only for comparing: both paths must pass through it, so that "Addons\A.pbo" and
// "addons/a.pbo" count as one file.
std::string NormalizedPath(std::string path) {
  for (char& c : path) c = c == '\\' ? '/' : FoldAsciiCase(c);
  return path;
}

}  // namespace

void ModEntry::AddLoadAfter(const char* text) {
  ParseModNameList(text, loadAfter);
}

void ModEntry::AddRequired(const char* text) {
  ParseModNameList(text, required);
}

void ModEntry::AddBank(const RString& prefix, const RString& openName) {
  banks.Add(ModBank{prefix, openName});
}

void ParseModNameList(const char* text, AutoArray<RString>& names) {
  if (text == nullptr) return;
  const std::string_view all = text;
  size_t start = 0;
  for (;;) {
    const size_t end = all.find(';', start);
    // The text "one; x\two ;" gives "one" and "two": the path part is cut first, then the white
    // space. After the final ';' start equals the text's length, which substr accepts, and the
    // empty item is dropped.
    std::string_view item =
        all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (const size_t cut = item.rfind('\\'); cut != std::string_view::npos)
      item.remove_prefix(cut + 1);
    if (const size_t cut = item.rfind('/'); cut != std::string_view::npos)
      item.remove_prefix(cut + 1);
    while (!item.empty() && std::isspace(static_cast<unsigned char>(item.front())))
      item.remove_prefix(1);
    while (!item.empty() && std::isspace(static_cast<unsigned char>(item.back())))
      item.remove_suffix(1);
    if (!item.empty()) names.Add(RString(std::string(item).c_str()));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

int AddUnique(AutoArray<RString>& names, const RString& text) {
  for (const RString& name : names) {
    if (name == text) return -1;
  }
  return names.Add(text);
}

int ModList::Add(const ModEntry& entry, bool atFront) {
  for (const ModEntry& other : entries_) {
    // Mods whose folder was not found have none; they are told apart by
    // their directory name below.
    if (!other.folder.IsEmpty() && EqualNoCase(other.folder, entry.folder)) return -1;
    // Both origins must be of the named kind: a CONFIG and a GAME DIR entry with the same
    // directory name can stand side by side if their folders differ.
    if (NamedByDirectory(other.origin) && NamedByDirectory(entry.origin) &&
        EqualNoCase(other.directoryName, entry.directoryName)) {
      return -1;
    }
  }
  if (!atFront) return entries_.Add(entry);
  entries_.Insert(0, entry);
  return 0;
}

void ModList::Delete(int index, int count) {
  // Subtracting the non-negative count from the size avoids the overflow that index + count could
  // give. With 5 entries, index 3 and count 2 pass (3 > 3 is false), while index 4 and count 2 are
  // refused.
  if (index < 0 || count < 0 || index > entries_.Size() - count) {
    ErrF("Array index out of range");
    return;
  }
  entries_.Delete(index, count);
}

int ModList::FindByRegistryName(const char* registryName) const {
  for (int i = 0; i < entries_.Size(); ++i) {
    if (StrICmp(entries_[i].registryName.CStr(), registryName) == 0) return i;
  }
  return -1;
}

void ModList::ApplyLoadBefore(const char* registryName, const char* text) {
  AutoArray<RString> names;
  ParseModNameList(text, names);
  for (const RString& name : names) {
    const int index = FindByRegistryName(name.CStr());
    // For mod A with the text "B;C", B and C each get A as a load-after name. Names not in the
    // list at this moment are ignored, so the named mods have to be added first. Repeats do no
    // harm, as sorting removes each match.
    if (index >= 0) entries_[index].loadAfter.Add(RString(registryName));
  }
}

int ModList::CloseRequirements(int index) {
  if (entries_[index].visited) return index;
  // Marked before the recursion, so that A requiring B and B requiring A comes to an end.
  entries_[index].visited = true;
  // Collected apart because a mod that names itself would otherwise have its required list grow
  // while it is being walked. If A requires B and B requires C, B is closed first, C is gathered
  // from it, and A ends with B and C.
  AutoArray<RString> gathered;
  // A copy: closing another entry may not change this entry's names, but the
  // loop must not see the names it adds itself.
  const AutoArray<RString> direct = entries_[index].required;
  for (const RString& name : direct) {
    const int other = FindByRegistryName(name.CStr());
    if (other < 0) continue;
    CloseRequirements(other);
    for (const RString& indirect : entries_[other].required) AddUnique(gathered, indirect);
  }
  for (const RString& name : gathered) AddUnique(entries_[index].required, name);
  return index;
}

void ModList::ClearVisited() {
  // Marks outlast CloseRequirements; without clearing them, a later pass would return at once for
  // the entries already visited.
  for (ModEntry& entry : entries_) entry.visited = false;
}

bool ModList::ForEachMod(Visit visit, void* context) {
  for (ModEntry& entry : entries_) {
    // A visitor that returns true ends the walk, and the base game's null call is then not made.
    if (visit(&entry, context)) return true;
  }
  return visit(nullptr, context);
}

void ModList::JoinModHashes() {
  std::string joined;
  // An entry without a hash keeps its place, as in "a;;c". The text is a snapshot, to be joined
  // again after a hash or the list changes.
  for (int i = 0; i < entries_.Size(); ++i) {
    if (i > 0) joined += ';';
    joined += entries_[i].hash.CStr();
  }
  joinedHashes_ = RString(joined.c_str());
}

void SortModsByDependencies(ModList& list) {
  for (int i = 0; i < list.Size(); ++i) {
    AutoArray<RString>& names = list[i].loadAfter;
    for (int n = names.Size() - 1; n >= 0; --n) {
      // A name that matches no entry could never be taken and would block its mod for good, so it
      // goes before pending is copied. Both loops that delete names run backwards, which keeps the
      // indexes still to be visited valid.
      if (list.FindByRegistryName(names[n].CStr()) < 0) names.Delete(n);
    }
    list[i].pending = names;
  }

  std::vector<ModEntry> taken;
  while (list.Size() > 0) {
    // Take A, B, C where A loads after C. C is free and taken first, which clears A's pending;
    // then B and A follow. Added back in reverse they stand as A, B, C, with C behind its
    // dependent.
    int free = list.Size() - 1;
    while (free >= 0 && !list[free].pending.Empty()) --free;
    if (free < 0) {
      ErrF("Circular registry mods dependency '%s'", list[0].registryName.CStr());
      break;
    }
    taken.push_back(list[free]);
    // Refers to the copy in taken, so it stays valid when the entry leaves the list; nothing is
    // pushed to taken while it is in use.
    const RString& done = taken.back().registryName;
    for (int i = 0; i < list.Size(); ++i) {
      AutoArray<RString>& pending = list[i].pending;
      for (int n = pending.Size() - 1; n >= 0; --n) {
        if (EqualNoCase(pending[n], done)) pending.Delete(n);
      }
    }
    list.Delete(free);
  }
  for (auto entry = taken.rbegin(); entry != taken.rend(); ++entry) list.Add(*entry);
}

namespace {

// The stored-hash texts of one mod's banks.
struct ModBankHashes {
  std::string modFolder;
  std::vector<std::string> texts;
};

// The stored hash of the listed bank opened from that file, as lower-case
// hex; empty when no listed bank was opened from it or it stores no hash.
std::string StoredHashOfBankFile(const std::string& path) {
  const std::string wanted = NormalizedPath(path);
  for (int i = 0; i < GetBankCount(); ++i) {
    if (NormalizedPath(GetBankOpenName(i).CStr()) != wanted) continue;
    QFBank* const bank = GetBank(i);
    AutoArray<uint8_t> stored;
    // The table is needed to find where the stored hash begins.
    if (bank->LoadHeaders() && bank->ReadStoredHash(stored)) {
      return HexString(stored.Data(), stored.Size(), true).CStr();
    }
    return std::string();
  }
  return std::string();
}

bool VisitBankFile(const FolderEntry& entry, void* context) {
  if (entry.isFolder) return false;
  const char* const dot = StrRChr(entry.name, '.');
  if (dot == nullptr || StrICmp(dot, ".pbo") != 0) return false;
  std::string path = std::string(entry.folder) + entry.name;
  if (path.size() > 1023) path.resize(1023);
  static_cast<ModBankHashes*>(context)->texts.push_back(StoredHashOfBankFile(path));
  return false;
}

bool VisitModSubfolder(const FolderEntry& entry, void* context) {
  // Plain files directly in the mod's folder are passed over, so only banks inside the three named
  // subfolders count.
  if (!entry.isFolder) return false;
  if (StrICmp(entry.name, "dta") != 0 && StrICmp(entry.name, "addons") != 0 &&
      StrICmp(entry.name, "bin") != 0) {
    return false;
  }
  const std::string subfolder = std::string(entry.folder) + entry.name + "\\";
  ForEachFileInFolder(subfolder.c_str(), VisitBankFile, context);
  return false;
}

RString ComputeModHash(const ModEntry& entry) {
  ModBankHashes hashes;
  const std::string folder = std::string(entry.folder.CStr()) + "\\";
  ForEachFileInFolder(folder.c_str(), VisitModSubfolder, &hashes);
  // Sorted, so that the hash does not depend on the order of folders and
  // files on disk.
  std::sort(
      hashes.texts.begin(), hashes.texts.end(),
      [](const std::string& a, const std::string& b) { return StrICmp(a.c_str(), b.c_str()) < 0; });
  HashCalculator hash;
  for (const std::string& text : hashes.texts) hash.Update(text.data(), text.size());
  AutoArray<uint8_t> digest;
  // On failure the entry's hash stays empty, so a later ComputeModHashes call tries it again.
  if (!hash.GetResult(digest)) return RString();
  return HexString(digest.Data(), digest.Size(), true);
}

}  // namespace

void ComputeModHashes(ModList& list) {
  ProfilerScope scope("modHs", "ComputeModHashes");
  const auto visit = [](BankMod* mod, void* context) {
    ModEntry* const entry = static_cast<ModEntry*>(mod);
    // The null entry is the base game. A hash that is already set, for instance by the mod's
    // description, is kept, so descriptions have to be loaded before this runs.
    if (entry == nullptr || entry->origin == ModOriginNotFound || !entry->hash.IsEmpty())
      return false;
    entry->hash = ComputeModHash(*entry);
    return false;
  };
  list.ForEachMod(visit, nullptr);
  list.JoinModHashes();
}

RString GetModSearchPaths(const ModList& list) {
  std::string joined;
  // Entries A, B, C give "C;B;A", which puts a dependency ahead of the mods that load after it
  // once the list is sorted.
  for (int i = list.Size() - 1; i >= 0; --i) {
    if (i < list.Size() - 1) joined += ';';
    joined += list[i].directoryName.CStr();
  }
  return RString(joined.c_str());
}
