_a = 1;
_b = {hint "never closed";
