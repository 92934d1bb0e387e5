// expect: 0
// "Math.SmoothCD": a critically damped step towards the target.
bool Close(float a, float b)
{
	return Math.AbsFloat(a - b) < 0.0001;
}

int Program()
{
	float velocity = 3;
	if (Math.SmoothCD(10, 20, velocity, 0.5, 100, 0) != 10 || velocity != 3)
		return 1;
	velocity = 0;
	float step = Math.SmoothCD(0, 10, velocity, 1, 100, 0.1);
	// omega 2, x 0.2, e = 1 / (1 + x + 0.48 x^2 + 0.235 x^3) = 0.818947;
	// change -10, temp -2: 10 - 12 e, and the velocity becomes 4 e.
	if (Close(step, 0.172634) == false || Close(velocity, 3.275789) == false)
		return 2;
	// The change is limited to maximum speed times smooth time (5): 5 - 6 e.
	velocity = 0;
	float limited = Math.SmoothCD(0, 100, velocity, 1, 5, 0.1);
	if (Close(limited, 0.086317) == false)
		return 3;
	return 0;
}
