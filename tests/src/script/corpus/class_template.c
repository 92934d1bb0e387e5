// A template class with type parameters, and types that use templates,
// closing two argument lists with one ">>".
class Pair<Class TKey, Class TValue>
{
	TKey m_Key;
	TValue m_Value;

	void Pair(TKey key, TValue value)
	{
		m_Key = key;
		m_Value = value;
	}
};

Pair<int, string> g_Pair;
map<string, array<int>> g_Lists;
array<int> g_Numbers[];
