/*
 * Fills a mod's entry with the keys its description gives, asking a process-wide installed source
 * for the configuration classes. LoadModInfo takes the merged configuration first and then goes on
 * to the mod's own file through ReadModDescription, so a key that both of them read ends with the
 * file's value. The source sits behind one atomic pointer; while that is null, the base object
 * answers each lookup with null and no key is read.
 */
#include "banks/mod_description.h"

#include <atomic>
#include <string>

#include "banks/mod_registry.h"
#include "banks/streams/file_helpers.h"

namespace {

std::atomic<ModDescriptionSource*> installedSource{nullptr};

}  // namespace

std::unique_ptr<ModDescriptionClass> ModDescriptionSource::FindInMergedConfig(const char*) {
  return nullptr;
}

std::unique_ptr<ModDescriptionClass> ModDescriptionSource::FindInFile(const char*, const char*) {
  return nullptr;
}

ModDescriptionSource& TheModDescriptionSource() {
  static ModDescriptionSource none;
  ModDescriptionSource* const installed = installedSource.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : none;
}

ModDescriptionSource* InstallModDescriptionSource(ModDescriptionSource* source) {
  // Only the pointer changes hands, so a source must outlive its installation and any reference
  // that TheModDescriptionSource has already returned.
  return installedSource.exchange(source, std::memory_order_acq_rel);
}

void LoadModInfo(ModEntry& entry) {
  const std::unique_ptr<ModDescriptionClass> mod =
      TheModDescriptionSource().FindInMergedConfig(entry.directoryName.CStr());
  if (!mod) return;
  // The name key gates the whole group: picture and action are then read even when missing, which
  // empties them, while the others keep their values.
  if (mod->Has("name")) {
    entry.name = mod->ReadText("name");
    entry.picture = mod->ReadText("picture");
    entry.action = mod->ReadText("action");
    if (mod->Has("hidePicture")) entry.hidePicture = mod->ReadBool("hidePicture");
    if (mod->Has("hideName")) entry.hideName = mod->ReadBool("hideName");
    if (mod->Has("actionName")) entry.actionName = mod->ReadText("actionName");
    if (mod->Has("hash")) entry.hash = mod->ReadText("hash");
  }
  if (mod->Has("default")) {
    const bool isDefault = mod->ReadBool("default");
    entry.defaultValue = isDefault ? 1 : 0;
    // A default of false leaves enabled and cannotBeDisabled as they were.
    if (isDefault) {
      entry.enabled = true;
      entry.cannotBeDisabled = true;
    }
  }
  if (!entry.folder.IsEmpty()) {
    ReadModDescription((std::string(entry.folder.CStr()) + "\\mod.cpp").c_str(), entry);
  }
}

bool ReadModDescription(const char* path, ModEntry& entry) {
  if (path == nullptr || path[0] == 0 || !FileExistsOnDisk(path)) return false;
  // Set before parsing, so it stays true for a file that exists but yields no class.
  entry.hasDescriptionFile = true;
  const std::unique_ptr<ModDescriptionClass> mod =
      TheModDescriptionSource().FindInFile(path, entry.directoryName.CStr());
  if (!mod) return false;
  const auto text = [&mod](const char* key, RString& field) {
    if (mod->Has(key)) field = mod->ReadText(key);
  };
  const auto flag = [&mod](const char* key, bool& field) {
    if (mod->Has(key)) field = mod->ReadBool(key);
  };
  text("name", entry.name);
  text("picture", entry.picture);
  text("action", entry.action);
  text("actionName", entry.actionName);
  flag("hidePicture", entry.hidePicture);
  flag("hideName", entry.hideName);
  text("hash", entry.hash);
  flag("hide", entry.hide);
  return true;
}
