#!/usr/bin/env bash
# The include-rules check on small trees of its own: each case plants one file
# with one include and says whether the check must pass (0) or fail (1).
# Usage: include_rules_test.sh <check script>
set -u
check=${1:?check script}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# case <expected status> <file in the tree> <include line>
case_() {
    local expected=$1 file=$2 line=$3 tree
    tree=$(mktemp -d "$scratch/tree.XXXX")
    mkdir -p "$tree/engine/primitives" "$tree/engine/eq"
    mkdir -p "$(dirname "$tree/$file")"
    printf '#pragma once\n\n%s\n' "$line" > "$tree/$file"
    "$check" "$tree" > "$tree.out" 2>&1
    local status=$?
    if [ "$status" -ne "$expected" ]; then
        echo "FAILED: $file with '$line': status $status, expected $expected"
        sed 's/^/    /' "$tree.out"
        failures=$((failures + 1))
    fi
}

# Down the engine's layers: allowed.
case_ 0 engine/eq/Engine.h '#include "engine/live/LiveFirChain.h"'
case_ 0 engine/eq/Engine.cpp '#include "engine/primitives/SampleTypes.h"'
case_ 0 engine/live/Chain.h '#include "engine/bands/EQBandSet.h"'
case_ 0 engine/bands/Set.cpp '#include "engine/stages/OutputStage.h"'
case_ 0 engine/oversampling/Filters.h '#include "engine/fir/FirSums.h"'
case_ 0 engine/stages/Stage.h '#include "engine/primitives/EngineModes.h"'
case_ 0 engine/fir/Sums.cpp '#include "engine/fir/FirKernels.h"'
# Up the engine's layers: refused, however the include is spelled.
case_ 1 engine/primitives/Types.h '#include "engine/filters/FilterSections.h"'
case_ 1 engine/fir/FirFilter.h '#include "engine/oversampling/Oversampling.h"'
case_ 1 engine/stages/OutputStage.h '#include "engine/eq/EngineModes.h"'
case_ 1 engine/bands/Set.h '  #  include <engine/live/LiveSettings.h>'
case_ 1 engine/live/Chain.cpp '#include "engine/eq/EQEngine.h"'
case_ 1 engine/oversampling/Filters.cpp '#include "engine/stages/SoftGainCell.h"'
# A sub-folder without a place in the layers.
case_ 1 engine/extras/Extra.h '#include "engine/primitives/SampleTypes.h"'
# The rules between the source folders still hold.
case_ 1 engine/eq/Engine.cpp '#include "params/parameters/Parameter.h"'
case_ 1 editor/Panel.cpp '#include "engine/eq/EQEnginePair.h"'
case_ 0 editor/Panel.cpp '#include "processor/DataInterface.h"'

if [ "$failures" -ne 0 ]; then
    echo "$failures include-rules case(s) failed"
    exit 1
fi
echo "every include-rules case behaved"
