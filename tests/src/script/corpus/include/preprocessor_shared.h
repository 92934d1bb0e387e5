// Included by preprocessor.c.
class Shared
{
	int m_Value;
};
