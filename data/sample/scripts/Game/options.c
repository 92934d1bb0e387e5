// The game options an options menu reads and changes: one accessor per
// option, of its control kind.

class OptionsAccess
{
	proto native int GetAccessType();
	proto native int GetControlType();
	proto native void Apply();
	proto native void Test();
	proto native void Revert();
	proto native bool IsChanged();
	proto native bool NeedRestart();
	proto native bool SetChangeImmediately();
}

class NumericOptionsAccess extends OptionsAccess
{
	proto native float ReadValue();
	// SampleGame writes 1.7 here and reads it back through ReadValue before it calls
	// GameOptions.Apply.
	proto native void WriteValue(float value);
	proto native float GetMin();
	proto native float GetMax();
}

class ListOptionsAccess extends OptionsAccess
{
	proto native int GetIndex();
	proto native void SetIndex(int index);
	proto native int GetItemsCount();
	proto native void GetItemText(int index, out string text);
}

class SwitchOptionsAccess extends OptionsAccess
{
	// Takes no target state, unlike SetIndex of a list, which names the item wanted.
	proto native void Switch();
	proto native void GetItemText(out string text);
}

class GameOptions
{
	proto native void Apply();
	proto native void Revert();
	proto native void Test();
	proto native bool NeedRestart();
	// The result has the base type, so the caller casts it to the option's kind: SampleGame casts
	// index 33 to NumericOptionsAccess and 23 to ListOptionsAccess.
	proto native OptionsAccess GetOption(int index);
	proto native int GetOptionsCount();
}
