_a = 1;
_b = someGlobal;
