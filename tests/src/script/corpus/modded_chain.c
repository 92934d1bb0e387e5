// Two modded classes of one class: each derives from the one before it,
// which takes a generated name, and the constructors and destructors of each
// renamed class follow it.
class Door
{
	void Door() {}
	void ~Door() {}
	void Open() {}
};

modded class Door
{
	void Door() {}
	void ~Door() {}
	override void Open() {}
};

modded class Door
{
	override void Open() {}
};
