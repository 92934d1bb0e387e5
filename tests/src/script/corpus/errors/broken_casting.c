// "Broken casting": a cast with nothing to cast.
void F()
{
	(Shape) ;
}
