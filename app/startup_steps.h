#pragma once
// Start-up steps whose work belongs to the mod, addon, signature and world
// code. The application calls them at their place in the sequence; until
// that code is wired in, a step writes one report line saying that nothing
// is behind it.

// From here on file lookups search the data banks first.
void StartupStepSearchBanksFirst();
// Takes the player name from the user profile unless the command line gave one.
void StartupStepLoadUserProfile();
// The mod list and the mod-dependent set-up.
void StartupStepBuildModList();
// Every mod's string tables.
void StartupStepLoadModStringtables();
// The core configuration from the first mod that has one, else the game's;
// false when none has one.
bool StartupStepLoadCoreConfig();
void StartupStepLoadDifficultySettings();
// The addon banks and the world configuration.
void StartupStepLoadAddonBanks(bool openAddonBanks);
// The signature report of "checkSignatures" and "checkSignaturesFull".
void StartupStepCheckDataSignatures(bool full);
// Every mod's information, in list order and, for the server, reversed.
void StartupStepReadModInformation();
void StartupStepReadModInformationReversed();
// The combined hash of the loaded banks and the list of mod names.
void StartupStepHashBanksAndModNames();
// The open banks checked against the data signature key before the world
// uses any of their content; a bank that fails ends the process.
void StartupStepVerifyBanks();
// The textures and then the configuration classes the preload lists name.
void StartupStepPreload();
