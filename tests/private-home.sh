#!/bin/sh
# Runs a test with a home, runtime and configuration folder of its own, made
# fresh for this one run under $TMPDIR and removed after it: no test touches
# a user's files, finds what an earlier run left behind, or shares them with
# another copy of itself running at the same time.
root=$(mktemp -d "${TMPDIR:-/tmp}/kestrum-test.XXXXXX") || exit 1
trap 'rm -rf "$root"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkdir -m 700 "$root/runtime"
mkdir "$root/config"
export HOME="$root" XDG_RUNTIME_DIR="$root/runtime" XDG_CONFIG_HOME="$root/config"
"$@"
status=$?
exit $status
