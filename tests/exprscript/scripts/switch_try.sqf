_value = 2;
_result = switch (_value) do {
  case 1: {"one"};
  case 2: {"two"};
  default {"many"};
};
_caught = try {
  throw "failure";
} catch {
  _exception
};
_first = [1, 2] call {_this select 0};
_plain = call {private "_local"; _local = 5; _local};
_compiled = compile "_a = 1";
