// Word counting with map<string,int> over a generated text of 20,000 words
// (800 distinct), split by searching for each space.
int g_Int;
float g_Float;

void main()
{
	autoptr array<string> stems = {"ash", "birch", "cedar", "elm", "fir", "hazel", "larch", "oak"};
	string text = "";
	int word = 0;
	for (int line = 0; line < 200; line++)
	{
		string row = "";
		for (int w = 0; w < 100; w++)
		{
			row += stems[(word * 7) % 8] + (word % 100).ToString() + " ";
			word++;
		}
		text += row;
	}
	autoptr map<string, int> counts = new map<string, int>();
	int start = 0;
	int space = text.IndexOfFrom(start, " ");
	while (space >= 0)
	{
		string found = text.Substring(start, space - start);
		counts.Set(found, counts.Get(found) + 1);
		start = space + 1;
		space = text.IndexOfFrom(start, " ");
	}
	int total = 0;
	foreach (string k, int v : counts)
		total += v;
	g_Int = counts.Count() * 100000 + total;
}
