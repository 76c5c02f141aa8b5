#!/usr/bin/env bash
# Checks how the program's files include one another; any finding fails.
# - No two files lean on each other: where a.h or a.cpp includes b.h,
#   neither b.h nor b.cpp includes a.h; nor does a longer ring of files.
# - A library's files include only the headers of that library and of the
#   libraries it links, directly or through others (target_link_libraries
#   in the CMakeLists.txt files): a folder includes its own headers and
#   those of the layers below it, never of a layer above.
# Tests, benchmarks and fuzz targets sit above every library: only the
# first check looks at them.
# Usage: scripts/includes.sh
set -euo pipefail
cd "$(dirname "$0")/.."

library_dirs=(app dice notes sheets about)
source_dirs=("${library_dirs[@]}" tests bench fuzz)
status=0

# Each target's sources and the libraries it links, read from the
# CMakeLists.txt files: a command's arguments run to its closing parenthesis.
declare -A owner links
while IFS= read -r cmake; do
    dir=$(dirname "$cmake")
    flat=$(sed 's/#.*//' "$cmake" | tr '\n' ' ')
    while read -r -a words; do
        [ ${#words[@]} -gt 0 ] || continue
        for word in "${words[@]:1}"; do
            case $word in *.cpp | *.h) owner[$dir/$word]=${words[0]} ;; esac
        done
    done < <(grep -oE '(qt_)?add_(library|executable)\([^)]*\)' <<<"$flat" | sed -E 's/^[a-z_]+\(//; s/\)$//')
    while read -r -a words; do
        [ ${#words[@]} -gt 0 ] || continue
        for word in "${words[@]:1}"; do
            case $word in kestrum_*) links[${words[0]}]+=" $word" ;; esac
        done
    done < <(grep -oE 'target_link_libraries\([^)]*\)' <<<"$flat" | sed -E 's/^[a-z_]+\(//; s/\)$//')
done < <(find "${library_dirs[@]}" -name CMakeLists.txt | sort)

# What a target may include: itself and everything it links, transitively.
declare -A reach
reachable() {
    local target=$1 seen=" $1 " queue=("$1") next dep
    while [ ${#queue[@]} -gt 0 ]; do
        next=${queue[0]}
        queue=("${queue[@]:1}")
        for dep in ${links[$next]:-}; do
            [[ $seen == *" $dep "* ]] && continue
            seen+="$dep "
            queue+=("$dep")
        done
    done
    reach[$target]=$seen
}
for target in $(printf '%s\n' "${owner[@]}" | sort -u); do reachable "$target"; done

# Every project include: "FILE HEADER", by the header's path from the top
# (a test's own helpers are named from its folder).
edges=$(find "${source_dirs[@]}" -name '*.cpp' -o -name '*.h' | sort | while read -r file; do
    sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file" | while read -r header; do
        if [ -f "$header" ]; then
            echo "$file $header"
        elif [ -f "$(dirname "$file")/$header" ]; then
            echo "$file $(dirname "$file")/$header"
        fi
    done
done)

while read -r file header; do
    [ -n "$file" ] || continue
    library=${owner[$file]:-}
    if [ -z "$library" ]; then
        case $file in tests/* | bench/* | fuzz/*) continue ;; esac
        echo "includes: $file belongs to no library or program in its CMakeLists.txt"
        status=1
        continue
    fi
    used=${owner[$header]:-}
    if [ -z "$used" ]; then
        echo "includes: $file includes $header, which no library lists"
        status=1
    elif [[ ${reach[$library]} != *" $used "* ]]; then
        echo "includes: $file ($library) includes $header of $used, a layer it does not link"
        status=1
    fi
done <<<"$edges"

# The same includes between units (a file's path without .h or .cpp).
unit_edges=$(while read -r file header; do
    [ -n "$file" ] || continue
    from=${file%.*} to=${header%.*}
    [ "$from" != "$to" ] && echo "$from $to"
done <<<"$edges" | sort -u)
while read -r from to; do
    [ -n "$from" ] || continue
    if [[ $from < $to ]] && grep -qxF "$to $from" <<<"$unit_edges"; then
        echo "includes: $from and $to include each other's headers"
        status=1
    fi
done <<<"$unit_edges"
if ! loops=$(tsort <<<"$unit_edges" 2>&1 >/dev/null) || [ -n "$loops" ]; then
    # tsort names each ring it breaks, a file a line.
    echo "includes: files that include one another in a ring:"
    sed -E 's/^tsort: //; s/^-: input contains a loop:$/ring:/; s/^/  /' <<<"$loops"
    status=1
fi

[ $status -eq 0 ] && echo "includes: no findings"
exit $status
