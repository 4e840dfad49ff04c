#!/usr/bin/env bash
# The built bundle as lilv-based hosts find and read it: lv2ls and lv2info with LV2_PATH at a copy
# of it (under the name the install gives it), and the parameters' description as lilv's Turtle
# reader (sordi) reads it.
# Usage: check-lilv.sh <bundle> <plug-in URI>
set -euo pipefail
bundle="$1"
uri="$2"
work="$(mktemp -d /tmp/qrv-lilv.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/lv2"
cp -r "$bundle" "$work/lv2/"
# The LV2 specifications, where lilv learns which classes are plug-in classes, are in /usr/lib/lv2.
export LV2_PATH="$work/lv2:/usr/lib/lv2"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

lv2ls | grep -qxF "$uri" || fail "lv2ls does not list $uri"

lv2info "$uri" > "$work/info.txt" 2>&1 || fail "lv2info failed"
# Lines lv2info must print, whitespace squeezed.
while IFS= read -r line; do
  [ -n "$line" ] || continue
  tr -s ' \t' ' ' < "$work/info.txt" | grep -qF -- "$line" || fail "lv2info lacks: $line"
done <<TABLE
Name: QRV Vocal Preamp
Class: Amplifier Plugin
Author: Tovren Audio International
Author Email: mailto:support@tovren-audio.com
Author Homepage: https://www.tovren-audio.com
Has latency: yes, reported by port 6
Presets:
Symbol: audio_in_2
Symbol: audio_out_2
Designation: http://lv2plug.in/ns/lv2core#enabled
TABLE
! grep -qi midi "$work/info.txt" || fail "lv2info mentions MIDI"

# The presets by name: "Default" and the four factory presets, each once.
presets="$(sed -n '/^[[:space:]]*Presets:/,/^[[:space:]]*$/p' "$work/info.txt" | sed '1d; /^[[:space:]]*$/d; s/^[[:space:]]*//' | sort)"
expected_presets="$(printf '%s\n' "Broadcast Presence" "Clean Reference" "De-boomed Close Mic" "Default" "Gentle Warmth")"
[ "$presets" = "$expected_presets" ] || fail "lv2info lists the presets: $(echo $presets), not $(echo $expected_presets)"

port_count="$(grep -cE '^[[:space:]]+Port [0-9]+:' "$work/info.txt" || true)"
[ "$port_count" -eq 9 ] || fail "lv2info lists $port_count ports, not 9"

if [ "$failed" -ne 0 ]; then cat "$work/info.txt"; exit 1; fi
echo "lv2ls/lv2info: found $uri, 9 ports, 5 presets"

# The parameters: label, minimum, maximum, default and type, as in the VST3.
sordi "$work"/lv2/*.lv2/dsp.ttl > "$work/dsp.nt"
value() { # <parameter id> <predicate URI>: the object of that triple, quotes and datatype removed
  grep -F "<$uri:$1> <$2>" "$work/dsp.nt" | head -n1 | sed -E 's/^<[^>]*> <[^>]*> //; s/ \.$//; s/^"([^"]*)".*/\1/'
}
lv2=http://lv2plug.in/ns/lv2core#
atom=http://lv2plug.in/ns/ext/atom#
while read -r id label minimum maximum default type; do
  [ "$(value "$id" http://www.w3.org/2000/01/rdf-schema#label)" = "$label" ] || fail "$id: label is not $label"
  [ "$(value "$id" http://www.w3.org/2000/01/rdf-schema#range)" = "<$atom$type>" ] || fail "$id: type is not $type"
  for pair in "minimum=$minimum" "maximum=$maximum" "default=$default"; do
    actual="$(value "$id" "$lv2${pair%%=*}")"
    awk -v a="$actual" -v e="${pair#*=}" 'BEGIN { exit !(a != "" && a + 0 == e + 0) }' \
      || fail "$id: ${pair%%=*} is '$actual', not ${pair#*=}"
  done
  grep -qF "<$uri> <http://lv2plug.in/ns/ext/patch#writable> <$uri:$id>" "$work/dsp.nt" || fail "$id is not writable"
done <<TABLE
preampEnabled E 0 1 1 Bool
mix M 0 4 0 Float
input I 0 10 0 Float
output O 0 10 0 Float
scale S 0.65 1 0.65 Float
TABLE

writable="$(grep -cF "<$uri> <http://lv2plug.in/ns/ext/patch#writable>" "$work/dsp.nt" || true)"
[ "$writable" -eq 5 ] || fail "$writable writable parameters, not 5"

if [ "$failed" -ne 0 ]; then exit 1; fi
echo "parameters: E, M, I, O, S with the VST3's ranges and defaults"
