#!/usr/bin/env bash
# Builds parlox with its tests and runs every test: the engine tests, the
# in-process GUI tests and the end-to-end tests (each starts its own private
# Xvfb), then the engine tests again under AddressSanitizer and UBSan, and
# finally the program alone with clang++, warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPARLOX_SANITIZE=ON -DPARLOX_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs" --target engine_tests
ctest --test-dir build-asan --output-on-failure -j"$jobs" -L '^engine$'

# Without precompiled headers, so that every file of the program is seen to
# include what it uses.
CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARLOX_TESTS=OFF \
  -DPARLOX_BENCH=OFF -DPARLOX_PCH=OFF -DCMAKE_CXX_FLAGS=-Werror >/dev/null
cmake --build build-clang -j"$jobs" --target parlox
