#!/usr/bin/env bash
# Fails, listing them, when a source under src/ includes a header of a folder that is not below
# its own in the layer order of src/README.md. Run by CTest.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
declare -A rank=(
    [main]=8 [cli]=7 [check]=6 [fixer]=6 [format]=5 [rules]=4 [linters]=4 [output]=3 [genome]=3
    [input]=2 [diagnostics]=2 [utils]=1
)
status=0
while IFS= read -r -d '' file; do
    from=${file#src/}
    from=${from%%/*}
    [ -n "${rank[$from]:-}" ] || { echo "$file: folder '$from' has no layer in tools/check_layers.sh" >&2; status=1; continue; }
    while IFS= read -r target; do
        to=${target%%/*}
        [ "$to" = "$from" ] && continue
        if [ -z "${rank[$to]:-}" ] || [ "${rank[$to]}" -ge "${rank[$from]}" ]; then
            echo "$file includes \"$target\": $from may not depend on $to" >&2
            status=1
        fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find src -name '*.h' -o -name '*.cc' | sort | tr '\n' '\0')
exit $status
