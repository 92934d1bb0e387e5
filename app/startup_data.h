#pragma once
// The start-up steps over mods, configuration and addons, in the order the
// initialisation runs them. Each takes what it needs of the command line,
// the product file and the settings file, so that the initialisation hands
// its options over and nothing here reads them itself.

#include <string>

#include "app/addons/addon_banks.h"
#include "app/loaded_banks_hash.h"
#include "app/mods/mod_list.h"

// Builds the program's mod list, installs it for the bank layer and mounts
// the core data banks of dataFolder ("dta") of every mod and the game.
void StartupBuildModList(const ModListInputs& inputs, const std::string& dataFolder);
// The string tables of the base game and of each mod.
void StartupLoadModStringtables();
// The core configuration from the first mod that has one, else the game's.
bool StartupLoadCoreConfig();
// The difficulty settings of the core configuration.
void StartupLoadDifficulties();
// The addon banks, their configuration, the default world, identity and
// profile; the report log gets the mods and the addons in their order.
std::string StartupLoadAddonsAndWorld(const AddonWorldInputs& inputs);
// Every mod's description, in list order; the server reads them once more,
// from the last mod to the first, once its world is up.
void StartupReadModInformation();
void StartupReadModInformationReversed();

// The ';'-separated display names of the mods in list order, kept for the
// crash information and the server's description.
void StartupNameMods();
const std::string& ModNamesText();

// What the steps above set.
AddonWorldState& TheAddonWorldState();

// The inputs above as the command line, the product file and the settings
// file gave them to this process.
ModListInputs ModListInputsFromLaunch();
AddonWorldInputs AddonWorldInputsFromLaunch(bool openAddonBanks);
// The current profile's name: the player the command line gave, else the
// default player ("Server"). A name the profile itself holds does not count,
// so that reading the profile never moves it.
std::string CurrentProfileName();
// The profile file of a profile name: its user folder, the default player's
// name encoded, "." + the profile extension + ".062"; empty for an empty name
// or without a profiles folder.
std::string GetProfileFilePath(const std::string& profileName);
// The current profile's file.
std::string UserProfilePath();
// Unless the command line named the player, takes a non-empty "playerName"
// from the user profile.
void LoadPlayerNameFromProfile();
// The "instance" option, which the game options hand to the drawing engine
// with the user profile.
std::string GetInstanceOption();
