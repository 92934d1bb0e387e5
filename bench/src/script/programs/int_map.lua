-- A table keyed by int: 100,000 inserts, 200,000 lookups (half missing),
-- then one pass over every pair.
local squares = {}
for i = 0, 100000 - 1 do
	squares[i * 3] = i % 1000
end
local hits, sum = 0, 0
for k = 0, 200000 - 1 do
	local key = k * 3 // 2
	local value = squares[key]
	if value ~= nil then
		hits = hits + 1
		sum = sum + value
	end
end
local walked = 0
for key, value in pairs(squares) do
	walked = walked + value + key % 7
end
return hits * 1000 + sum % 1000 + walked, 0
