// expect: 0
// typename "Spawn" and "ToString", string "ToType": instances from type
// values, type names and lookups by name.
class Spawned
{
	int m_Made;
	void Spawned()
	{
		m_Made = 5;
	}
};

int Program()
{
	string name = "Spawned";
	typename type = name.ToType();
	if (type.ToString() != "Spawned")
		return 1;
	Spawned made = type.Spawn();
	if (made == NULL || made.m_Made != 5)
		return 2;
	delete made;
	typename none;
	Class nothing = none.Spawn();
	if (nothing != NULL || none.ToString() != "")
		return 3;
	string spelled = "spawned";
	typename again = name.ToType();
	if (again != type || spelled.ToType() != none)
		return 4;
	string unknown = "NoSuchType";
	typename unknownType = unknown.ToType();
	if (unknownType != none)
		return 5;
	return 0;
}
