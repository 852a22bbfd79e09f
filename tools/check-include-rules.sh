#!/usr/bin/env bash
# Fails when a source includes a folder its layer must not see:
#   engine/     the DSP alone: nothing of params/, processor/, gui/ or editor/
#   params/     the parameter framework: nothing of engine/, processor/, gui/ or editor/
#   processor/  what a host talks to: nothing of editor/ (the plug-in target hands it
#               the editor factory); of gui/ only the typefaces it releases (gui/text)
#               and the embedded data it reads the factory presets from
#               (gui/resources), both built without the widget toolkit
#   gui/        the widget toolkit: nothing of processor/, editor/ or engine/, and of
#               params/ only Parameter.h (a widget knows only its Parameter)
#   editor/     reads the engine only through the processor's DataInterface: no engine/
# Inside engine/ the sub-folders stand in layers, each seeing only those below it:
#   primitives < filters < fir < oversampling < stages < bands < live < eq
# and every sub-folder must have its place in that order.
# Usage: check-include-rules.sh <source root>
set -u
root=${1:?source root}
status=0

# check <folder> <forbidden folders> [<allowed paths inside them>]
check() {
    local folder=$1 forbidden=$2 allowed=${3:-}
    [ -d "$root/$folder" ] || return 0
    local found
    found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($forbidden)/" \
        --include='*.h' --include='*.cpp' "$root/$folder")
    if [ -n "$found" ] && [ -n "$allowed" ]; then
        found=$(grep -vE "#[[:space:]]*include[[:space:]]*[\"<]($allowed)[\">]" <<< "$found")
    fi
    if [ -n "$found" ]; then
        echo "$folder/ includes a folder it must not see ($forbidden):"
        echo "$found"
        status=1
    fi
}

check engine 'params|processor|gui|editor'
check params 'engine|processor|gui|editor'
check processor 'editor|gui' 'gui/text/[^">]+|gui/resources/[^">]+'
check gui 'processor|editor|engine|params' 'params/parameters/Parameter\.h'
check editor 'engine'

# The engine's layers, bottom first.
engine_layers=(primitives filters fir oversampling stages bands live eq)

check_engine_layers() {
    local i above
    for ((i = 0; i < ${#engine_layers[@]}; ++i)); do
        above=$(IFS='|'; echo "${engine_layers[*]:i+1}")
        [ -n "$above" ] && check "engine/${engine_layers[i]}" "engine/($above)"
    done
    local folder name
    for folder in "$root"/engine/*/; do
        [ -d "$folder" ] || continue
        name=$(basename "$folder")
        if [[ " ${engine_layers[*]} " != *" $name "* ]]; then
            echo "engine/$name/ has no place in the engine's layers (tools/check-include-rules.sh)"
            status=1
        fi
    done
}
check_engine_layers
exit $status
