// 100,000 numbers appended one by one, each through ToString, into one text.
int g_Int;
float g_Float;

void main()
{
	string text = "";
	for (int i = 0; i < 100000; i++)
		text += i.ToString();
	g_Int = text.Length();
}
