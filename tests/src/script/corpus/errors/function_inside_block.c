// "Function definition inside block. (missing '}' ?)": a function whose
// body is never closed runs into the next function.
void First()
{
	int a = 1;

proto native void Second();
