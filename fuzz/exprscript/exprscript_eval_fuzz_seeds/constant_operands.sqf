_s = 0; for "_i" from 1 to 50 do {_s = (_s + _i * 3) % 7; _t = _i - 0.5 > 2}; _r = []; {_r set [count _r, _x * 2]} forEach [1, nil, 'a', true, [1], 3]; _d = {_this
/
0}; _q = [1 call _d, 2 call _d]; _n = 0; while {_n < 20} do {_n = _n + 1; _m = (_n + 0) mod 0}; _s
