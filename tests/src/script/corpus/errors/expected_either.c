// "Expected '%s' or '%s', not a '%s'": parameters without a separator.
void F(int a int b)
{
}
