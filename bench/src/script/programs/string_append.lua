-- 100,000 numbers appended one by one, each through tostring, into one text.
local text = ""
for i = 0, 100000 - 1 do
	text = text .. tostring(i)
end
return #text, 0
