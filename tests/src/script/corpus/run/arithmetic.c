// expect: 1
// Integer and float operators, compound assignments and truth values.
int Check(int got, int want)
{
	if (got != want)
		return 0;
	return 1;
}

int main()
{
	// Check answers 0 or 1, so & keeps ok at 1 only while every check so far has held.
	int ok = 1;
	int a = 17;
	int b = 5;
	ok = ok & Check(a + b, 22);
	ok = ok & Check(a - b, 12);
	ok = ok & Check(a * b, 85);
	ok = ok & Check(a / b, 3);
	ok = ok & Check(a % b, 2);
	ok = ok & Check(a << 2, 68);
	ok = ok & Check(a >> 1, 8);
	ok = ok & Check(a & 3, 1);
	ok = ok & Check(a | 8, 25);
	ok = ok & Check(-a, -17);
	ok = ok & Check(~0, -1);
	ok = ok & Check(!a, 0);
	ok = ok & Check(a > b, 1);
	ok = ok & Check(a <= b, 0);
	ok = ok & Check(a == 17 && b == 5, 1);
	ok = ok & Check(a == 1 || b == 1, 0);
	// c runs through 10, 15, 12, 24, 6, 24, 12 and 13, and 13 & 7 leaves 5.
	int c = 10;
	c += 5;
	c -= 3;
	c *= 2;
	c /= 4;
	c <<= 2;
	c >>= 1;
	c |= 1;
	c &= 7;
	ok = ok & Check(c, 5);
	c++;
	c--;
	c--;
	ok = ok & Check(c, 4);
	float f = 1.5;
	// 1.5 * 4 + 0.25 = 6.25 is exact in binary, so == can be used.
	f = f * 4 + 0.25;
	ok = ok & Check(f == 6.25, 1);
	f += 0.75;
	ok = ok & Check(f, 7);
	int folded = 2 * 3 + 4;
	ok = ok & Check(folded, 10);
	return ok;
}
