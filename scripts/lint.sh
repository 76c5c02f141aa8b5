#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy), cppcheck, the include check (includes.sh)
# and a clang-format check on the program's own sources; any finding fails.
# Qt's moc and rcc output is not looked at.
# Usage: scripts/lint.sh [BUILD-DIR]   (default build/asan, already built, so
# that its compile_commands.json and generated .moc files exist)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/asan}
[ -f "$build/compile_commands.json" ] || { echo "lint: no $build/compile_commands.json: configure and build first" >&2; exit 1; }

source_dirs=(app dice notes sheets about tests bench fuzz)
existing=()
for dir in "${source_dirs[@]}"; do [ -d "$dir" ] && existing+=("$dir"); done
mapfile -t sources < <(find "${existing[@]}" -name '*.cpp' | sort)
dirs_regex=$(IFS='|'; echo "${existing[*]}")

status=0
jobs=$(nproc)

# Turns a tool's line per file checked into "TOOL: K of N files" every
# EVERY-th file and at the last, so a long run shows how far it has gone.
# Counted in the shell, which reads a pipe a line at a time: awk may read it
# a buffer at a time (Debian's mawk does), which held the lines back in
# bursts a minute apart.
# Usage: progress TOOL TOTAL PATTERN EVERY
progress() {
    local tool=$1 total=$2 pattern=$3 every=$4 k=0 line
    while IFS= read -r line || [ -n "$line" ]; do
        [[ $line =~ $pattern ]] || continue
        k=$((k + 1))
        if ((k % every == 0 || k == total)); then echo "$tool: $k of $total files"; fi
    done
}

# Only the files the build compiles: a fuzz target outside the fuzz preset has
# no compile command to check it with.
tidy_files=$(grep -oE "\"file\": \"$PWD/($dirs_regex)/[^\"]*\\.cpp\"" "$build/compile_commands.json" | sort -u | wc -l)
echo "clang-tidy: $tidy_files files"
# run-clang-tidy names each file as it finishes it, a file every few
# seconds: each is shown as it comes (Python would hold its lines back in a
# pipe, and show them in bursts a minute apart, without PYTHONUNBUFFERED).
{ PYTHONUNBUFFERED=1 timeout 600 run-clang-tidy -p "$build" -j "$jobs" -quiet "^$PWD/($dirs_regex)/.*\\.cpp\$" 2>&1 \
    || echo "lint: clang-tidy failed"; } \
    | tee "$build/clang-tidy.log" | progress clang-tidy "$tidy_files" '^clang-tidy.* -quiet /' 1
grep -q '^lint: clang-tidy failed' "$build/clang-tidy.log" && status=1
# run-clang-tidy repeats each finding once per file that includes the header.
sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E ': (warning|error):' | sort -u || true
[ $status -eq 0 ] || echo "clang-tidy: findings above (whole log: $build/clang-tidy.log)"

echo "cppcheck: ${#sources[@]} files"
# Sources include project headers by their path from the top folder.
includes=(-I.)
# The first library corrects cppcheck's Qt library, which comes second so
# that ours wins (see the file). Its findings go to the error stream; its
# count of files checked becomes the progress.
{ timeout 300 cppcheck --std=c++17 -j "$jobs" \
    --enable=warning,performance,portability --inline-suppr --error-exitcode=1 \
    --library=scripts/cppcheck-qt.cfg --library=qt \
    "${includes[@]}" "${sources[@]}" || echo "lint: cppcheck failed"; } \
    | tee "$build/cppcheck.log" | progress cppcheck "${#sources[@]}" '^[0-9]+/[0-9]+ files checked' 10
grep -q '^lint: cppcheck failed' "$build/cppcheck.log" && status=1

# No two files lean on each other, and no layer includes one above it.
scripts/includes.sh || status=1

echo "clang-format"
# Every source keeps the committed style.
find "${existing[@]}" -name '*.cpp' -o -name '*.h' | sort | xargs clang-format --dry-run --Werror || status=1

[ $status -eq 0 ] && echo "lint: no findings"
exit $status
