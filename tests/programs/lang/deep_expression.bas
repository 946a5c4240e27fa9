' expressions deeper than the evaluator's stacks are split into streams
DIM x AS DOUBLE, s AS STRING
x = 1 + (2 + (3 + (4 + (5 + (6 + (7 + (8 + (9 + (10 + (11 + 12))))))))))
PRINT x
s = "a" + ("b" + ("c" + ("d" + ("e" + ("f" + ("g" + ("h" + ("i" + "j"))))))))
PRINT s
PRINT LEN(s) * (1 + (2 * (3 + (4 * (5 + (6 * (7 + (8 * (9 + 1)))))))))
