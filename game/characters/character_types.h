#pragma once
// The character classes of "CfgVehicles": the simulations that make a
// character type, registered into the type bank's table.

// "soldierold" and "soldier" make a ManType, "humantemp" a HumanType,
// "zombie" and "animal" a LightAIType.
void RegisterCharacterTypes();
