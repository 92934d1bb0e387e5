-- 10,000,000 passes of integer and float arithmetic; the int stays below
-- 2^31 and the float on multiples of 0.25 below 1,000.
local acc = 0
local f = 0.0
for i = 0, 10000000 - 1 do
	acc = (acc + i * 3) % 1000003
	f = f + 0.25
	if f >= 1000 then
		f = f - 999.5
	end
end
return acc, f
