-- CPU-bound work of the kind a game's logic does: calls, arithmetic, tables, strings.
-- Runs the same under the stock lua5.1 and under orvane-cli (Lua 5.0 library names).
local function fib (n)
  if n < 2 then return n end
  return fib (n - 1) + fib (n - 2)
end
local calls = fib (27)

local t = {}
for i = 1, 300000 do table.insert (t, i * 2) end
local sum = 0
for i = 1, table.getn (t) do sum = sum + t[i] end
table.sort (t, function (a, b) return a > b end)

local parts = {}
for i = 1, 30000 do
  parts[i] = string.format ("%d:%s", i, string.rep ("x", math.mod (i, 7)))
end
local joined = table.concat (parts, ",")
local numbers = 0
for w in string.gfind (joined, "%d+") do numbers = numbers + 1 end
local replaced = string.gsub (joined, "x+", function (m) return string.upper (m) end)

print (calls, sum, numbers, string.len (replaced))
