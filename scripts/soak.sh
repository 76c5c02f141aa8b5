#!/usr/bin/env bash
# Runs the whole test suite N times, several runs side by side, to show that
# it gives the same answer every time. Each run has a scratch folder of its
# own, outside the build tree, for CTest's records and every temporary file
# (the tests' homes included), so parallel runs share no state. Ends with one
# line: "N passed, M failed", counting runs.
# Usage: scripts/soak.sh N [BUILD-DIR]   (default build/asan, configured and
# built first with the asan preset; another folder must be built already)
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: scripts/soak.sh N [BUILD-DIR]"
runs=${1:-}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "$usage (N: how many runs, at least 1)" >&2; exit 2; }
build=${2:-build/asan}
if [ "$build" = build/asan ]; then
    cmake --preset asan >/dev/null
    cmake --build --preset asan | grep -v '^\[' || true
fi
[ -f "$build/CTestTestfile.cmake" ] || { echo "soak: $build has no tests: configure and build it first" >&2; exit 2; }
build=$(cd "$build" && pwd)

# Four tests at a time in each run, as many runs at a time as the cores allow.
jobs_per_run=4
side_by_side=$(($(nproc) / jobs_per_run))
[ $side_by_side -ge 1 ] || side_by_side=1

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestrum-soak.XXXXXX")
echo "soak: $runs runs of $build, $side_by_side at a time; logs in $scratch"

run_one() {
    local k=$1 dir=$scratch/run-$1
    mkdir -p "$dir/tmp"
    # A test folder of the run's own that holds the build's tests, so that
    # CTest keeps this run's records here and not in the build tree.
    echo "subdirs(\"$build\")" >"$dir/CTestTestfile.cmake"
    if TMPDIR=$dir/tmp ctest --test-dir "$dir" -j $jobs_per_run --timeout 300 --no-tests=error \
        --output-on-failure >"$dir/log" 2>&1; then
        rm -rf "$dir"
        echo "run $k passed"
    else
        echo "run $k FAILED: $(grep -E '^\s+[0-9]+ - ' "$dir/log" | sed 's/^ *[0-9]* - //' | paste -sd ' ' -) (log: $dir/log)"
    fi
}

results=$scratch/results
: >"$results"
running=0
for k in $(seq 1 "$runs"); do
    if [ $running -ge $side_by_side ]; then
        wait -n
        running=$((running - 1))
    fi
    run_one "$k" | tee -a "$results" &
    running=$((running + 1))
done
wait

passed=$(grep -c ' passed$' "$results" || true)
failed=$((runs - passed))
[ $failed -gt 0 ] || rm -rf "$scratch"
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
