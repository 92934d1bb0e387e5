// An addon the outpost builds on; its folder sorts after the outpost's, yet
// it is merged first.
class CfgPatches
{
	class Terrain
	{
		units[] = {};
		requiredAddons[] = {};
	};
};
class CfgWorlds
{
	class DefaultWorld;
	class SampleIsland : DefaultWorld
	{
		terrain = "meadows";
		worldName = "sampleisland\sampleisland.wrp";
		latitude = -47.5;
		longitude = 12.25;
		elevationOffset = 5;
		// The date comes from the core configuration.
		startTime = "14:30";
		areaMap = "sampleisland\sampleisland_areas";
		class Grid
		{
			offsetX = 0;
			offsetY = 800;
			// Listed out of order: the levels are sorted by zoomMax.
			class Zoom2
			{
				zoomMax = 0.5;
				format = "XY";
				formatX = "00";
				formatY = "00";
				stepX = 100;
				stepY = -100;
			};
			class Zoom1
			{
				zoomMax = 0.1;
				format = "XY";
				formatX = "000";
				formatY = "000";
				stepX = 10;
				stepY = -10;
			};
			class Zoom3
			{
				zoomMax = 1e30;
				format = "XY";
				formatX = "0";
				formatY = "0";
				stepX = 1000;
				stepY = -1000;
			};
		};
		class Navmesh
		{
			navmeshName = "sampleisland\navmesh\sampleisland";
			filterIsolatedIslandsOnLoad = 1;
			visualiseOffset = 0.5;
		};
		// The main airstrip: approached from the north along the island's spine,
		// landing southwards towards the harbour.
		ilsPosition[] = {400, 150};
		ilsDirection[] = {0, 0.08, 1};
		ilsTaxiIn[] = {420, 700, 420, 300, 410, 160};
		ilsTaxiOff[] = {400, 720, 420, 700};
		drawTaxiway = 1;
		// The named places of the map, most important first.
		class Names
		{
			class Harbour
			{
				name = "Harbour";
				position[] = {400, 150};
				type = "NameVillage";
				radiusA = 60;
				radiusB = 40;
				angle = 30;
			};
			class Ridge
			{
				name = "Ridge";
				position[] = {420, 500};
			};
			class WestStrip
			{
				name = "West Strip";
				position[] = {150, 600};
				speech[] = {"west", "strip"};
			};
		};
		class SecondaryAirports
		{
			class WestStrip
			{
				ilsPosition[] = {150, 600};
				ilsDirection[] = {-1, 0.08, 0};
				ilsTaxiIn[] = {-150, 620, 100, 620};
				ilsTaxiOff[] = {-160, 600};
				drawTaxiway = 0;
			};
		};
	};
};
// The sample's generator is a target the AI marks; its type is preloaded
// without its model.
class CfgMarkedTargets
{
	class Generator
	{
		type = "OutpostGenerator";
		importance = 2;
		battleRadius = 50;
		farRadius = 300;
		transportSoldiers = 0;
	};
};
class PreloadVehicles
{
	class OutpostGenerator
	{
		loadStyle = 0;
	};
};
// The world's AI spawner reads the island's infected zones, the hens'
// zones above the harbour, where two or three hens live in each zone near
// a player, the deer's territory in the meadow west of the ridge, where
// the mission's event "AnimalDeer" keeps one herd, and the wolves' in the
// south, where the event "AnimalWolf" keeps one pack.
class SampleIslandSpawner
{
	class AISpawnerParams
	{
		territoriesFiles[] = {"terrain\zombie_territories.xml", "terrain\ambient_territories.xml",
			"terrain\deer_territories.xml", "terrain\wolf_territories.xml"};
		class HerdDeer
		{
			usableTerritories[] = {"deer_territories"};
			groupBehaviourTemplateName = "SampleDeerHerd";
		};
		class HerdWolf
		{
			usableTerritories[] = {"wolf_territories"};
			groupBehaviourTemplateName = "SampleWolfPack";
		};
		class AmbientHens
		{
			globalCountMax = 6;
			zoneCountMin = 2;
			zoneCountMax = 3;
			playerSpawnRadiusNear = 15;
			playerSpawnRadiusFar = 60;
			zoneTouchDisableEditPeriod = 30;
			usableTerritories[] = {"ambient_territories"};
			groupBehaviourTemplateName = "SampleHens";
			agentTypeSpawnChance[] = {1};
			class AgentTypeHen
			{
				agentConfigName[] = {"Hen_Sample"};
				agentSpawnChance[] = {1};
			};
		};
	};
};
// The multiplayer missions installed with the terrain.
class CfgMissions
{
	class MPMissions
	{
		class DemoConfigured
		{
			directory = "mpmissions\demo.SampleIsland";
		};
	};
};
