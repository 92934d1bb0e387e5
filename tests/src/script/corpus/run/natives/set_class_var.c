// expect: 0
// "QnScript.SetClassVar": a member, or with a null instance a global, set
// by name; false, writing nothing, when the name, the kind or the index
// does not fit.
class Board
{
	// Starts at 1 so that a refused write can be told from an accepted one, which would leave 9.
	int m_Single = 1;
	int m_Cells[4];
	float m_Scale = 1;
	string m_Title = "old";
	vector m_Where;
	Board m_Next;
};

// Starts at 3, so reading 12 later proves that the call with a null instance wrote it.
int g_Target = 3;

int Program()
{
	Board b = new Board();
	Board other = new Board();
	int failed = 0;
	// A variable that is no array has index 0 alone, so index 1 is refused.
	if (QnScript.SetClassVar(b, "m_Single", 1, 9) || b.m_Single != 1)
		failed = 1;
	else if (QnScript.SetClassVar(b, "m_Single", 0, 9) == false || b.m_Single != 9)
		failed = 2;
	else if (QnScript.SetClassVar(b, "m_Cells", 1, 41) == false || b.m_Cells[1] != 41 || b.m_Cells[0] != 0)
		failed = 3;
	else if (QnScript.SetClassVar(b, "m_Cells", 4, 5) || QnScript.SetClassVar(b, "m_Cells", -1, 5))
		failed = 4;
	else if (QnScript.SetClassVar(b, "m_Scale", 0, 7))
		failed = 5;
	// Leaves before the later checks can overwrite the number in failed, and deletes both boards
	// on the way out.
	if (failed != 0)
	{
		delete b;
		delete other;
		return failed;
	}
	// An array value makes the index count in steps of its own length: index 1 with two elements
	// begins at cell 1 * 2 = 2 and fills cells 2 and 3. Index 2 would begin at cell 4, past the
	// end, and is refused.
	int pair[2] = {7, 8};
	if (QnScript.SetClassVar(b, "m_Cells", 1, pair) == false || b.m_Cells[2] != 7 || b.m_Cells[3] != 8)
		failed = 6;
	else if (QnScript.SetClassVar(b, "m_Cells", 2, pair))
		failed = 7;
	else if (QnScript.SetClassVar(b, "m_Title", 0, "new") == false || b.m_Title != "new")
		failed = 8;
	else if (QnScript.SetClassVar(b, "m_Where", 0, "1 2 3".ToVector()) == false || b.m_Where[2] != 3)
		failed = 9;
	else if (QnScript.SetClassVar(b, "m_Next", 0, other) == false || b.m_Next != other)
		failed = 10;
	else if (QnScript.SetClassVar(NULL, "g_Target", 0, 12) == false || g_Target != 12)
		failed = 11;
	else if (QnScript.SetClassVar(b, "m_Missing", 0, 1) || QnScript.SetClassVar(NULL, "g_Missing", 0, 1))
		failed = 12;
	delete b;
	delete other;
	return failed;
}
