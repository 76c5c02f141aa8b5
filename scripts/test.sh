#!/usr/bin/env bash
# Builds Kestrum with AddressSanitizer and UndefinedBehaviorSanitizer, and
# once more with every -Wall -Wextra warning an error, runs
# clang-tidy and cppcheck over the sources, builds the .deb package and checks
# that what it holds starts and exits cleanly (unpacked into a scratch
# folder, never installed), and last runs every test headless, so that
# CTest's summary closes the output. Each phase names itself as it starts and
# shows its progress.
set -euo pipefail
cd "$(dirname "$0")/.."
phase() { echo "== $*"; }
phase "packages the build and the checks need"
scripts/deps.sh --dev
phase "building with the sanitizers (build/asan)"
cmake --preset asan
cmake --build --preset asan
phase "building with every -Wall -Wextra warning an error (build/warnings)"
cmake --preset warnings
cmake --build --preset warnings
phase "static checks"
scripts/lint.sh build/asan
phase "the .deb package"
packaging/check-deb.sh
phase "tests"
ctest --preset asan -j "$(nproc)"
