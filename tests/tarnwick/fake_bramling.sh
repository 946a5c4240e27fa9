#!/bin/sh
# Stands in for the analysis program in the converter's window tests: keeps
# the line it reads on standard input in bramling.stdin, notes its run in
# the log named by TARNWICK_TEST_LOG and writes a listing, bramling.out.
IFS= read -r line
printf '%s\n' "$line" > bramling.stdin
printf 'bramling %s\n' "$line" >> "${TARNWICK_TEST_LOG:-tarnwick-test.log}"
printf 'listing for %s\n' "$line" > bramling.out
