#!/usr/bin/env bash
# Builds an optimised Kestrum and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release
cmake --build --preset release
exec build/release/app/kestrum
