// Script handlers of widget events: each method prints its name and
// arguments and answers what the test stored in g_Answer.

int g_Answer;
// Counts the calls that go through Recorder's Tell. The OnClick methods of the other handlers
// print directly and leave it unchanged. Nothing here resets it, so a test has to compare
// differences.
int g_Calls;
// Raised when Sleeper's OnClick starts, before it waits.
int g_Naps;

// Events can carry no second widget, for example in OnMouseLeave, so null is printed as a word and
// GetName is not called on it.
string NameOf(Widget w)
{
	if (!w)
		return "null";
	return w.GetName();
}

class Recorder extends ScriptedWidgetEventHandler
{
	// The common end of Recorder's methods: it counts the call, prints the line and hands back
	// g_Answer as a bool, so SetAnswer decides what the event's sender gets.
	bool Tell(string text)
	{
		g_Calls = g_Calls + 1;
		Print(text);
		return g_Answer;
	}
	bool OnClick(Widget w, int x, int y, int button) { return Tell("OnClick " + NameOf(w) + " " + string.ToString(x) + " " + string.ToString(y) + " " + string.ToString(button)); }
	// The two high parts are left out of the printed line; a test can see just code and result.
	bool OnModalResult(Widget w, int code, int codeHigh, int result, int resultHigh) { return Tell("OnModalResult " + NameOf(w) + " " + string.ToString(code) + " " + string.ToString(result)); }
	bool OnMouseLeave(Widget w, Widget entered, int x, int y) { return Tell("OnMouseLeave " + NameOf(w) + " " + NameOf(entered) + " " + string.ToString(x) + " " + string.ToString(y)); }
	bool OnController(Widget w, int control, int value) { return Tell("OnController " + NameOf(w) + " " + string.ToString(control) + " " + string.ToString(value)); }
	bool OnChange(Widget w, int x, int y, bool finished) { return Tell("OnChange " + NameOf(w) + " " + string.ToString(x) + " " + string.ToString(y) + " " + string.ToString(finished)); }
	bool OnItemSelected(Widget w, int x, int y, int row, int column, int oldRow, int oldColumn)
	{
		// The row and column parts are joined first; the printed order is the widget, x, y, the
		// new row and column, then the old ones.
		string rows = string.ToString(row) + " " + string.ToString(column) + " " + string.ToString(oldRow) + " " + string.ToString(oldColumn);
		return Tell("OnItemSelected " + NameOf(w) + " " + string.ToString(x) + " " + string.ToString(y) + " " + rows);
	}
	bool OnDrop(Widget w, int x, int y, Widget target) { return Tell("OnDrop " + NameOf(w) + " " + string.ToString(x) + " " + string.ToString(y) + " " + NameOf(target)); }
	bool OnChildAdd(Widget w, Widget child) { return Tell("OnChildAdd " + NameOf(w) + " " + NameOf(child)); }
	bool OnResize(Widget w, int width, int height) { return Tell("OnResize " + NameOf(w) + " " + string.ToString(width) + " " + string.ToString(height)); }
	// Prints the key but not x and y, unlike OnClick.
	bool OnKeyPress(Widget w, int x, int y, int key) { return Tell("OnKeyPress " + NameOf(w) + " " + string.ToString(key)); }
	bool OnUpdate(Widget w) { return Tell("OnUpdate " + NameOf(w)); }
};

// Adds a method before its own "OnClick", so the method lies at another
// index than in Recorder.
class LateClicker extends ScriptedWidgetEventHandler
{
	void Unrelated() { Print("Unrelated"); }
	void AnotherOne() { Print("AnotherOne"); }
	// Answers true whatever g_Answer holds. Its printed name shows that the method was found by
	// name and that Unrelated, which comes first in the class, was not run in its place.
	bool OnClick(Widget w, int x, int y, int button) { Print("LateClicker " + NameOf(w)); return true; }
};

// Inherits Recorder's methods and overrides one.
class QuietRecorder extends Recorder
{
	// Does not go through Tell, so a click here leaves g_Calls alone and answers true even after
	// SetAnswer(0). The inherited events still count and follow g_Answer.
	override bool OnClick(Widget w, int x, int y, int button) { Print("QuietRecorder " + NameOf(w)); return true; }
};

// Its generic method answers for every event.
class Screener extends ScriptedWidgetEventHandler
{
	// This one follows g_Answer, while the two specific methods below answer true and print texts
	// of their own, so the output tells which of them ran.
	bool OnEvent(int type, Widget w, int x, int y) { Print("OnEvent " + string.ToString(type) + " " + NameOf(w) + " " + string.ToString(x) + " " + string.ToString(y)); return g_Answer; }
	bool OnClick(Widget w, int x, int y, int button) { Print("Screener OnClick"); return true; }
	bool OnItemSelected(Widget w, int x, int y, int row, int column, int oldRow, int oldColumn) { Print("Screener OnItemSelected"); return true; }
};

// Waits inside its click method.
class Sleeper extends ScriptedWidgetEventHandler
{
	bool OnClick(Widget w, int x, int y, int button)
	{
		// Counting before the wait lets a test tell a click that has started from one that has
		// finished: Naps() is raised at once, "Sleeper woke" is printed after the wait.
		g_Naps = g_Naps + 1;
		Sleep(100);
		Print("Sleeper woke");
		return true;
	}
};

// Keep the attached pair reachable, so that DropHandlers can delete them.
ScriptedWidgetEventHandler g_First;
ScriptedWidgetEventHandler g_Second;

// The kind picks the handler for the first widget; the second gets a Recorder in all five cases,
// for comparison. A kind outside 0 to 4 creates nothing and attaches whatever the globals already
// hold.
void Attach(Widget first, Widget second, int kind)
{
	if (kind == 0)
	{
		g_First = new Recorder();
		g_Second = new Recorder();
	}
	if (kind == 1)
	{
		g_First = new LateClicker();
		g_Second = new Recorder();
	}
	if (kind == 2)
	{
		g_First = new QuietRecorder();
		g_Second = new Recorder();
	}
	if (kind == 3)
	{
		g_First = new Screener();
		g_Second = new Recorder();
	}
	if (kind == 4)
	{
		g_First = new Sleeper();
		g_Second = new Recorder();
	}
	first.SetHandler(g_First);
	second.SetHandler(g_Second);
}

// Deletes the handlers without calling SetHandler again, so the widgets are not told here that
// theirs are gone.
void DropHandlers()
{
	delete g_First;
	delete g_Second;
}

// Takes effect from the next event on, since the handlers read g_Answer when they are called.
void SetAnswer(int answer)
{
	g_Answer = answer;
}

int Calls()
{
	return g_Calls;
}

int Naps()
{
	return g_Naps;
}
