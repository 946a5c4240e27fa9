-- Text records, read as the converter reads its input: 300,000 lines of a
-- 10-character capture history and a count, separated by one or two blanks.
-- Double blanks are collapsed (plain find, gsub of a pattern without magic
-- characters), the fields are cut out with plain find and sub (no pattern
-- captures), the history characters are tallied by occasion and the counts
-- summed. The lines come from a small linear congruential generator whose
-- products stay inside 32 bits, so every language draws the same lines.
local find, sub, gsub = string.find, string.sub, string.gsub
local lines = {}
local seed = 1
for k = 1, 300000 do
  local h = ""
  for i = 1, 10 do
    seed = (seed * 1229 + 1) % 1048576
    local d = seed // 1024 % 3 + 1
    h = h .. sub("0AB", d, d)
  end
  seed = (seed * 1229 + 1) % 1048576
  if seed // 1024 % 4 == 0 then h = h .. "  " else h = h .. " " end
  seed = (seed * 1229 + 1) % 1048576
  lines[k] = h .. tostring(seed // 1024 % 1000)
end
local tally = {}
for i = 1, 10 do tally[i] = {0, 0, 0} end
local total = 0
for k = 1, 300000 do
  local s = lines[k]
  while find(s, "  ", 1, true) do
    s = gsub(s, "  ", " ")
  end
  local p = find(s, " ", 1, true)
  local h = sub(s, 1, p - 1)
  total = total + tonumber(sub(s, p + 1))
  for i = 1, 10 do
    local c = find("0AB", sub(h, i, i), 1, true)
    local row = tally[i]
    row[c] = row[c] + 1
  end
end
for i = 1, 10 do
  local row = tally[i]
  print(row[1], row[2], row[3])
end
print(total)
