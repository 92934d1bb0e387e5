#pragma once
// The product file tells the engine which product it runs: the folder names
// of user profiles, the extensions of saves, profiles and wizard missions,
// and the mods that are always loaded. It is "product.cpp" (configuration
// text) or "product.bin" (binarized) in the product's data folder; without
// one the built-in defaults stay.

#include <string>

class ParamFile;

struct ProductValues {
  std::string profilePathDefault = "Krv Core Engine";
  std::string profilePathCommon = "Krv Core Engine Other Profiles";
  std::string extensionSave = "fps";
  std::string extensionProfile = "cfg";
  std::string extensionWizardMission = "par";
};

// The process's product values.
ProductValues& TheProductValues();

// Parses folder/product.cpp as text when it exists, else folder/product.bin
// as binarized configuration, and answers true; false when neither exists.
// True whatever the parse gave.
bool ReadProductFile(const std::string& folder, ParamFile& tree);

// Tries "expansion/dta", then "dta" (relative to the current folder), then
// the same two below the executable's folder, which then becomes the
// current folder. A product file with members sets the five values (a
// missing key is reported and gives an empty value) and, when it has
// "defaultMods", the launch settings' mod search list. Otherwise the
// defaults stay and a report line says so.
void LoadProductConfig(const std::string& executableFolder);
void LoadProductConfig();

// The folder of the running executable (from /proc/self/exe), without a
// trailing '/'; empty when it cannot be read.
std::string GetExecutableFolder();

std::string GetProfilePathDefault();
std::string GetProfilePathCommon();
std::string GetExtensionSave();
std::string GetExtensionProfile();
std::string GetExtensionWizardMission();
