#!/usr/bin/env bash
# Builds Kestrum with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test headless; then builds the .deb package and checks that what it
# installs starts and exits cleanly, and runs clang-tidy and cppcheck over
# the sources.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --dev
cmake --preset asan
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"
packaging/check-deb.sh
scripts/lint.sh build/asan
