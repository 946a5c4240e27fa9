def main():
    flags = bytearray(5000001)
    count = 0
    for i in range(2, 5000001):
        if flags[i] == 0:
            count += 1
            if i <= 2236:
                for j in range(i * i, 5000001, i):
                    flags[j] = 1
    print(count)
    a = [0.0] * 1000000
    for i in range(1000000):
        a[i] = i * 0.5
    total = 0.0
    for i in range(1000000):
        total += a[i]
    print(total)


main()
