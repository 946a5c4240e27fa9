# Records: an array of 200,000 records (an integer, a float and a text
# field), filled, updated in five passes, then summed. A class with
# __slots__ is the record (of the idiomatic forms, as fast as a list of
# lists here and closer to a record).
class Rec:
    __slots__ = ("id", "value", "tag")

    def __init__(self, id, value, tag):
        self.id = id
        self.value = value
        self.tag = tag


def main():
    r = [Rec(i, i * 0.5, "k" + str(i % 97)) for i in range(200000)]
    for p in range(1, 6):
        for x in r:
            x.value = x.value + x.id % 7 - p
            x.id = x.id + 3
    total = 0.0
    ids = 0
    hits = 0
    for x in r:
        total = total + x.value
        ids = ids + x.id
        if x.tag[1] == "5":
            hits = hits + 1
    print(total, ids, hits)


main()
