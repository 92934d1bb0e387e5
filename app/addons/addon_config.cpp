/*
 * Reads addon configurations, records which patches they declare and merges them into the global
 * configuration in dependency order. ReadAddonConfigFiles parses one configuration per bank prefix
 * and keeps those that declare patches; CheckAddonDependencies then sorts them, resolves their
 * requirements and merges. The patch registry and the configuration list are process-wide, as is
 * the list of merged addons kept for the crash report. The core configuration is loaded
 * separately, from the game or from one mod.
 */
#include "app/addons/addon_config.h"

#include <cstring>
#include <string>

#include "app/addons/sort_pointers.h"
#include "app/crash_report.h"
#include "banks/bank_registry.h"
#include "banks/bank_services.h"
#include "banks/search_paths.h"
#include "banks/mod_registry.h"
#include "banks/streams/file_helpers.h"
#include "banks/stringtable/stringtable_loader.h"
#include "config/class_streaming.h"
#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_class_owner.h"
#include "config/param_file.h"
#include "config/param_update.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/strings/c_string.h"

namespace {

// Parses configuration text from the bank that serves the path (its
// includes from that bank too) or else from the disk; the file takes the
// path as its name.
bool ParseText(ParamFile& file, const std::string& path) {
  if (QFBank* const bank = FindBankByPrefix(path.c_str())) {
    // The bank wants names relative to its prefix: with prefix "ca\air\", the path
    // "ca\air\config.cpp" becomes "config.cpp".
    const std::string entry = path.substr(bank->GetPrefix().GetLength());
    const LSError parsed = file.ParseBank(*bank, entry.c_str());
    // The full path is put back as the name because sorting and logging of addons go by it.
    file.SetName(path.c_str());
    return parsed == LSOK;
  }
  const Ref<IParamClassSource> owner = new ParamClassOwnerNoUnload("");
  return file.Parse(path.c_str(), owner.Get()) == LSOK;
}

// Gives a null entry both when CfgPatches is missing and when it is not a class, so callers need a
// single test.
ParamEntryPtr PatchesOf(const ParamFile& config) {
  const ParamEntryPtr patches = config.FindEntry("CfgPatches");
  if (!patches || !patches->IsClass()) return ParamEntryPtr();
  return patches;
}

QFBank* OpenBankNamed(const RString& openName) {
  for (int i = 0; i < GetBankCount(); ++i) {
    if (StrICmp(GetBankOpenName(i).CStr(), openName.CStr()) == 0) return GetBank(i);
  }
  return nullptr;
}

// The first listed bank with the prefix "bin\" decides alone. If it is not open or has neither
// file, the answer is false and no later bank is tried. Text wins over the binarized form.
bool LoadCoreConfigFromModBank(const ModEntry& mod, ParamFile& global) {
  for (const ModBank& listed : mod.banks) {
    if (StrICmp(listed.prefix.CStr(), "bin\\") != 0) continue;
    QFBank* const bank = OpenBankNamed(listed.openName);
    if (bank == nullptr) return false;
    if (bank->FileExists("config.cpp")) return global.ParseBank(*bank, "config.cpp") == LSOK;
    if (bank->FileExists("config.bin")) return global.ParseBinBank(*bank, "config.bin");
    return false;
  }
  return false;
}

// Names and paths of the merged addons, and the records the crash report
// reads (pointing into them).
struct LoadedAddonList {
  std::vector<std::pair<std::string, std::string>> texts;
  std::vector<AddonSource> sources;
};

LoadedAddonList& TheLoadedAddons() {
  static LoadedAddonList list;
  return list;
}

void RecordLoadedAddons(const std::vector<const ParamFile*>& order) {
  LoadedAddonList& list = TheLoadedAddons();
  // A second merge adds to the list: the records are rebuilt only while
  // no crash report can be reading them (start-up, main thread).
  for (const ParamFile* config : order)
    list.texts.emplace_back(GetAddonName(*config).CStr(), config->GetName().CStr());
  // Rebuilt from scratch because adding to the texts can move the strings, which would leave the
  // earlier records pointing at old storage.
  list.sources.clear();
  for (const auto& [name, path] : list.texts) list.sources.push_back({name.c_str(), path.c_str()});
}

// One addon waiting for its place. The required list shrinks as its members are placed, and an
// empty list means the addon may go next.
struct WorkItem {
  ParamFile* config;
  bool preload = false;
  std::vector<ParamFile*> required;
};

ParamFile* FindAddonConfigByPatch(const AddonConfigList& configs, const char* name) {
  for (const std::unique_ptr<ParamFile>& config : configs) {
    const ParamEntryPtr patches = PatchesOf(*config);
    if (!patches) continue;
    // Only a patch the configuration declares itself counts; an inherited one would name the wrong
    // provider.
    const ParamEntryPtr patch = patches->FindEntryNoInheritance(name);
    if (patch && patch->IsClass()) return config.get();
  }
  return nullptr;
}

}  // namespace

// The first declaration of a name wins; a repeated one changes nothing and returns false, which
// the caller uses to report the conflict.
bool PatchRegistry::Add(const RString& name, const RString& prefix) {
  for (const Entry& entry : entries_) {
    if (entry.name == name) return false;
  }
  entries_.push_back(Entry{name, prefix});
  return true;
}

const PatchRegistry::Entry& PatchRegistry::Find(const char* name) const {
  // Unknown names share this one empty entry, so callers can read the prefix without testing for a
  // miss.
  static const Entry empty;
  for (const Entry& entry : entries_) {
    if (std::strcmp(entry.name.CStr(), name) == 0) return entry;
  }
  return empty;
}

PatchRegistry& ThePatchRegistry() {
  static PatchRegistry registry;
  return registry;
}

AddonConfigList& TheAddonConfigs() {
  static AddonConfigList configs;
  return configs;
}

// A null mod stands for the game itself. For a mod, loose files in its folder are tried first, but
// only while file patching is allowed; its banks come after. A file that is found but fails to
// parse ends the search.
bool LoadCoreConfig(const ModEntry* mod, ParamFile& global) {
  if (mod == nullptr) {
    if (FileExists("bin\\config.cpp")) return ParseText(global, "bin\\config.cpp");
    if (FileExists("bin\\config.bin")) {
      const Ref<IParamClassSource> owner =
          new ParamClassOwnerFilename("", "bin\\config.bin", &global);
      return global.ParseBin("bin\\config.bin", owner.Get());
    }
    return false;
  }
  if (FilePatchingAllowed() && !mod->folder.IsEmpty()) {
    const std::string folder = std::string(mod->folder.CStr()) + "\\bin";
    const std::string text = folder + "\\config.cpp";
    if (FileExistsOnDisk(text.c_str())) return ParseText(global, text);
    const std::string binarized = folder + "\\config.bin";
    if (FileExistsOnDisk(binarized.c_str())) {
      const Ref<IParamClassSource> owner =
          new ParamClassOwnerFilename("", binarized.c_str(), &global);
      return global.ParseBin(binarized.c_str(), owner.Get());
    }
  }
  return LoadCoreConfigFromModBank(*mod, global);
}

// An addon that fails at any step is skipped and the rest go on. File names are appended straight
// to the prefix, so it has to end in a separator. The string table is loaded before the
// configuration is looked for, so a bank with only a string table still contributes it.
void ReadAddonConfigFiles(const std::vector<RString>& prefixes, const char* package,
                          AddonConfigList& target, PatchRegistry& patches) {
  ProfilerScope scope("adCfg", "ReadAddonConfigFiles");
  for (const RString& prefix : prefixes) {
    const std::string base = prefix.CStr();
    LoadStringtable(package, (base + "stringtable.csv").c_str(), 0.0f, false);

    auto config = std::make_unique<ParamFile>();
    const std::string text = base + "config.cpp";
    const std::string binarized = base + "config.bin";
    if (FileExists(text.c_str())) {
      if (!ParseText(*config, text)) continue;
    } else if (FileExists(binarized.c_str())) {
      const Ref<IParamClassSource> owner =
          new ParamClassOwnerFilename("", binarized.c_str(), &GlobalConfig());
      if (!config->ParseBin(binarized.c_str(), owner.Get())) continue;
    } else {
      continue;
    }
    // Past this test the configuration surely has a CfgPatches class with at least one entry. The
    // owner lookup below and the dependency check both dereference it without testing.
    if (!RegisterAddonPatches(prefix, *config, patches)) continue;
    // The classes' owner names the addon.
    if (IParamClassSource* const owner = PatchesOf(*config).GetClass()->GetSource())
      owner->SetOwnerName(GetFirstPatchName(*config).CStr());
    target.push_back(std::move(config));
  }
}

bool RegisterAddonPatches(const RString& prefix, const ParamFile& config, PatchRegistry& patches) {
  const ParamEntryPtr list = PatchesOf(config);
  if (!list || list->GetEntryCount() == 0) return false;
  for (int i = 0; i < list->GetEntryCount(); ++i) {
    const RString& name = list->GetEntryByIndex(i)->GetName();
    // A conflict is logged but does not reject the addon: if banks "a\" and "b\" both declare X,
    // both configurations are kept and X stays registered to "a\".
    if (patches.Add(name, prefix)) continue;
    LstF("Conflicting addon %s in '%s', previous definition in '%s'", name.CStr(), prefix.CStr(),
         patches.Find(name.CStr()).prefix.CStr());
  }
  return true;
}

// Takes the first entry of whatever kind, while GetAddonName skips ahead to the first class.
RString GetFirstPatchName(const ParamFile& config) {
  const ParamEntryPtr list = PatchesOf(config);
  if (!list || list->GetEntryCount() == 0) return RString();
  return list->GetEntryByIndex(0)->GetName();
}

RString GetAddonName(const ParamFile& config) {
  const ParamEntryPtr list = PatchesOf(config);
  if (!list) return RString();
  for (int i = 0; i < list->GetEntryCount(); ++i) {
    const ParamEntryPtr member = list->GetEntryByIndex(i);
    if (member->IsClass()) return member->GetName();
  }
  return RString();
}

// Looks through the "list" array of each group class under CfgAddons, PreloadAddons, ignoring
// case; groups without such an array are passed over. The dependency check asks this before it
// merges, so addons being ordered cannot influence the answer.
bool IsPreloadAddon(const ParamFile& global, const char* patch) {
  const ParamEntryPtr addons = global.FindEntry("CfgAddons");
  if (!addons || !addons->IsClass()) return false;
  const ParamEntryPtr preload = addons->FindEntry("PreloadAddons");
  if (!preload || !preload->IsClass()) return false;
  for (int i = 0; i < preload->GetEntryCount(); ++i) {
    const ParamEntryPtr group = preload->GetEntryByIndex(i);
    if (!group->IsClass()) continue;
    const ParamEntryPtr list = group->FindEntry("list");
    if (!list || !list->IsArray()) continue;
    for (int n = 0; n < list->GetSize(); ++n) {
      if (StrICmp(list->GetItem(n).GetValue().CStr(), patch) == 0) return true;
    }
  }
  return false;
}

// Works in three stages: sort by folder, collect what each addon waits for, then repeatedly place
// those that wait for nothing. Merging starts only once all have a place, so a failure leaves the
// global configuration untouched.
std::vector<const ParamFile*> CheckAddonDependencies(AddonConfigList& configs, ParamFile& global) {
  ProfilerScope scope("adDep", "CheckAddonDependencies");
  // Sorting comes first because it settles ties: addons free at the same time keep this order, and
  // a patch declared twice resolves to the first configuration in it.
  SortPointers(configs.data(), static_cast<int>(configs.size()),
               [](const std::unique_ptr<ParamFile>& a, const std::unique_ptr<ParamFile>& b) {
                 return CompareAddonFolders(a->GetName().CStr(), b->GetName().CStr());
               });

  std::vector<WorkItem> work;
  work.reserve(configs.size());
  for (const std::unique_ptr<ParamFile>& config : configs) {
    WorkItem item{config.get(), false, {}};
    const ParamEntryPtr patches = PatchesOf(*config);
    for (int i = 0; i < patches->GetEntryCount(); ++i) {
      const ParamEntryPtr patch = patches->GetEntryByIndex(i);
      if (!patch->IsClass()) continue;
      item.preload = IsPreloadAddon(global, patch->GetName().CStr());
      const ParamEntryPtr required = patch->FindEntry("requiredAddons");
      if (!required || !required->IsArray()) continue;
      for (int n = 0; n < required->GetSize(); ++n) {
        const RString name = required->GetItem(n).GetValue();
        // The requirement is kept as the configuration that declares the patch, so one that
        // provides two required patches is listed twice. An addon that requires a patch of its own
        // waits for itself and ends as circular.
        if (ParamFile* const found = FindAddonConfigByPatch(configs, name.CStr())) {
          item.required.push_back(found);
        } else {
          // An absent requirement only warns and is not waited for, so the addon is still merged.
          WarningMessageF("Addon '%s' requires addon '%s'", GetAddonName(*config).CStr(),
                          name.CStr());
        }
      }
    }
    work.push_back(std::move(item));
  }

  std::vector<const ParamFile*> order;
  order.reserve(work.size());
  // Example: A requires B and the sorted list is A, B. The first round passes over A and places B,
  // which frees A; the second round places A, giving B, A.
  while (!work.empty()) {
    bool moved = false;
    // Preload addons get the first pass of each round. One that is freed during the second pass
    // has to wait for the next round.
    for (const bool preloadPass : {true, false}) {
      for (size_t i = 0; i < work.size();) {
        if (work[i].preload != preloadPass || !work[i].required.empty()) {
          ++i;
          continue;
        }
        // Copied out because erasing the item shifts the rest down; for the same reason the index
        // stays put afterwards and already names the next item.
        ParamFile* const placed = work[i].config;
        order.push_back(placed);
        // Removes every occurrence, so a requirement listed twice does not hold its addon back.
        for (WorkItem& other : work) std::erase(other.required, placed);
        work.erase(work.begin() + static_cast<std::ptrdiff_t>(i));
        moved = true;
      }
    }
    // A round that places nothing would repeat forever, since each remaining addon waits for
    // another that also remains or for itself.
    if (!moved) {
      ErrorMessageF("Circular addon dependency in '%s'", GetAddonName(*work.front().config).CStr());
      return {};
    }
  }

  // In this order a required addon is already in the global configuration when one that builds on
  // it is merged.
  for (const ParamFile* config : order) MergeAddonConfig(global, *config);
  // Names and paths are copied as strings, so the records outlast the configurations, which the
  // caller may clear.
  RecordLoadedAddons(order);
  return order;
}

// The array belongs to the list and holds until the next merge rebuilds it. With no addons the
// count is 0 and the pointer must not be read.
const AddonSource* LoadedAddons(size_t& count) {
  const LoadedAddonList& list = TheLoadedAddons();
  count = list.sources.size();
  return list.sources.data();
}

// The context must be a vector of strings, which collects the paths. Folder and name are joined as
// they are, so the folder must end in a separator. The result is false for a match too.
bool CollectConfigCpp(const FolderEntry& entry, void* context) {
  if (!entry.isFolder && StrICmp(entry.name, "config.cpp") == 0)
    static_cast<std::vector<std::string>*>(context)->push_back(std::string(entry.folder) + entry.name);
  return false;
}

void RegisterOpenedBank(QFBank& bank) {
  AddBank(&bank);
}
