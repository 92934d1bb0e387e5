// A mission's task flow: waits for its trigger, scores the targets, checks
// the score, works through a long loop and waits to be released.
missionPhase = "waiting";
waitUntil {triggered};
missionPhase = "running";
_score = 0;
for "_i" from 1 to 5 do {
  _kind = switch (_i % 3) do {
    case 0: {"tank"};
    case 1: {"truck"};
    default {"car"};
  };
  _score = _score + (if (_kind == "tank") then {10} else {1});
};
_checked = try {
  if (_score < 100) then {throw "low score"};
  "ok"
} catch {
  _exception
};
_n = 0;
while {_n < 25000} do {_n = _n + 1};
missionPhase = "done counting";
waitUntil {released};
missionResult = [_score, _checked, _n];
