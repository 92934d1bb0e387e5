-- Word counting with a table over a generated text of 20,000 words
-- (800 distinct), split by searching for each space.
local stems = {"ash", "birch", "cedar", "elm", "fir", "hazel", "larch", "oak"}
local text = ""
local word = 0
for line = 0, 199 do
	local row = ""
	for w = 0, 99 do
		row = row .. stems[(word * 7) % 8 + 1] .. tostring(word % 100) .. " "
		word = word + 1
	end
	text = text .. row
end
local counts = {}
local start = 1
local space = string.find(text, " ", start, true)
while space do
	local found = string.sub(text, start, space - 1)
	counts[found] = (counts[found] or 0) + 1
	start = space + 1
	space = string.find(text, " ", start, true)
end
local distinct, total = 0, 0
for _, v in pairs(counts) do
	distinct = distinct + 1
	total = total + v
end
return distinct * 100000 + total, 0
