-- Five bodies with vector members under their mutual gravity, 1,000,000
-- steps of 0.01: a heavy centre and four lighter bodies on near-circular
-- paths. Vectors are tables of three numbers.
local sqrt = math.sqrt
local function Body(x, y, z, vx, vy, vz, mass)
	return {pos = {x, y, z}, vel = {vx, vy, vz}, mass = mass}
end
local bodies = {
	Body(0, 0, 0, 0, 0, 0, 40),
	Body(4, 0, 0.5, 0, 3.16227766, 0, 0.01),
	Body(0, 6, -0.5, -2.58198890, 0, 0, 0.02),
	Body(-8, 0, 0.25, 0, -2.23606798, 0, 0.005),
	Body(0, -10, 0, 2, 0, 0.1, 0.03),
}
local function energy()
	local e = 0
	for i = 1, 5 do
		local a = bodies[i]
		local v = a.vel
		e = e + 0.5 * a.mass * (v[1] * v[1] + v[2] * v[2] + v[3] * v[3])
		for j = i + 1, 5 do
			local b = bodies[j]
			local dx = a.pos[1] - b.pos[1]
			local dy = a.pos[2] - b.pos[2]
			local dz = a.pos[3] - b.pos[3]
			e = e - a.mass * b.mass / sqrt(dx * dx + dy * dy + dz * dz)
		end
	end
	return e
end
local function advance(dt)
	for i = 1, 5 do
		local a = bodies[i]
		for j = i + 1, 5 do
			local b = bodies[j]
			local dx = a.pos[1] - b.pos[1]
			local dy = a.pos[2] - b.pos[2]
			local dz = a.pos[3] - b.pos[3]
			local d2 = dx * dx + dy * dy + dz * dz
			local mag = dt / (d2 * sqrt(d2))
			local am = b.mass * mag
			local bm = a.mass * mag
			local av = a.vel
			local bv = b.vel
			av[1] = av[1] - dx * am
			av[2] = av[2] - dy * am
			av[3] = av[3] - dz * am
			bv[1] = bv[1] + dx * bm
			bv[2] = bv[2] + dy * bm
			bv[3] = bv[3] + dz * bm
		end
	end
	for k = 1, 5 do
		local c = bodies[k]
		local p = c.pos
		local v = c.vel
		p[1] = p[1] + v[1] * dt
		p[2] = p[2] + v[2] * dt
		p[3] = p[3] + v[3] * dt
	end
end
local before = energy()
for n = 1, 1000000 do
	advance(0.01)
end
return math.floor(-before * 1000), energy()
