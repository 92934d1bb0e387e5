// expect: 4711
// if/else chains, loops with break and continue, switch and foreach.
int Grade(int n)
{
	switch (n)
	{
		case 0:
			return 1;
		case 1:
		case 2:
			return 2;
		case 3:
			n = 7;
			break;
		default:
			return 9;
	}
	return n;
}

int main()
{
	int total = 0;
	// Adds 0 + 1 + 3 + 4 + 5 = 13: 2 is skipped and the loop ends at 6.
	for (int i = 0; i < 10; i++)
	{
		if (i == 2)
			continue;
		if (i == 6)
			break;
		total += i;
	}
	int j = 0;
	while (true)
	{
		j++;
		if (j >= 4)
			break;
	}
	int values[3] = {100, 200, 300};
	int sum = 0;
	// 100 * 1 + 200 * 2 + 300 * 3 = 1400.
	foreach (int index, int value : values)
	{
		sum += value * (index + 1);
	}
	vector v = "1 2 3";
	float components = 0;
	foreach (float component : v)
	{
		components += component;
	}
	// Case 1 falls through to 2, and case 3 leaves by break with n = 7, so this is 1 + 20 + 700 +
	// 9000 = 9721.
	int picked = Grade(0) + Grade(2) * 10 + Grade(3) * 100 + Grade(8) * 1000;
	if (total != 13)
		return 1;
	else if (j != 4)
		return 2;
	else if (sum != 1400)
		return 3;
	if (components != 6)
		return 4;
	return picked - 9000 + 4711 - 721;
}
