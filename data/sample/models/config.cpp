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
