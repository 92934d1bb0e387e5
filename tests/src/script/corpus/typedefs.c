// Names for written types, templates among them.
typedef int Counter;
typedef array<string> TStringArray;
typedef map<int, array<float>> TBuckets;

Counter g_Counter;
TStringArray g_Names;
