#!/usr/bin/env bash
# Builds Kestrum with AddressSanitizer and UndefinedBehaviorSanitizer, every
# -Wall -Wextra warning in the project's own code an error, runs clang-tidy
# and cppcheck over the sources, builds the .deb package and checks that what
# it holds starts and exits cleanly (unpacked into a scratch folder, never
# installed), and last runs every test headless, so that
# CTest's summary closes the output. Each phase names itself as it starts and
# shows its progress.
set -euo pipefail
cd "$(dirname "$0")/.."
phase() { echo "== $*"; }
phase "packages the build and the checks need"
scripts/deps.sh --dev
phase "building with the sanitizers, every warning an error (build/asan)"
cmake --preset asan
cmake --build --preset asan
phase "static checks"
scripts/lint.sh build/asan
phase "the .deb package"
packaging/check-deb.sh
phase "tests"
ctest --preset asan -j "$(nproc)"
