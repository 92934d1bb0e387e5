// A storage crate: what the game keeps its loot in.

class Crate
{
	int m_Items;

	int Capacity()
	{
		return 10;
	}

	int Describe()
	{
		return Capacity() * 100 + m_Items;
	}
};
