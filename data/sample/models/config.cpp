// The addon of the sample structures: the models built from the
// descriptions beside this file.
class CfgPatches
{
	class Structures
	{
		units[] = {};
		requiredAddons[] = {};
	};
};

// Where loot may lie in the sample buildings: the points of the small
// house's floor and the proxies on its shelf.
class cfgLootSpawns
{
	class Land_house_small
	{
		lootMax = 4;
		class Spawns
		{
			class Floor
			{
				lootMax = 2;
				locations[] = {{"loot_floor", 2}};
				lootCategory[] = {"tools"};
			};
			class Shelf
			{
				locations[] = {{"loot_shelf", 1}};
				lootCategory[] = {"food", "tools"};
			};
		};
	};
};

// The small house the sample world places (its world file names this
// class for the model), whose loot places the economy reads out of the
// model's memory level.
class CfgVehicles
{
	class Land_house_small
	{
		scope = 1;
		simulation = "house";
		model = "structures\house_small";
		coefInside = 2;
		coefInsideHeur = 0.25;
		windSockExist = 0;
	};
	// The other structures of the world file that are houses to the
	// landscape: the bridge deck, the pond's bank and the wall. They carry
	// no loot.
	class Land_bridge_deck
	{
		scope = 1;
		simulation = "house";
		model = "structures\bridge_deck";
		coefInside = 1;
		coefInsideHeur = 0.25;
		windSockExist = 0;
	};
	class Land_pond
	{
		scope = 1;
		simulation = "house";
		model = "structures\pond";
		coefInside = 1;
		coefInsideHeur = 0.25;
		windSockExist = 0;
	};
	class Land_wall
	{
		scope = 1;
		simulation = "house";
		model = "structures\wall";
		coefInside = 1;
		coefInsideHeur = 0.25;
		windSockExist = 0;
	};

	// The items of the loot places: the base every item class comes from
	// (the economy counts the classes below it), a tool and a food.
	class InventoryBase
	{
		scope = 0;
		simulation = "inventoryitem";
		model = "";
		autoQuickbar = 0;
		// Stored in the economy's dynamic files.
		storageCategory = 1;
	};
	class Hammer : InventoryBase
	{
		scope = 2;
		model = "structures\hammer";
		displayName = "Claw hammer";
		lootCategory = "tools";
	};
	class CannedBeans : InventoryBase
	{
		scope = 2;
		model = "structures\food_can";
		lootCategory = "food";
		stackedMax = 1;
	};
	// The player character of the sample: a scripted survivor, the kind of
	// class a stored character is loaded as.
	class SurvivorBase
	{
		scope = 0;
		simulation = "scripted";
		model = "";
		vehicleClass = "Men";
		icon = "";
		// Destroyed as a man, so hits and explosions damage the survivor.
		destrType = 5;
	};
	class SurvivorM_Sample: SurvivorBase
	{
		scope = 2;
	};
};
