_count = 0;
local _limit = 10;
LOCAL _Mixed = _limit;
playerScore = _count + 1;
Local = 3;
_nested = [_count, _limit];
