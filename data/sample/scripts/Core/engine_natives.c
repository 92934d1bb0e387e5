// The engine natives of debug output, widgets, input, files, text parsing,
// vector and matrix math and the debug panels. "proto" declares the form
// that takes argument addresses, which these natives are bound in.

typedef int FileHandle;
// The three handle types are all plain int to the compiler, which lets one stand in for another. A
// handle from FindFile belongs to FindNextFile and CloseFindFile, one from OpenFile to CloseFile,
// and one from BeginParse to EndParse.
typedef int FindFileHandle;
typedef int ParseHandle;

// Debug output.
proto void Print(void var);
proto vector Vector(float x, float y, float z);
proto void DumpStack();
proto void DPrint(string text);
proto void Error2(string title, string text);
proto string vtoa(vobject object);
proto int TickCount(int start);

// The widget manager: its widgets are laid out, never drawn on the server.
class Widget : Managed
{
	proto string GetName();
        proto string GetTypeName();
        proto bool Show(bool show);
	// Leaving out the second argument passes true, so SetFlags(f) is the same call as SetFlags(f,
	// true).
	proto int SetFlags(int flags, bool update = true);
	proto void SetAlpha(float alpha);
	proto float GetAlpha();
	proto Widget FindAnyWidget(string name);
	proto void GetScreenPos(out float x, out float y);
	// Shares its name with the global GetScreenSize, but this one is called on a widget and fills
	// floats where the global one fills ints.
	proto void GetScreenSize(out float width, out float height);
	proto Widget GetChildren();
	proto void Destroy();
	// The handler's methods receive the widget's events first.
	proto void SetHandler(ScriptedWidgetEventHandler handler);
};

// Has the row operations that don't depend on what a row shows. Code that holds only this type can
// count, clear and select rows, but needs a TextListboxWidget to fill or read them.
class BaseListboxWidget : Widget
{
	proto int GetNumItems();
	proto void ClearItems();
	// Rows are known by number alone, so a number kept from before a RemoveRow or ClearItems may
	// no longer name the same row.
	proto void RemoveRow(int row);
	proto void EnsureVisible(int row);
	proto void SelectRow(int row);
	proto int GetSelectedRow();
};

class TextListboxWidget : BaseListboxWidget
{
	// Column comes before row here, while SetItem takes the row first and the column last. Both
	// are ints, so a swapped pair still compiles: AddItem(text, data, 1, 4) and SetItem(4, text,
	// data, 1) speak of the same cell.
	proto int AddItem(string text, Class userData, int column, int row);
	proto void SetItem(int row, string text, Class userData, int column);
	proto string GetItem(int row, int column);
	// The data comes back as a plain Class, so the caller casts it to the type it handed in as
	// userData.
	proto void GetItemData(int row, int column, out Class data);
	proto void SetItemColor(int row, int column, int color);
};

// A view of a world through one of its cameras; the server has none.
class RenderTargetWidget : Widget
{
	proto void SetRefresh(int period, int offset);
	proto void SetResolutionScale(float x, float y);
};

class WorkspaceWidget : Widget
{
	proto Widget CreateWidget(int typeId, int x, int y, int width, int height, int flags, int color, int sort, Widget parent);
	proto Widget CreateWidgets(string layout, Widget parent);
};

proto void SetCursorWidget(Widget cursor);
proto bool LoadWidgetImageSet(string path);
proto void LoadWidgetStyles(string path);
proto void SetWidgetWorld(Widget target, Class world, int camera);
proto bool SetActiveWindow(Widget window, bool active);
proto void SetFocus(Widget focused);
proto Widget GetFocus();
proto void SetModal(Widget modal);
proto Widget GetWidgetUnderCursor();
proto void GetScreenSize(out int width, out int height);
proto void GetMousePos(out int x, out int y);
proto void ShowCursorWidget(bool show);
proto void ReportMouse(int x, int y, Class owner);

// Input (no input device on the server: every state is 0).
proto int KeyState(KeyCode key);
proto void ClearKey(KeyCode key);
proto int GetMouseState(MouseState axis);

// Text parsing.
proto ParseHandle BeginParse(string path);
// tokens: a fixed-size array of strings of any size.
proto int ParseLine(ParseHandle parser, int line, void tokens);
// Ends the use of a handle from BeginParse. ParseLine needs that handle for each line, so this
// comes after the last line is read.
proto void EndParse(ParseHandle parser);

// Files: read anywhere, write below "$profile:" and "$saves:" only.
proto bool FileExist(string path);
proto FileHandle OpenFile(string path, FileMode mode);
proto int ReadFile(FileHandle file, void buffer, int count);
proto void CloseFile(FileHandle file);
proto void FPrint(FileHandle file, void value);
proto int FGets(FileHandle file, out string line);
// The first match is already in name and attributes when this returns, so a loop must handle it
// before it calls FindNextFile, or that entry is lost. CloseFindFile ends the search.
proto FindFileHandle FindFile(string pattern, out string name, out FileAttr attributes, int flags);
proto bool MakeDirectory(string path);
proto bool DeleteFile(string path);
// The source comes first. Only the destination is written, so only it has to lie below the
// writable roots.
proto bool CopyFile(string source, string destination);
proto bool FindNextFile(FindFileHandle search, out string name, out FileAttr attributes);
proto void CloseFindFile(FindFileHandle search);
proto void FPrintln(FileHandle file, void value);

class vector
{
	proto string ToString(bool beautify = true);
	// Returns a number, so the unit vector is left in the vector it is called on. Normalized
	// returns a vector instead.
	proto float Normalize();
	proto vector Normalized();
	proto float Length();
	// Spares the square root when lengths are only compared, but the limit must then be squared
	// too: (3, 4, 0) gives 25 here and 5 from Length.
	proto float LengthSq();
	static proto float Distance(vector v1, vector v2);
	static proto float DistanceSq(vector v1, vector v2);
	proto vector VectorToAngles();
	proto vector AnglesToVector();
	proto float VectorToYaw();
	static proto vector YawToVector(float yaw);
	proto vector Multiply4(vector mat[4]);
	proto vector Multiply3(vector mat[3]);
	// Undoes Multiply4. With unturned axes and the position (10, 0, 0) in the fourth row,
	// Multiply4 takes the point (1, 0, 0) to (11, 0, 0) and this takes it back. The three-row
	// forms have no position, so they suit directions.
	proto vector InvMultiply4(vector mat[4]);
	proto vector InvMultiply3(vector mat[3]);
};

class Math3D
{
	static proto float IntersectRaySphere(vector raybase, vector raycos, vector center, float radius);
	// Takes the two ends of a segment, whereas IntersectRaySphere takes a start and a direction.
	static proto float IntersectRayBox(vector start, vector end, vector mins, vector maxs);
	static proto void YawPitchRollMatrix(vector ang, out vector mat[3]);
	static proto void DirectionAndUpMatrix(vector dir, vector up, out vector mat[3]);
	static proto void MatrixMultiply4(vector mat0[4], vector mat1[4], out vector res[4]);
	static proto void MatrixMultiply3(vector mat0[3], vector mat1[3], out vector res[3]);
	static proto void MatrixInvMultiply4(vector mat0[4], vector mat1[4], out vector res[4]);
	static proto void MatrixInvMultiply3(vector mat0[3], vector mat1[3], out vector res[3]);
	static proto void MatrixToQuat(vector mat[3], out float q[4]);
	static proto void QuatToMatrix(float q[4], out vector mat[3]);
	static proto void MatrixToAngles(vector mat[3], out vector angles);
	// The result comes first here and in QuatMultiply, while the matrix functions put it last.
	static proto void QuatLerp(out float qout[4], float q1[4], float q2[4], float frac);
	static proto void QuatMultiply(out float qout[4], float q1[4], float q2[4]);
	static proto void QuatToAngles(float q[4], out vector angles);
};

// The controls return no object and hand their values back through the caller's variables, so a
// value that must last longer than one call has to be kept by the caller. Begin and End enclose a
// panel's controls.
class DbgUI
{
	static proto void Text(string label);
	static proto void Check(string label, out bool checked);
	static proto void Combo(string label, out int selection, array<string> elements);
	static proto void List(string label, out int selection, array<string> elements);
	static proto void SliderFloat(string label, out float value, float min, float max, int pxWidth = 150);
	static proto void InputText(string label, out string value, int pxWidth = 150);
	static proto bool Button(string label, int minWidth = 0);
	static proto void Spacer(int height);
	static proto void Panel(string label, int width, int height, int color = 0xaa555555);
	static proto void SameLine();
	static proto void SameSpot();
	static proto void BeginCleanupScope();
	static proto void EndCleanupScope();
	static proto void Begin(string title, float x = 0, float y = 0);
	static proto void End();
};
