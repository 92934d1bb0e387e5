-- 1,000,000 ints filled into a table, summed, then ten values searched for.
local values = {}
for i = 0, 1000000 - 1 do
	values[#values + 1] = (i * 7) % 1000
end
local sum = 0
for _, v in ipairs(values) do
	sum = sum + v
end
local found = 0
for n = 0, 9 do
	local at = -1
	for index = 1, #values do
		if values[index] == 990 + n then
			at = index - 1
			break
		end
	end
	found = found + at
end
return sum + found, 0
