// The player as the game library's rules see it; the game may mod it.

class Player
{
	int Health()
	{
		return 100;
	}
};

// A connected player as the network knows it.
class PlayerIdentity
{
	proto native string GetName();
};
