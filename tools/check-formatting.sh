#!/usr/bin/env bash
# Fails when clang-format would change one of our C++ sources (style: .clang-format at
# the source root). Third-party code (formats/vst2sdk) and build trees are left out.
# Another clang-format than 14 formats some constructs differently: the check then
# reports itself skipped (exit 77) rather than failing on the formatter's version.
# Usage: check-formatting.sh <source root> [clang-format]
set -u
root=${1:?source root}
clang_format=${2:-clang-format}

version=$("$clang_format" --version 2>/dev/null | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
if [ "$version" != 14 ]; then
    echo "clang-format 14 not found (have: ${version:-none}): formatting not checked"
    exit 77
fi

cd "$root" || exit 2
folders=()
for folder in engine params processor formats gui editor render resources tests bench tools; do
    [ -d "$folder" ] && folders+=("$folder")
done
find "${folders[@]}" -path formats/vst2sdk -prune -o \( -name '*.h' -o -name '*.cpp' \) -type f -print0 \
    | xargs -0 -r -n 50 "$clang_format" --dry-run -Werror --style=file
