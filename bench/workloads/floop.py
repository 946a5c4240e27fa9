def main():
    s = 0.0
    for i in range(1, 10000001):
        s = s + (i * 3) % 7 - i / 4
    print(s)


main()
