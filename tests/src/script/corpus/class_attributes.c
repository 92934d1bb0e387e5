// Attribute lists before a class, a member and a method.
[Describe("a marker"), Order(2)]
class Marked
{
	[NonSerialized()]
	int m_Cache;

	[Command("go")]
	void Go() {}
};
