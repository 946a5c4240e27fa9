-- Records: an array of 200,000 records (an integer, a float and a text
-- field, each record a table), filled, updated in five passes, then summed.
local r = {}
for i = 0, 199999 do
  r[i] = {id = i, value = i * 0.5, tag = "k" .. tostring(i % 97)}
end
for p = 1, 5 do
  for i = 0, 199999 do
    local x = r[i]
    x.value = x.value + x.id % 7 - p
    x.id = x.id + 3
  end
end
local total, ids, hits = 0.0, 0, 0
for i = 0, 199999 do
  local x = r[i]
  total = total + x.value
  ids = ids + x.id
  if string.sub(x.tag, 2, 2) == "5" then hits = hits + 1 end
end
print(total, ids, hits)
