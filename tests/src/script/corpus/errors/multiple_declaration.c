// "Multiple declaration of class '%s'", reported at the second definition.
class Twice
{
};

class Twice
{
	int m_Extra;
};
