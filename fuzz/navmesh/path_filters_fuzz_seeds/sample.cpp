// Gives the filter loader three well-formed classes: each has include and exclude flags and an
// empty exclusive list, and one adds costs, zero among them.
class PathGraphFilters
{
	class Infected
	{
		class Flags
		{
			include[] = {"walk", "door", "inside"};
			exclude[] = {"disabled", "swim", "swimsea", "climb", "crawl"};
			exclusive[] = {};
		};
	};
	class Animal
	{
		class Flags
		{
			include[] = {"walk", "swim"};
			exclude[] = {"disabled", "door", "inside", "ladder"};
			exclusive[] = {};
		};
		class Costs
		{
			water = 3.0;
			building = 0;
		};
	};
	class Spawn
	{
		class Flags
		{
			include[] = {"walk"};
			exclude[] = {"disabled", "inside"};
			exclusive[] = {};
		};
	};
};
