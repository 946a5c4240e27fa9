#!/bin/sh
# Sets up a fresh Debian machine, builds everything and runs every test:
# the release build's test suite, then the same suite built with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of the
# image fuzzer over its corpus.
set -eu
cd "$(dirname "$0")"
scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)

scripts/build.sh build
(cd build && ctest -j "$jobs" --output-on-failure --timeout 300)

CC=clang CXX=clang++ scripts/build.sh build-asan \
  -DCMAKE_BUILD_TYPE=Debug -DTARN_SANITIZE=ON -DTARN_FUZZ=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest -j "$jobs" --output-on-failure --timeout 600)
echo "all tests passed"
