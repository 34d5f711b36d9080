#!/usr/bin/env bash
# Fails, listing them, when a source under src/ includes a header of a folder that is not below
# its own in the layer order of src/README.md. Run by CTest.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
# The subfolders of input are layered among themselves, all below the folders above input.
declare -A rank=(
    [main]=80 [cli]=70 [check]=60 [fixer]=60 [format]=50 [rules]=40 [linters]=40 [output]=30
    [genome]=30 [input/lines]=24 [input/hts]=23 [input/bgzf]=22 [input/gzip]=21 [input]=20
    [diagnostics]=20 [utils]=10
)
# Sets `folder` to the folder of a path below src/ (or of an include): its first folder, or
# input/SUB.
set_folder() {
    local first=${1%%/*} rest=${1#*/}
    if [ "$first" = input ] && [ "${rest%%/*}" != "$rest" ]; then
        folder="input/${rest%%/*}"
    else
        folder=$first
    fi
}
status=0
while IFS= read -r -d '' file; do
    set_folder "${file#src/}"
    from=$folder
    [ -n "${rank[$from]:-}" ] || { echo "$file: folder '$from' has no layer in tools/check_layers.sh" >&2; status=1; continue; }
    while IFS= read -r target; do
        set_folder "$target"
        to=$folder
        [ "$to" = "$from" ] && continue
        # A test of a decoder may read its text through the line source.
        [[ "$file" == *_test.cc && "$from" == input* && "$to" == input* ]] && continue
        if [ -z "${rank[$to]:-}" ] || [ "${rank[$to]}" -ge "${rank[$from]}" ]; then
            echo "$file includes \"$target\": $from may not depend on $to" >&2
            status=1
        fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find src -name '*.h' -o -name '*.cc' | sort | tr '\n' '\0')
exit $status
