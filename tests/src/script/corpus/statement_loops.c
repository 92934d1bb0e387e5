// while, for and foreach with one and with two loop variables.
void Loop(array<int> items, map<string, int> table)
{
	int total = 0;
	while (total < 10)
	{
		total++;
	}
	for (int i = 0; i < 3; i++)
		total += i;
	for (;;)
	{
		break;
	}
	foreach (int item : items)
	{
		total += item;
	}
	foreach (string key, int value : table)
		total -= value;
}
