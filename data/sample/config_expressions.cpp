// Values that the configuration parser computes with the expression language
// while it reads the file.
__EXEC(_base = 40; _scale = 2.5)
class Settings
{
	maxPlayers = __EVAL(_base + 20);
	tickRate = __EVAL(_scale * 3);
	label = __EVAL("Outpost " + str _base);
	spawnRadius = @"_base * 3";
};
