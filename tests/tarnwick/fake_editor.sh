#!/bin/sh
# Stands in for the user's text editor in the converter's window tests: notes
# the files it was asked to open in the log named by TARNWICK_TEST_LOG.
printf 'editor %s\n' "$*" >> "${TARNWICK_TEST_LOG:-tarnwick-test.log}"
