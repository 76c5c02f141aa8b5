#!/usr/bin/env bash
# Start-up of the program against a bare Qt program of the same widgets:
# median time from launch to the first paint of the main window, and median
# peak memory, over several runs. Prints figures; asserts nothing.
# Usage: bench/startup.sh BUILD_DIR [RUNS]   (an optimised build, e.g. build/bench)
set -euo pipefail
build=${1:?build directory}
runs=${2:-15}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} QT_QPA_PLATFORMTHEME=
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The two programs run in turn, so that whatever else the machine does
# falls on both alike.
measure() {
    local kestrum="" bare=""
    for _ in $(seq "$runs"); do
        kestrum+="$(KESTRUM_BENCH_T0=$(date +%s%N) "$build/bench/startup_kestrum" 2>/dev/null)"$'\n'
        bare+="$(KESTRUM_BENCH_T0=$(date +%s%N) "$build/bench/startup_bare" 2>/dev/null)"$'\n'
    done
    for lines in "$kestrum" "$bare"; do
        lines=$(grep . <<<"$lines")
        echo "$(awk '{ print $2 }' <<<"$lines" | median) $(awk '{ print $4 }' <<<"$lines" | median)"
    done
}

"$build/bench/startup_kestrum" >/dev/null 2>&1; "$build/bench/startup_bare" >/dev/null 2>&1 # warm caches
{ read -r kt km; read -r bt bm; } < <(measure)
printf '%-10s %14s %14s\n' "" "first paint ms" "peak RSS KiB"
printf '%-10s %14s %14s\n' kestrum "$kt" "$km" bare-qt "$bt" "$bm"
awk -v kt="$kt" -v bt="$bt" -v km="$km" -v bm="$bm" \
    'BEGIN { printf "%-10s %14.2f %14.2f\n", "ratio", kt / bt, km / bm }'
