// "Class/Enum definition inside block. (missing '}' ?)": a class body that
// is never closed runs into the next class.
class First
{
	int m_A;

class Second
{
};
