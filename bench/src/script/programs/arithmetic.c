// 10,000,000 passes of integer and float arithmetic; the int stays below
// 2^31 and the float on multiples of 0.25 below 1,000, exact in 32 bits.
int g_Int;
float g_Float;

void main()
{
	int acc = 0;
	float f = 0;
	for (int i = 0; i < 10000000; i++)
	{
		acc = (acc + i * 3) % 1000003;
		f = f + 0.25;
		if (f >= 1000)
			f = f - 999.5;
	}
	g_Int = acc;
	g_Float = f;
}
