// expect: 0
// "Sort": the first elements of a fixed-size int, float or string array in
// ascending order, strings without regard to case.
int Program()
{
	int numbers[3] = {3, -2, 7};
	Sort(numbers, 3);
	if (numbers[0] != -2 || numbers[1] != 3 || numbers[2] != 7)
		return 1;
	string words[3] = {"b", "A", "c"};
	Sort(words, 3);
	if (words[0] != "A" || words[1] != "b" || words[2] != "c")
		return 2;
	float reals[4] = {0.5, -1, 0.25, 9};
	Sort(reals, 3);
	if (reals[0] != -1 || reals[1] != 0.25 || reals[2] != 0.5 || reals[3] != 9)
		return 3;
	int four[4] = {4, 3, 2, 1};
	// A count beyond the array sorts the array, nothing past it.
	Sort(four, 1000);
	if (four[0] != 1 || four[3] != 4)
		return 4;
	int untouched[3] = {3, 2, 1};
	Sort(untouched, -5);
	Sort(untouched, 0);
	if (untouched[0] != 3 || untouched[2] != 1)
		return 5;
	return 0;
}
