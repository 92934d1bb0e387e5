// expect: 1
// Globals: int constants first, initialisers run by "#InitGlobals".
float g_Table[SIZE];
const int SIZE = 4;
int g_Computed = Twice(SIZE) + 1;
string g_Name = "name";

int Twice(int n)
{
	return n * 2;
}

int main()
{
	if (g_Computed != 9)
		return 0;
	if (g_Name != "name")
		return 0;
	g_Table[3] = 2.5;
	if (g_Table[3] != 2.5)
		return 0;
	return 1;
}
