#!/usr/bin/env bash
# Builds Kestrum with AddressSanitizer and UndefinedBehaviorSanitizer, runs
# clang-tidy and cppcheck over the sources, builds the .deb package and checks
# that what it installs starts and exits cleanly, and last runs every test
# headless, so that CTest's summary closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --dev
cmake --preset asan
cmake --build --preset asan
scripts/lint.sh build/asan
packaging/check-deb.sh
ctest --preset asan -j "$(nproc)"
