/*
 * Translates between the launcher's class in the settings file and a LauncherList. Entry order is
 * carried by the order of the member classes, since reading goes by index and ignores their names.
 */
#include "app/mods/launcher_list.h"

#include "app/settings_file.h"
#include "config/param_array.h"
#include "config/param_file.h"

namespace {

constexpr const char* kClassName = "ModLauncherList";

}  // namespace

bool ReadLauncherList(const std::string& settingsFile, LauncherList& list) {
  if (settingsFile.empty()) return false;
  ParamFile settings;
  // Only a missing file ends the read here; after any other parse error the class is still looked
  // for in what was parsed.
  if (ParseCfgFile(settings, settingsFile) == LSNoFile) return false;
  const ParamEntryPtr launcher = settings.FindEntry(kClassName);
  if (!launcher || !launcher->IsClass()) return false;

  // Results are appended here and below, so the caller should pass an empty list.
  if (const ParamEntryPtr disabled = launcher->FindEntry("disabled");
      disabled && disabled->IsArray()) {
    for (int i = 0; i < disabled->GetSize(); ++i)
      list.disabled.emplace_back(disabled->GetItem(i).GetValue().CStr());
  }
  for (int i = 0; i < launcher->GetEntryCount(); ++i) {
    const ParamEntryPtr member = launcher->GetEntryByIndex(i);
    // Skips the "disabled" array, which is a member of the same class.
    if (!member->IsClass()) continue;
    LauncherEntry entry;
    entry.name = member->GetEntry("name")->GetValueString().CStr();
    entry.dir = member->GetEntry("dir")->GetValueString().CStr();
    entry.origin = member->GetEntry("origin")->GetValueString().CStr();
    if (const ParamEntryPtr fullPath = member->FindEntry("fullPath"))
      entry.fullPath = fullPath->GetValueString().CStr();
    list.entries.push_back(std::move(entry));
  }
  return true;
}

bool SaveLauncherList(const std::string& settingsFile, const LauncherList& list) {
  const LSError saved = UpdateCfgFile(settingsFile, [&list](ParamFile& settings) {
    // Rebuilding from nothing keeps old entries from surviving: saving two mods over five would
    // otherwise leave Mod3 to Mod5 behind.
    settings.DeleteMember(kClassName);
    ParamClass* const launcher = settings.AddClass(kClassName);
    if (!list.disabled.empty()) {
      const ParamEntryPtr disabled = launcher->AddArray("disabled");
      for (const std::string& dir : list.disabled) disabled->AddValue(dir.c_str());
    }
    for (size_t i = 0; i < list.entries.size(); ++i) {
      const LauncherEntry& entry = list.entries[i];
      ParamClass* const mod = launcher->AddClass(("Mod" + std::to_string(i + 1)).c_str());
      mod->Add("name", entry.name.c_str());
      mod->Add("dir", entry.dir.c_str());
      mod->Add("origin", entry.origin.c_str());
      // Written only when set, so that reading it back again tells an absent path from an empty
      // one.
      if (entry.fullPath) mod->Add("fullPath", entry.fullPath->c_str());
    }
  });
  return saved == LSOK;
}
