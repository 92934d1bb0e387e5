class CfgPatches
{
	class Core
	{
		units[] = {};
		requiredAddons[] = {};
	};
};
class CfgSample
{
	greeting = "Hello from the sample bank";
	count = 3;
};
