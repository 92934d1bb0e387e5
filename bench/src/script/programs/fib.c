// Recursive Fibonacci of 30.
int g_Int;
float g_Float;

int Fib(int n)
{
	if (n < 2)
		return n;
	return Fib(n - 1) + Fib(n - 2);
}

void main()
{
	g_Int = Fib(30);
}
