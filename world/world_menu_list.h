#pragma once
// The main menu's list of characters played before, which the World loads
// when it is made. The list is the missions layer's; it installs the loader.

// Null: nothing is loaded.
void InstallWorldMenuListLoader(void (*load)());
// Runs the installed loader.
void LoadWorldMenuList();
