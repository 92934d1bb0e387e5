#pragma once
// Mod descriptions read from configuration: the class of a mod under
// "CfgMods" in the merged configuration or in a parsed "mod.cpp". Start-up
// installs this source for the bank layer's mod list.

class ModDescriptionSource;

ModDescriptionSource& ConfigModDescriptions();
