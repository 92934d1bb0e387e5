#pragma once
// Installs the ammunition layer: the type bank makes "CfgAmmo" classes as
// ammunition types, and hits read their values from them.

void InstallAmmunition();
