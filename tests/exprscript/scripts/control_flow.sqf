_a = 2;
if (_a > 1) then {hint "big"} else {hint "small"};
if (_a == 0) then {hint "zero"};
if (_a < 0) exitWith {-1};
_i = 0;
while {_i < 10} do {
  _i = _i + 1;
};
for "_j" from 0 to 9 step 2 do {hint str _j};
for [{_k = 0}, {_k < 3}, {_k = _k + 1}] do {hint str _k};
{hint str _x} forEach [1, 2, 3];
