-- 10,000,000 method calls: half through the subclass's override, half
-- calling the base table's function directly.
local Counter = {}
Counter.__index = Counter
function Counter.Step(self, x)
	return x + 1
end
local Faster = setmetatable({}, {__index = Counter})
Faster.__index = Faster
function Faster.Step(self, x)
	return x + 2
end
function Faster.RunPlain(self, n)
	local sum = 0
	for i = 0, n - 1 do
		sum = Counter.Step(self, sum)
	end
	return sum
end
local c = setmetatable({}, Faster)
local f = setmetatable({}, Faster)
local sum = 0
for i = 0, 5000000 - 1 do
	sum = c:Step(sum)
end
return sum + f:RunPlain(5000000), 0
