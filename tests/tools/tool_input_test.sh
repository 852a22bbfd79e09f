#!/usr/bin/env bash
# The command-line tools on audio files of one, two and three channels: a mono or
# stereo file renders, any other is refused with "cannot read" and a failing exit.
# Usage: tool_input_test.sh <lustre-render> <lustre-process>
set -u
render=${1:?lustre-render}
process=${2:?lustre-process}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }

# wav <file> <channels>: 480 frames of 16-bit silence at 48 kHz
wav() {
    local file=$1 channels=$2 frames=480 rate=48000
    local bytes=$((frames * channels * 2))
    {
        printf 'RIFF'; le32 $((36 + bytes)); printf 'WAVEfmt '
        le32 16; le16 1; le16 "$channels"; le32 "$rate"; le32 $((rate * channels * 2))
        le16 $((channels * 2)); le16 16
        printf 'data'; le32 "$bytes"
        head -c "$bytes" /dev/zero
    } > "$file"
}

# case_ <tool> <channels> <expected: renders | refused>
case_() {
    local tool=$1 channels=$2 expected=$3
    local input="$scratch/in$channels.wav" output="$scratch/out.wav"
    wav "$input" "$channels"
    rm -f "$output"
    "$tool" --in "$input" --out "$output" > "$scratch/log" 2>&1
    local status=$?
    local outcome=refused
    [ "$status" -eq 0 ] && [ -s "$output" ] && outcome=renders
    if [ "$outcome" != "$expected" ] || { [ "$expected" = refused ] && ! grep -q 'cannot read' "$scratch/log"; }; then
        echo "FAILED: $(basename "$tool") on $channels channel(s): $outcome (status $status), expected $expected"
        sed 's/^/    /' "$scratch/log"
        failures=$((failures + 1))
    fi
}

for tool in "$render" "$process"; do
    case_ "$tool" 1 renders
    case_ "$tool" 2 renders
    case_ "$tool" 3 refused
done

if [ "$failures" -ne 0 ]; then
    echo "$failures tool input case(s) failed"
    exit 1
fi
echo "both tools read mono and stereo files and refuse others"
