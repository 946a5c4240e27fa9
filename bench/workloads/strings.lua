local parts = {}
for i = 1, 1000000 do parts[#parts + 1] = tostring(i) .. "," end
local s = table.concat(parts)
local p, n, total = 1, 0, 0.0
while true do
  local q = string.find(s, ",", p, true)
  if not q then break end
  total = total + tonumber(string.sub(s, p, q - 1))
  n = n + 1
  p = q + 1
end
print(n, total)
