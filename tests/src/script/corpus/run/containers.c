// expect: 1
// Every container method, foreach over each container kind, indexing and
// list literals.
int Sum(array<int> values)
{
	int total = 0;
	foreach (int v : values)
		total += v;
	return total;
}

int main()
{
	autoptr array<int> a = {3, 1, 2};
	if (a.Count() != 3 || Sum(a) != 6)
		return 0;
	// Remove fills the gap with the last element and answers the new count: {3, 1, 2} becomes {2,
	// 1}.
	if (a.Remove(0) != 2 || a[0] != 2 || a[1] != 1)
		return 0;
	a.Set(0, 9);
	if (a.Insert(4) != 2 || a.InsertAt(5, 0) != 3 || a[0] != 5)
		return 0;
	if (a.Find(4) != 3 || a.Find(7) != -1)
		return 0;
	// RemoveOrdered shifts the rest down instead: {5, 9, 1, 4} becomes {9, 1, 4}.
	if (a.RemoveOrdered(0) != 3 || a.Get(0) != 9)
		return 0;
	int fixed[4] = {1, 2, 3, 4};
	autoptr array<int> b = new array<int>();
	if (b.Init(fixed) != 4 || b[3] != 4)
		return 0;
	// Two vectors of three components: the record counts six components,
	// the storage holds two vectors, and only those two are taken.
	vector pair[2];
	pair[0] = "1 2 3";
	pair[1] = "4 5 6";
	autoptr array<vector> corners = new array<vector>();
	if (corners.Init(pair) != 2 || corners.Count() != 2 || corners[1] != "4 5 6")
		return 0;
	// a takes the four values of b, and b is left with {9, 1, 4}.
	if (a.Swap(b) != 4 || b.Count() != 3)
		return 0;
	if (b.Copy(a) != 4 || b[2] != 3)
		return 0;
	a.Clear();
	if (a.Count() != 0)
		return 0;

	autoptr set<int> s = new set<int>();
	// The set keeps its elements sorted and unique: after 2, 1 and 2 again it holds {1, 2}, so
	// Find(2) gives index 1.
	if (s.Insert(2) != 0 || s.Insert(1) != 1 || s.Insert(2) != 1)
		return 0;
	if (s.Find(2) != 1 || s[0] != 1)
		return 0;
	s.Remove(0);
	if (s.Count() != 1 || s.Get(0) != 2)
		return 0;

	autoptr map<string, int> m = new map<string, int>();
	if (!m.Insert("one", 1) || m.Insert("one", 5) || m.Get("one") != 1)
		return 0;
	m.Set("one", 11);
	m["two"] = 2;
	m.Set("three", 3);
	if (!m.Contains("two") || m.Contains("four") || m["one"] != 11)
		return 0;
	m.Remove("two");
	// Positions follow the map's entry order, in which "one" comes before "three" here, so "three"
	// is the pair left.
	m.RemoveElement(0);
	if (m.Count() != 1 || m.GetKey(0) != "three" || m.GetElement(0) != 3)
		return 0;
	autoptr map<string, int> copy = new map<string, int>();
	if (copy.Copy(m) != 1)
		return 0;
	int walked = 0;
	// The one pair left adds its value 3 and its key length 5, which makes 8.
	for (int it = m.Begin(); it != m.End(); it = m.Next(it))
		walked += m.GetIteratorElement(it) + m.GetIteratorKey(it).Length();
	string keys;
	foreach (string k, int v : copy)
		keys += k + v;
	if (walked != 8 || keys != "three3")
		return 0;
	return 1;
}
