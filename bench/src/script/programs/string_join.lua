-- 100,000 number texts kept in a table, then joined with commas.
local parts = {}
for i = 0, 100000 - 1 do
	parts[#parts + 1] = tostring(i)
end
local joined = table.concat(parts, ",")
return #joined, 0
