// A change to the player made without touching its file: every new Player
// is one of these.

modded class Player
{
	override int Health()
	{
		return super.Health() + 50;
	}
};
