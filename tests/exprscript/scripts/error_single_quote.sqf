_a = "fine";
_b = 'never closed;
