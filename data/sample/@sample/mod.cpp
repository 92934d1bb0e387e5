// Declares a single mod under CfgMods and gives its name.
class CfgMods
{
	class @sample
	{
		name = "Sample mod";
	};
};
