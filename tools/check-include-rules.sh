#!/usr/bin/env bash
# Fails when a source includes a folder its layer must not see:
#   engine/  the DSP alone: nothing of params/, processor/, gui/ or editor/
#   params/  the parameter framework: nothing of engine/, processor/, gui/ or editor/
#   gui/     the widget toolkit: nothing of processor/, editor/ or engine/ (a widget
#            knows only its Parameter)
#   editor/  reads the engine only through the processor's DataInterface: no engine/
# Usage: check-include-rules.sh <source root>
set -u
root=${1:?source root}
status=0

check() {
    local folder=$1 forbidden=$2
    [ -d "$root/$folder" ] || return 0
    local found
    found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($forbidden)/" \
        --include='*.h' --include='*.cpp' "$root/$folder")
    if [ -n "$found" ]; then
        echo "$folder/ includes a folder it must not see ($forbidden):"
        echo "$found"
        status=1
    fi
}

check engine 'params|processor|gui|editor'
check params 'engine|processor|gui|editor'
check gui 'processor|editor|engine'
check editor 'engine'
exit $status
