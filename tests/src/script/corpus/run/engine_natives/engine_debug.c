// The debug output, input and widget natives run from script; each check
// returns its own number when it fails.

class PrintedThing
{
	int m_Value;
};

// Widget and RenderTargetWidget come with the sample's engine natives.
class SliderWidget : Widget
{
	proto float GetMin();
	proto float GetMax();
	proto float GetCurrent();
	proto void SetCurrent(float value);
};

class TextWidget : Widget {
  proto void SetTextOffset(int x, int y);
  proto void SetTextSpacing(int x, int y);
  proto void SetText(string text);
};

class RichTextWidget : TextWidget {
  proto float GetContentHeight();
  proto void SetContentOffset(float offset, bool snap);
  proto float GetContentOffset();
};

class MultilineEditBoxWidget : TextWidget {
  proto void GetText(out string text);
  proto void SetLine(int index, string text);
  proto void GetLine(int index, out string text);
  proto int GetLinesCount();
  proto int GetCarriageLine();
  proto int GetCarriagePos();
};

// Prints an int, a vector, a string and an object. It compares nothing and can only answer 0, so
// the output itself has to be checked by whoever captures it.
int CheckPrint()
{
	Print(42);
	Print(Vector(1, 2, 3));
	Print("text");
	PrintedThing thing = new PrintedThing();
	Print(thing);
	delete thing;
	return 0;
}

int CheckInput()
{
	if (KeyState(KeyCode.KC_ESCAPE) != 0)
		return 1;
	ClearKey(KeyCode.KC_ESCAPE);
	if (GetMouseState(MouseState.LEFT) != 0 || GetMouseState(MouseState.X) != 0)
		return 2;
	// The sizes start at 7, so zeros afterwards prove that GetScreenSize wrote both arguments.
	int width = 7;
	int height = 7;
	GetScreenSize(width, height);
	if (width != 0 || height != 0)
		return 3;
	if (GetFocus() != NULL || GetWidgetUnderCursor() != NULL || LoadWidgetImageSet("set.imageset"))
		return 4;
	ShowCursorWidget(true);
	ReportMouse(1, 2, NULL);
	return 0;
}

int CheckVector()
{
	vector v = Vector(1, 2, 3);
	if (v[0] != 1 || v[1] != 2 || v[2] != 3)
		return 10;
	// The left count is read first, so the difference is zero or negative while the counter runs
	// forward: 100 - 103 is -3.
	if (TickCount(0) - TickCount(0) > 0)
		return 11;
	if (vtoa(NULL) != "")
		return 12;
	return 0;
}

// Holds the one native that the button, check box, edit box, combo box and bar share.
// InteractiveMethods calls it through a ButtonWidget to prove that a base class's native is found.
class UIWidget : Widget
{
	proto void SetTextColor(int color);
};

class ButtonWidget : UIWidget
{
	proto void SetText(string text);
	proto bool SetState(bool state);
	proto bool GetState();
	proto void SetTextProportion(float proportion);
	proto float GetTextProportion();
};

class CheckBoxWidget : UIWidget
{
	proto bool IsChecked();
	proto void SetChecked(bool checked);
};

class EditBoxWidget : UIWidget
{
	proto void SetText(string text);
	proto void GetText(out string text);
};

class XComboBoxWidget : UIWidget
{
	proto int AddItem(string text);
	proto void ClearAll();
	proto void SetItem(int index, string text);
	proto void RemoveItem(int index);
	proto int GetNumItems();
	proto void SetCurrentItem(int index);
	proto int GetCurrentItem();
};

class SimpleProgressBarWidget : UIWidget
{
	proto float GetCurrent();
	proto void SetCurrent(float value);
};

// The listboxes come with the sample's engine natives.
class VideoWidget : Widget
{
	proto int Play(VideoCommand command, int first, int second);
	proto int LoadVideo(string name);
};

// InteractiveMethods uses these seven globals without a null test, so they must be set before it
// is called.
VideoWidget g_Video;
TextListboxWidget g_List;
ButtonWidget g_Button;
CheckBoxWidget g_Check;
EditBoxWidget g_Edit;
XComboBoxWidget g_Combo;
SimpleProgressBarWidget g_Bar;

// Each check returns its own number when it fails.
int InteractiveMethods()
{
	g_Button.SetText("Go");
	// SetState answers false here even though true was passed, so its result must not be read as
	// the new state.
	if (g_Button.SetState(true))
		return 1;
	// A normal button reads pressed only under a held pointer.
	if (g_Button.GetState())
		return 2;
	// A native of the base class, called on the derived class's instance.
	g_Button.SetTextColor(0xFF00FF00);
	if (g_Check.IsChecked())
		return 3;
	g_Check.SetChecked(true);
	if (!g_Check.IsChecked())
		return 4;
	g_Edit.SetText("typed");
	string text;
	g_Edit.GetText(text);
	if (text != "typed")
		return 5;
	// AddItem answers the index of the new item, so the combo box must start empty; a second run
	// on the same widgets would get 2 and answer 6.
	if (g_Combo.AddItem("a") != 0 || g_Combo.AddItem("b") != 1)
		return 6;
	// Indices outside the list are ignored: setting item 5 of two adds nothing and removing item
	// -1 takes nothing away, so the count stays 2.
	g_Combo.SetItem(5, "nowhere");
	g_Combo.RemoveItem(-1);
	if (g_Combo.GetNumItems() != 2)
		return 7;
	g_Combo.SetCurrentItem(1);
	if (g_Combo.GetCurrentItem() != 1)
		return 8;
	// Row -1 appends and row 0 inserts at the top. The third call answers 3, the new row count and
	// not the row used, and the rows then read top, first, second.
	g_List.AddItem("first", NULL, 0, -1);
	g_List.AddItem("second", g_Button, 0, -1);
	if (g_List.AddItem("top", NULL, 0, 0) != 3)
		return 10;
	if (g_List.GetNumItems() != 3)
		return 11;
	if (g_List.GetItem(1, 0) != "first")
		return 12;
	// Row 2 is "second", pushed down by the insert, and must still carry the button it was added
	// with. The comparison is of references.
	Class data;
	g_List.GetItemData(2, 0, data);
	if (data != g_Button)
		return 13;
	g_List.SelectRow(2);
	if (g_List.GetSelectedRow() != 2)
		return 14;
	g_Video.Play(VideoCommand.PLAY, 0, 0);
	if (g_Video.Play(VideoCommand.ISPLAYING, 0, 0) != 1)
		return 15;
	// Loading another clip ends the playback started above, so ISPLAYING drops from 1 to 0.
	if (g_Video.LoadVideo("clip.ogv") != 1 || g_Video.Play(VideoCommand.ISPLAYING, 0, 0) != 0)
		return 16;
	g_Video.Play(VideoCommand.REWIND, 0, 0);
	if (g_Video.Play(VideoCommand.POSITION, 0, 0) != 0)
		return 17;
	// A bar made without a layout spans 0 to 0.
	g_Bar.SetCurrent(150);
	// With both ends at 0, the 150 is clamped to 0.
	if (g_Bar.GetCurrent() != 0)
		return 9;
	return 0;
}

// TextMethods needs g_Text, g_Rich and g_Box set beforehand; MakeWidgets creates just the slider,
// the render target and the plain widget.
TextWidget g_Text;
RichTextWidget g_Rich;
MultilineEditBoxWidget g_Box;
SliderWidget g_Slider;
RenderTargetWidget g_Target;
Widget g_Texts;

// Creates the widgets with plain new, not from a layout. It must run before SetSlider, SetRefresh,
// SetScale and NoManager, which use them without a null test.
void MakeWidgets()
{
	g_Slider = new SliderWidget();
	g_Target = new RenderTargetWidget();
	g_Texts = new Widget();
}

// After this the slider, target and plain widget must not be used until MakeWidgets has run again.
void FreeWidgets()
{
	delete g_Slider;
	delete g_Target;
	delete g_Texts;
}

void SetSlider(float value)
{
	g_Slider.SetCurrent(value);
}

void SetRefresh(int period, int offset)
{
	g_Target.SetRefresh(period, offset);
}

void SetScale(float x, float y)
{
	g_Target.SetResolutionScale(x, y);
}

// A widget made by new alone must still answer its methods: a zero value, an empty name, false
// from Show and null from a search.
int NoManager()
{
	if (g_Slider.GetCurrent() != 0 || g_Texts.GetName() != "" || g_Texts.Show(true))
		return 1;
	if (g_Texts.FindAnyWidget("x") != NULL)
		return 2;
	return 0;
}

bool ActivateNothing()
{
	return SetActiveWindow(NULL, true);
}

void Fail()
{
	Error2("Broken", "the reason");
}

int MouseAxis(MouseState axis)
{
	return GetMouseState(axis);
}

void DebugPrint()
{
	DPrint("hidden text");
}

// The dump is taken inside this function, so its own frame is on the stack when DumpStack runs.
void DumpStackHere()
{
	DumpStack();
}

// Each step of the text widgets' methods; returns its number when it fails.
int TextMethods() {
  g_Text.SetTextOffset(3, 4);
  g_Text.SetTextSpacing(5, 6);
  g_Text.SetText("plain");
  g_Box.SetText("first line");
  g_Box.SetLine(2, "third");
  if (g_Box.GetLinesCount() != 3) return 1;
  string line;
  g_Box.GetLine(2, line);
  if (line != "third") return 2;
  // Line still holds "third" here, so the empty result shows that an index past the end clears the
  // out argument.
  g_Box.GetLine(7, line);
  if (line != "") return 3;
  string all;
  g_Box.GetText(all);
  // Lines are joined by a single newline with none at the end; the empty middle line accounts for
  // the two in a row.
  if (all != "first line\n\nthird") return 4;
  if (g_Box.GetCarriageLine() != 0 || g_Box.GetCarriagePos() != 0) return 5;
  if (g_Rich.GetContentHeight() != 0 || g_Rich.GetContentOffset() != 0) return 6;
  g_Rich.SetContentOffset(10, false);
  return 0;
}
