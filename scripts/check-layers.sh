#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder above it. Layers, lowest first:
# checks, core, ports, controls, monitor, app.
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(checks core ports controls monitor app)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
status=0
for folder in "${layers[@]}"; do
    while IFS= read -r line; do
        file=${line%%:*}
        target=$(sed -E 's/.*#include "([a-z]+)\/.*/\1/' <<<"$line")
        [[ -n ${rank[$target]+x} ]] || continue
        if (( rank[$target] > rank[$folder] )); then
            echo "layer violation: $file includes $target/ (above $folder/)"
            status=1
        fi
    done < <(grep -rnE '^#include "[a-z]+/' "$folder" --include='*.cpp' --include='*.h' || true)
done
# The lowest layer builds without Qt.
if grep -rnE '^#include <Q' checks --include='*.cpp' --include='*.h'; then
    echo "layer violation: checks/ includes Qt"
    status=1
fi
exit $status
