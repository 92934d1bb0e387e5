class CfgMods
{
	class samplemod
	{
		name = "Sample mod";
		// The entry functions of the sample's Game and Mission modules.
		class defs
		{
			class gameScriptModule
			{
				value = "CreateGame";
				files[] = {};
			};
			class missionScriptModule
			{
				value = "CreateMission";
				files[] = {};
			};
		};
	};
};
