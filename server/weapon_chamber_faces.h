#pragma once
// What the cartridge commands reach of weapons: each muzzle's class name,
// chamber and chamber size.

// Installs the weapons' answer for the cartridge commands.
void InstallWeaponChamberScriptFaces();
