// The sample's product file: profile folders, file extensions and the mods
// that are always loaded.
profilePathDefault = "Vorn";
profilePathCommon = "Vorn Other Profiles";
extensionSave = "fps";
extensionProfile = "profile";
extensionWizardMission = "par";
defaultMods = "samplemod";
