// 100,000 number texts kept in an array of strings, then joined with commas.
int g_Int;
float g_Float;

void main()
{
	autoptr array<string> parts = new array<string>();
	for (int i = 0; i < 100000; i++)
		parts.Insert(i.ToString());
	string joined = "";
	int count = parts.Count();
	for (int k = 0; k < count; k++)
	{
		if (k > 0)
			joined += ",";
		joined += parts[k];
	}
	g_Int = joined.Length();
}
