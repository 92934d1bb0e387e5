_double = "say ""hello""";
_single = 'it''s';
_mixed = "it's" + 'a "quote"';
_lines = "first
second";
_hexLower = 0x1f;
_hexDollar = $FF;
_hexWrap = 0xFFFFFFFF;
_floats = [1.5, .25, 3e2, 0X10];
