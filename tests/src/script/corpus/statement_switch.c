// A switch whose first case falls through into the second.
int Classify(int n)
{
	int result;
	switch (n)
	{
		case 0:
		case 1:
			result = 1;
		case 2:
			result = 2;
			break;
		default:
			result = 3;
	}
	return result;
}
