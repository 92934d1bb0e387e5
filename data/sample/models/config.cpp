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

// The attachment slots of the sample: each class declares one slot by its
// "Name"; the order gives the ids.
class CfgSlots
{
	class Slot_Headgear
	{
		name = "Headgear";
		priority = 20;
		selection = "headgear";
	};
	class Slot_Body
	{
		name = "Body";
		priority = 40;
		selection = "body";
	};
	class Slot_Back
	{
		name = "Back";
		priority = 30;
		selection = "back";
	};
	class Slot_Hips
	{
		name = "Hips";
		priority = 50;
		selection = "hips";
	};
	class Slot_Hands
	{
		name = "Hands";
		priority = 10;
	};
	class Slot_Feet
	{
		name = "Feet";
		priority = 60;
		selection = "feet";
	};
	class Slot_Magazine
	{
		name = "Magazine";
	};
};

// How the slots show in an inventory: a member per slot name.
class CfgInventorySlots
{
	class Headgear
	{
		displayName = "Head";
		icon = "sample\slots\headgear";
		priority = 20;
	};
	class Body
	{
		displayName = "Body";
		icon = "sample\slots\body";
		priority = 40;
	};
	class Back
	{
		displayName = "Back";
		icon = "sample\slots\back";
		priority = 30;
	};
	class Hips
	{
		displayName = "Hips";
		icon = "sample\slots\hips";
		priority = 50;
	};
	class Hands
	{
		displayName = "Hands";
		icon = "sample\slots\hands";
		priority = 10;
	};
	class Feet
	{
		displayName = "Feet";
		icon = "sample\slots\feet";
		priority = 60;
	};
	class Magazine
	{
		displayName = "Magazine";
		icon = "sample\slots\magazine";
		priority = 70;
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
	// A backpack of four by three cells, worn in the back slot.
	class Backpack_Sample : InventoryBase
	{
		scope = 2;
		displayName = "Sample backpack";
		inventorySlot = "Back";
		itemSize[] = {3, 4};
		itemsCargoSize[] = {4, 3};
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
		// What the survivor wears: a backpack and shoes.
		attachments[] = {"Back", "Feet"};
	};
	class SurvivorM_Sample: SurvivorBase
	{
		scope = 2;
	};
};
