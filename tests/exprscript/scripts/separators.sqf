_a = 1, _b = 2; _c = 3;
;;
hint "x"; hint "y",
_last = _a + _b + _c;
