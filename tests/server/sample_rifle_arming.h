#pragma once
// The game script of the process tests that need an armed soldier: the
// sample rifle into the person's hands and a full sample magazine,
// carried in its backpack, loaded into it. A mission script calls it as
// callFunction ["ArmShooterWithSampleRifle", _character, _backpack] and
// logs what it answers ("armed", or what refused).

#include <filesystem>
#include <fstream>

namespace server_process_test {

inline constexpr const char* kArmingScript = R"(
// The shot test: the sample rifle into the person's hands and a full
// sample magazine, carried in its backpack, asked for by the rifle.
string ArmShooterWithSampleRifle(Man person, EntityAI backpack)
{
	if (!person || !backpack)
		return "nobody to arm";
	Weapon rifle = backpack.CreateEntityInCargo("SampleRifle");
	if (!rifle)
		return "no rifle made";
	if (!TryTakeEntityToHands(person, rifle))
		return "the hands refuse the rifle";
	Magazine magazine = backpack.CreateEntityInCargo("Mag_Sample30");
	if (!magazine)
		return "no magazine made";
	if (!TryReloadWeapon(person, rifle, magazine))
		return "the rifle refuses the magazine";
	return "armed";
}
)";

// Adds the arming function to the game scripts of a copied sample.
inline void AddArmingScript(const std::filesystem::path& sampleCopy) {
  std::ofstream(sampleCopy / "scripts" / "Game" / "sample_game.c", std::ios::app) << kArmingScript;
}

}  // namespace server_process_test
