def main():
    s = ""
    for i in range(1, 1000001):
        s += str(i) + ","
    p = 0
    n = 0
    total = 0.0
    while True:
        q = s.find(",", p)
        if q < 0:
            break
        total += float(s[p:q])
        n += 1
        p = q + 1
    print(n, total)


main()
