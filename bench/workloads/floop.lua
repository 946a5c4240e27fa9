local s = 0.0
for i = 1, 10000000 do
  s = s + (i * 3) % 7 - i / 4
end
print(s)
