// Registers an addon with no dependencies and supplies map marker icons, colours and brushes as
// data classes that are looked up by class name.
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
class CfgMarkers
{
	class Flag
	{
		name = "Flag";
		icon = "\core\data\marker_flag";
		size = 32;
		color[] = {0.2, 0.6, 0.2, 1};
	};
	class Dot
	{
		name = "Dot";
		icon = "\core\data\marker_dot";
		size = 16;
		shadow = 0;
		color[] = {0, 0, 0, 1};
	};
};
class CfgMarkerColors
{
	class Default
	{
		name = "Default";
		color[] = {0, 0, 0, 1};
	};
	class ColorRed
	{
		name = "Red";
		color[] = {0.9, 0, 0, 1};
	};
	class ColorBlue
	{
		name = "Blue";
		color[] = {0, 0, 0.9, 1};
	};
};
class CfgMarkerBrushes
{
	class Solid
	{
		name = "Solid";
		texture = "";
		drawBorder = 0;
	};
	class Border
	{
		name = "Border";
		// Procedural texture whose alpha is 0, so the fill is transparent and drawBorder = 1
		// supplies the visible outline.
		texture = "#(argb,8,8,3)color(0,0,0,0)";
		drawBorder = 1;
	};
};
