/*
 * Builds the active mod list from the command line values, the registered expansions and the
 * launcher's saved choice. InitMods drives the work: it loads the registered mods, fills the beta
 * list and adds the search list. Unless the mods came from the command line, it then passes on to
 * LoadModLauncherList, which rebuilds the active list and merges the earlier records back in. The
 * lists and the installed registry are shared without locks, so changes must not overlap with
 * other use.
 */
#include "app/mods/mod_list.h"

#include <filesystem>
#include <optional>
#include <string_view>

#include "app/mods/launcher_list.h"
#include "banks/bank_services.h"
#include "banks/mod_description.h"
#include "core/strings/c_string.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"

namespace {

// Stands in while no registry is installed, so that TheExpansionRegistry can return a reference
// without a null case.
class NoExpansions final : public ExpansionRegistry {
 public:
  void ReadExpansions(ModList&) override {}
};

NoExpansions noExpansions;
ExpansionRegistry* installedRegistry = &noExpansions;

bool EqualNoCase(const RString& a, const RString& b) {
  return StrICmp(a.CStr(), b.CStr()) == 0;
}

// Origins whose records are told apart by their directory name.
bool NamedByDirectory(ModOrigin origin) {
  // Game folder and documents folder origins are left out: the same directory name can exist in
  // both places, so the name alone does not identify such a mod.
  return origin == ModOriginConfig || origin == ModOriginRegistry || origin == ModOriginNotFound ||
         origin == ModOriginDefault;
}

// Calls add with every non-empty ';'-element of the text, first to last.
template <class Add>
void ForEachListElement(std::string_view text, Add add) {
  size_t start = 0;
  // For "a;;b" the passes start at 0, 2 and 3: "a" is added, the empty element is skipped, "b" is
  // added, and start becomes 5, past the size of 4.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) add(std::string(text.substr(start, end - start)));
    start = end + 1;
  }
}

// An absolute disk path for an engine path, when that folder exists.
std::optional<std::string> ExistingFolder(const std::string& enginePath) {
  const std::optional<std::string> disk = platform::DiskPaths().Resolve(enginePath);
  if (!disk || !platform::FolderExists(*disk)) return std::nullopt;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(*disk, error);
  // The folder is known to exist, so the resolved path is still a usable answer when it cannot be
  // made absolute.
  if (error) return *disk;
  return absolute.lexically_normal().string();
}

// The text after the last '\', then after the last '/'.
RString LastPathElement(const RString& path) {
  std::string_view text = path.CStr();
  // Cutting at both separators handles mixed paths: "a\mods/b" becomes "mods/b" and then "b". A
  // path that ends in a separator gives an empty name.
  if (const size_t cut = text.rfind('\\'); cut != std::string_view::npos) text.remove_prefix(cut + 1);
  if (const size_t cut = text.rfind('/'); cut != std::string_view::npos) text.remove_prefix(cut + 1);
  return RString(std::string(text).c_str());
}

void ReadDefinition(ModRecord& record, const std::string& definitionFile) {
  // The path is recorded without checking that the file exists.
  record.descriptionFile = RString(definitionFile.c_str());
  ReadModDescription(definitionFile.c_str(), record);
}

}  // namespace

ModLists& TheModLists() {
  static ModLists lists;
  return lists;
}

// Remembers the list it replaces, so scopes can nest as long as they end in reverse order.
InstalledModList::InstalledModList(ModList& list) : previous_(SetBankModList(&list)) {}

InstalledModList::~InstalledModList() {
  SetBankModList(previous_);
}

ExpansionRegistry& TheExpansionRegistry() {
  return *installedRegistry;
}

ExpansionRegistry* InstallExpansionRegistry(ExpansionRegistry* registry) {
  ExpansionRegistry* const previous = installedRegistry;
  installedRegistry = registry != nullptr ? registry : &noExpansions;
  return previous == &noExpansions ? nullptr : previous;
}

bool ModFolderExists(const std::string& enginePath) {
  return !enginePath.empty() && ExistingFolder(enginePath).has_value();
}

void InitMods(ModLists& lists, const ModListInputs& inputs) {
  // Must come first: elements of the form "%name" below are looked up among the registered mods.
  LoadRegisteredMods(lists);

  lists.beta.Clear();
  for (const std::string& value : inputs.betaValues) {
    ForEachListElement(value, [&](const std::string& element) {
      ModRecord record;
      LoadModFromFolder(element.c_str(), record, lists, inputs);
      // Set after loading, because a "%name" element copies the whole registered record, including
      // its enabled flag.
      record.enabled = true;
      lists.beta.Add(record);
    });
  }

  lists.active = lists.beta;
  std::vector<std::string> searchList;
  ForEachListElement(inputs.modSearchList,
                     [&](const std::string& element) { searchList.push_back(element); });
  // Added from last to first: a search list of "A;B" puts B and then A after the beta mods.
  for (auto element = searchList.rbegin(); element != searchList.rend(); ++element) {
    ModRecord record;
    LoadModFromFolder(element->c_str(), record, lists, inputs);
    record.enabled = true;
    lists.active.Add(record);
  }
  if (inputs.modsFromCommandLine) return;

  // Marks what came from the inputs before the launcher's choice is merged; LoadModLauncherList
  // takes these records as the earlier list and keeps them active.
  for (int i = 0; i < lists.active.Size(); ++i) lists.active[i].forced = true;
  LoadModLauncherList(lists, inputs);
}

void LoadRegisteredMods(ModLists& lists) {
  lists.registered.Clear();
  TheExpansionRegistry().ReadExpansions(lists.registered);
  // Runs only after the whole registry is read, since a rule may name a mod that stands later in
  // the list.
  for (int i = 0; i < lists.registered.Size(); ++i) {
    const ModRecord& record = lists.registered[i];
    if (!record.loadBeforeText.IsEmpty()) {
      lists.registered.ApplyLoadBefore(record.registryName.CStr(), record.loadBeforeText.CStr());
    }
  }
  ResolveModRequirements(lists.registered);
}

// Works in three steps that depend on their order: drop names that cannot be found, extend each
// mod's requirements to the whole chain, then derive the reverse links from the complete lists.
void ResolveModRequirements(ModList& list) {
  for (int i = 0; i < list.Size(); ++i) {
    AutoArray<RString>& required = list[i].required;
    // Goes backwards because Delete moves the later elements down; a forward loop would skip the
    // one after each deleted name.
    for (int n = required.Size() - 1; n >= 0; --n) {
      if (list.FindByRegistryName(required[n].CStr()) >= 0) continue;
      list[i].missingRequirement = true;
      list[i].cannotBeDisabled = true;
      list[i].disabled = true;
      required.Delete(n);
    }
  }
  // Every mod then requires its whole chain, the direct names first; the
  // visited marks stop circular requirements.
  list.ClearVisited();
  for (int i = 0; i < list.Size(); ++i) list.CloseRequirements(i);
  // Because the chains are already closed, indirect dependents are included: if A requires B and B
  // requires C, then C is required by both B and A.
  for (int i = 0; i < list.Size(); ++i) {
    for (const RString& name : list[i].required) {
      const int other = list.FindByRegistryName(name.CStr());
      if (other >= 0) AddUnique(list[other].requiredBy, list[i].registryName);
    }
  }
}

void LoadModFromFolder(const char* name, ModRecord& record, const ModLists& lists,
                       const ModListInputs& inputs) {
  record.descriptionLookedFor = true;
  record.origin = ModOriginNotFound;
  record.directoryName = RString(name);

  // "%key" names a registered mod instead of a folder. When it is found, its record replaces
  // everything set above; otherwise the key serves as the name and the origin stays not found.
  if (name[0] == '%') {
    const RString key(name + 1);
    record.directoryName = key;
    record.name = key;
    const int index = lists.registered.FindByRegistryName(key.CStr());
    if (index >= 0) record = lists.registered[index];
    return;
  }

  const std::string folderName = name;
  std::string definitionFile;
  std::optional<std::string> fullPath;
  // The game folder is tried first, so a mod present in both places is taken from there.
  if (ModFolderExists(folderName)) {
    definitionFile = folderName + "\\mod.cpp";
    record.origin = ModOriginGameDir;
    // Relative names resolve below the game folder, absolute ones stand.
    fullPath = ExistingFolder(folderName);
  } else if (!inputs.documentsGameFolder.empty()) {
    const std::string inDocuments = inputs.documentsGameFolder + "/" + folderName;
    if (ModFolderExists(inDocuments)) {
      definitionFile = inDocuments + "\\mod.cpp";
      record.origin = ModOriginMyDocumentsDir;
      fullPath = ExistingFolder(inDocuments);
    }
  }
  if (!definitionFile.empty()) ReadDefinition(record, definitionFile);
  // Has to follow the definition, whose name takes precedence; without one, "mods/extra" is called
  // "extra".
  if (record.name.IsEmpty()) record.name = LastPathElement(record.directoryName);
  if (fullPath) record.folder = RString(fullPath->c_str());
}

void LoadModLauncherList(ModLists& lists, const ModListInputs& inputs) {
  // Covers a call made before the registered mods were loaded.
  if (lists.registered.Size() == 0) LoadRegisteredMods(lists);

  LauncherList launcher;
  // The skip flag is tested first, so the settings file is not even opened when it is set.
  const bool read = !lists.skipLauncherList && ReadLauncherList(inputs.settingsFile, launcher);
  if (read) {
    for (const std::string& dir : launcher.disabled) {
      for (int i = 0; i < lists.registered.Size(); ++i) {
        if (StrICmp(lists.registered[i].directoryName.CStr(), dir.c_str()) != 0) continue;
        lists.registered[i].enabled = false;
        lists.registered[i].disabled = true;
        // Only the first registered mod with this directory name is switched off.
        break;
      }
    }
    for (const LauncherEntry& entry : launcher.entries) {
      ModRecord record;
      record.enabled = true;
      record.disabled = false;
      record.name = RString(entry.name.c_str());
      record.directoryName = RString(entry.dir.c_str());
      // Stays in force when the saved origin text matches no row of the table, whose end is marked
      // by an empty name.
      record.origin = ModOriginGameDir;
      for (const EnumName* row = ModOriginNames; !row->name.IsEmpty(); ++row) {
        if (StrICmp(row->name.CStr(), entry.origin.c_str()) == 0) {
          record.origin = static_cast<ModOrigin>(row->value);
          break;
        }
      }
      if (entry.fullPath) {
        record.folder = RString(entry.fullPath->c_str());
        // A saved path that has gone away turns the origin into not found but keeps the folder
        // text; a mod from the configuration keeps its origin.
        if (!ModFolderExists(*entry.fullPath) && record.origin != ModOriginConfig)
          record.origin = ModOriginNotFound;
      } else {
        const auto folderOf = [](const std::string& path) {
          const std::optional<std::string> found = ExistingFolder(path);
          return found ? RString(found->c_str()) : RString();
        };
        switch (record.origin) {
          case ModOriginConfig:
            record.folder = folderOf(entry.dir);
            break;
          case ModOriginGameDir:
            record.folder = folderOf(entry.dir);
            if (record.folder.IsEmpty()) record.origin = ModOriginNotFound;
            break;
          case ModOriginMyDocumentsDir:
            record.folder = inputs.documentsGameFolder.empty()
                                ? RString()
                                : folderOf(inputs.documentsGameFolder + "/" + entry.dir);
            if (record.folder.IsEmpty()) record.origin = ModOriginNotFound;
            break;
          // Forced, and unlike the two cases above it keeps its origin even when the folder is
          // missing.
          case ModOriginDefault:
            record.forced = true;
            record.folder = folderOf(entry.dir);
            break;
          // No folder is looked for here; an enabled registered mod with the same directory name
          // replaces the whole record further down.
          case ModOriginRegistry:
          case ModOriginNotFound:
            break;
        }
      }
      // With an empty folder the path would shrink to "\mod.cpp", which does not belong to this
      // mod.
      if (!record.folder.IsEmpty()) {
        ReadDefinition(record, std::string(record.folder.CStr()) + "\\mod.cpp");
      }
      lists.launcher.Add(record);
    }
  }
  // Mods from the command line stay as InitMods left them: the launcher list is filled, but the
  // active list is not touched.
  if (inputs.modsFromCommandLine) return;

  // Copied before the active list is overwritten, because its records are merged back at the end.
  const ModList previous = lists.active;
  lists.active = lists.beta;
  for (int i = lists.registered.Size() - 1; i >= 0; --i) {
    const ModRecord& registered = lists.registered[i];
    if (!registered.enabled) continue;
    bool replaced = false;
    for (int n = 0; n < lists.launcher.Size(); ++n) {
      ModRecord& chosen = lists.launcher[n];
      if (NamedByDirectory(chosen.origin) && EqualNoCase(chosen.directoryName, registered.directoryName)) {
        // The registered record takes over the chosen one's position in the launcher list, so the
        // mod is not listed twice. Enabled mods without a match are appended instead.
        chosen = registered;
        replaced = true;
        break;
      }
    }
    if (!replaced) lists.launcher.Add(registered);
  }
  SortModsByDependencies(lists.launcher);
  // Sorting has to be finished before this reversed copy: a sorted launcher list of X, Y, Z
  // follows the beta mods as Z, Y, X. Records without a directory name are left out.
  for (int i = lists.launcher.Size() - 1; i >= 0; --i) {
    if (!lists.launcher[i].directoryName.IsEmpty()) lists.active.Add(lists.launcher[i]);
  }
  // The beta records were copied in again without their forced flag, so a match here also gives it
  // back to them.
  for (int p = 0; p < previous.Size(); ++p) {
    const ModRecord& earlier = previous[p];
    bool found = false;
    for (int i = 0; i < lists.active.Size() && !found; ++i) {
      ModRecord& record = lists.active[i];
      // The empty test keeps two records without a folder from counting as the same mod.
      const bool samePath = !record.folder.IsEmpty() && EqualNoCase(record.folder, earlier.folder);
      // Both origins must be of the kind named by directory; otherwise a game folder mod could
      // match an unrelated record with the same name.
      const bool sameDirectory = NamedByDirectory(record.origin) &&
                                 NamedByDirectory(earlier.origin) &&
                                 EqualNoCase(record.directoryName, earlier.directoryName);
      if (samePath || sameDirectory) {
        record.forced = true;
        found = true;
      }
    }
    // An earlier mod that the launcher did not choose is still kept, at the end of the list and
    // with the flags it already had.
    if (!found) lists.active.Add(earlier);
  }
}
