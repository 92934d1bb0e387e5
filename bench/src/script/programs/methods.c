// 10,000,000 method calls: half virtual through a base-typed reference,
// half through super, which names the base's method itself.
int g_Int;
float g_Float;

class Counter
{
	int Step(int x)
	{
		return x + 1;
	}
};

class Faster : Counter
{
	override int Step(int x)
	{
		return x + 2;
	}
	int RunPlain(int n)
	{
		int sum = 0;
		for (int i = 0; i < n; i++)
			sum = super.Step(sum);
		return sum;
	}
};

void main()
{
	Counter c = new Faster();
	Faster f = new Faster();
	int sum = 0;
	for (int i = 0; i < 5000000; i++)
		sum = c.Step(sum);
	g_Int = sum + f.RunPlain(5000000);
	delete c;
	delete f;
}
