// The player as the game library's rules see it.

class Player
{
	int Health()
	{
		return 100;
	}
};
