# Text records, read as the converter reads its input: 300,000 lines of a
# 10-character capture history and a count, separated by one or two blanks.
# Double blanks are collapsed (find and replace), the fields are cut out with
# find and slices (no split, no regular expression), the history characters
# are tallied by occasion and the counts summed. The lines come from a small
# linear congruential generator whose products stay inside 32 bits, so every
# language draws the same lines.
def main():
    lines = [None] * 300000
    seed = 1
    for k in range(300000):
        h = ""
        for i in range(10):
            seed = (seed * 1229 + 1) % 1048576
            h = h + "0AB"[seed // 1024 % 3]
        seed = (seed * 1229 + 1) % 1048576
        if seed // 1024 % 4 == 0:
            h = h + "  "
        else:
            h = h + " "
        seed = (seed * 1229 + 1) % 1048576
        lines[k] = h + str(seed // 1024 % 1000)
    tally = [[0, 0, 0] for _ in range(10)]
    total = 0
    for k in range(300000):
        s = lines[k]
        while s.find("  ") >= 0:
            s = s.replace("  ", " ")
        p = s.find(" ")
        h = s[:p]
        total = total + int(s[p + 1:])
        for i in range(10):
            c = "0AB".find(h[i])
            tally[i][c] = tally[i][c] + 1
    for row in tally:
        print(row[0], row[1], row[2])
    print(total)


main()
