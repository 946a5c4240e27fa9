local flags = {}
for i = 0, 5000000 do flags[i] = 0 end
local count = 0
for i = 2, 5000000 do
  if flags[i] == 0 then
    count = count + 1
    if i <= 2236 then
      for j = i * i, 5000000, i do flags[j] = 1 end
    end
  end
end
print(count)
local a = {}
for i = 0, 999999 do a[i] = i * 0.5 end
local total = 0.0
for i = 0, 999999 do total = total + a[i] end
print(total)
