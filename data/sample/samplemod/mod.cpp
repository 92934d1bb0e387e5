class CfgMods
{
	class samplemod
	{
		name = "Sample mod";
	};
};
