_braces = {hint "{ not a block }"; hint '}'};
_nested = {_inner = {_deepest = {1}}; _inner};
_handle = [1, 2] spawn {
  _this select 0;
};
_empty = {};
_text = str {a = "}}"};
