// map<int,int>: 100,000 inserts, 200,000 lookups (half missing), then one
// pass over every pair.
int g_Int;
float g_Float;

void main()
{
	autoptr map<int, int> squares = new map<int, int>();
	for (int i = 0; i < 100000; i++)
		squares.Insert(i * 3, i % 1000);
	int hits = 0;
	int sum = 0;
	for (int k = 0; k < 200000; k++)
	{
		int key = k * 3 / 2;
		if (squares.Contains(key))
		{
			hits++;
			sum += squares.Get(key);
		}
	}
	int walked = 0;
	foreach (int stored, int value : squares)
		walked += value + stored % 7;
	g_Int = hits * 1000 + sum % 1000 + walked;
}
