// The debug output, input and widget natives run from script; each check
// returns its own number when it fails.

class PrintedThing
{
	int m_Value;
};

// Widget itself comes with the sample's engine natives.
class SliderWidget : Widget
{
	proto float GetMin();
	proto float GetMax();
	proto float GetCurrent();
	proto void SetCurrent(float value);
};

class RenderTargetWidget : Widget
{
	proto void SetRefresh(int period, int offset);
	proto void SetResolutionScale(float x, float y);
};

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
	if (TickCount(0) - TickCount(0) > 0)
		return 11;
	if (vtoa(NULL) != "")
		return 12;
	return 0;
}

SliderWidget g_Slider;
RenderTargetWidget g_Target;
Widget g_Texts;

void MakeWidgets()
{
	g_Slider = new SliderWidget();
	g_Target = new RenderTargetWidget();
	g_Texts = new Widget();
}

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

void DumpStackHere()
{
	DumpStack();
}
