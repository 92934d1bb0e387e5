// expect: 1
// String concatenation and comparison, vector arithmetic and components.
int main()
{
	string s = "ab";
	s = s + "cd";
	s += "e";
	if (s != "abcde")
		return 0;
	if (s == "")
		return 0;
	vector a = "1 0 0";
	vector b = "0 1 0";
	// Assigned to a vector, the product is the cross product: x times y gives z.
	vector c = a * b;
	if (c[2] != 1)
		return 0;
	// The same expression assigned to a float is the dot product.
	float dot = a * b;
	if (dot != 0)
		return 0;
	vector sum = a + b - a;
	if (sum != b)
		return 0;
	vector scaled = b * 3.0;
	if (scaled[1] != 3)
		return 0;
	vector points[2];
	points[1] = scaled;
	vector picked = points[1];
	if (picked[1] != 3)
		return 0;
	return 1;
}
