#include "app/product_file.h"

#include <filesystem>
#include <system_error>

#include "app/startup_options.h"
#include "banks/streams/file_helpers.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "platform/process.h"

namespace {

// Reads a key the product file must have; a missing one is reported by the
// lookup and reads as empty.
std::string RequiredKey(const ParamFile& tree, const char* name) {
  return tree.GetEntry(name)->GetValueString().CStr();
}

}  // namespace

ProductValues& TheProductValues() {
  static ProductValues values;
  return values;
}

bool ReadProductFile(const std::string& folder, ParamFile& tree) {
  const std::string text = folder + "/product.cpp";
  if (FileExistsOnDisk(text.c_str())) {
    tree.Parse(text.c_str());
    return true;
  }
  const std::string binarized = folder + "/product.bin";
  if (FileExistsOnDisk(binarized.c_str())) {
    tree.LoadBin(binarized.c_str());
    return true;
  }
  return false;
}

void LoadProductConfig(const std::string& executableFolder) {
  ParamFile tree;
  bool found = ReadProductFile("expansion/dta", tree) || ReadProductFile("dta", tree);
  if (!found && !executableFolder.empty()) {
    found = ReadProductFile(executableFolder + "/expansion/dta", tree) ||
            ReadProductFile(executableFolder + "/dta", tree);
    // Later relative paths ("dta", "addons") resolve beside the executable.
    if (found) {
      std::error_code error;
      std::filesystem::current_path(executableFolder, error);
      if (error) {
        LstF("Cannot change the current folder to %s: %s", executableFolder.c_str(),
             error.message().c_str());
      }
    }
  }
  if (tree.GetEntryCount() == 0) {
    LstF("No product.bin found, using defaults for a core engine.");
    return;
  }
  ProductValues& values = TheProductValues();
  values.profilePathDefault = RequiredKey(tree, "profilePathDefault");
  values.profilePathCommon = RequiredKey(tree, "profilePathCommon");
  values.extensionSave = RequiredKey(tree, "extensionSave");
  values.extensionProfile = RequiredKey(tree, "extensionProfile");
  values.extensionWizardMission = RequiredKey(tree, "extensionWizardMission");
  const ParamEntryPtr mods = tree.FindEntry("defaultMods");
  if (mods) TheLaunchSettings().modSearchList = mods->GetValueString().CStr();
}

void LoadProductConfig() { LoadProductConfig(GetExecutableFolder()); }

std::string GetExecutableFolder() { return platform::ExecutableFolder(); }

std::string GetProfilePathDefault() { return TheProductValues().profilePathDefault; }
std::string GetProfilePathCommon() { return TheProductValues().profilePathCommon; }
std::string GetExtensionSave() { return TheProductValues().extensionSave; }
std::string GetExtensionProfile() { return TheProductValues().extensionProfile; }
std::string GetExtensionWizardMission() { return TheProductValues().extensionWizardMission; }
