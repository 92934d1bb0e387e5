// 1,000,000 ints filled into an array, summed, then ten values searched for.
int g_Int;
float g_Float;

void main()
{
	autoptr array<int> values = new array<int>();
	for (int i = 0; i < 1000000; i++)
		values.Insert((i * 7) % 1000);
	int sum = 0;
	foreach (int v : values)
		sum += v;
	int found = 0;
	for (int n = 0; n < 10; n++)
		found += values.Find(990 + n);
	g_Int = sum + found;
}
