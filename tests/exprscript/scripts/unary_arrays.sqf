_negative = -5 ^ 2;
_chain = - - -1;
_not = !!true;
_words = not not false;
_text = str str count [1, [2, [3, []]]];
_deep = [[1, 2], [3, [4, (5 + (6 * (7)))]], []];
_mixed = -(1 + -(2 * -3));
