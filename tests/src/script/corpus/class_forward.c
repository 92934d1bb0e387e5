// A forward declaration, then the full definition of the same name.
class Later;

class Earlier
{
	Later m_Next;
};

class Later
{
	Earlier m_Previous;
};
