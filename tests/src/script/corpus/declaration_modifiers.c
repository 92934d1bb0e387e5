// Every modifier word a variable or a function may carry.
class Holder
{
	owned string m_Owned;
	static int s_Count;
	const int LIMIT = 8;
	autoptr Holder m_Child;
	notnull Holder m_Parent;
	reference float m_Weight;
	private int m_Hidden;
	protected int m_Shared;
	local int m_Scratch;

	// Fill stands here without a body and again below with override and a body, so the out, inout
	// and notnull parameters are read in both a prototype and a definition.
	void Fill(out int result, inout float scale, notnull Holder other);

	proto native void Bind();
	static int Count();
	volatile void Await();
	private void Hide();
	protected void Share();
	event void OnTouched();
	owned string Name();
	external void FromOutside();
	override void Fill(out int result, inout float scale, notnull Holder other) {}
};
