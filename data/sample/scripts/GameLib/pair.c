// A key and its value, for any two types.

class Pair<Class TKey, Class TValue>
{
	TKey m_Key;
	TValue m_Value;

	void Pair(TKey key, TValue value)
	{
		m_Key = key;
		m_Value = value;
	}

	TKey Key()
	{
		return m_Key;
	}
};

int PairedKey()
{
	Pair<int, string> pair = new Pair<int, string>(7, "seven");
	int key = pair.Key();
	delete pair;
	return key;
}
