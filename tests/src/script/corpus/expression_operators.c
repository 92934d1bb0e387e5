// One expression for each operator level.
void Levels(Thing t, int a, int b)
{
	a = t.m_Value[1];
	a = !b;
	a = ~b;
	a = -b;
	a = a * b / 2 % 3;
	a = a + b - 1;
	a = a << 1 >> 2;
	a = a > b;
	a = a >= b;
	a = a < b;
	a = a <= b;
	a = a == b;
	a = a != b;
	a = a & b;
	a = a ^ b;
	a = a | b;
	a = a && b;
	a = a || b;
	a += 1;
	a -= 1;
	a *= 2;
	a /= 2;
	a |= 1;
	a &= 1;
	a ^= 1;
	a <<= 1;
	a >>= 1;
	// The increment stands before its operand and the decrement after it, so a prefix and a
	// postfix form are both read.
	++a;
	a--;
}
