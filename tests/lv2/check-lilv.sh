#!/usr/bin/env bash
# The built bundle as lilv-based hosts find and read it: lv2ls and lv2info with LV2_PATH at a copy
# of it (under the name the install gives it), and the knobs' description as lilv's Turtle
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

lv2ls | grep -xF "$uri" > /dev/null || fail "lv2ls does not list $uri"

lv2info "$uri" > "$work/info.txt" 2>&1 || fail "lv2info failed"
# Lines lv2info must print, whitespace squeezed (into a file: grep -q leaving a pipe early would
# fail the pipe under pipefail).
tr -s ' \t' ' ' < "$work/info.txt" > "$work/info-squeezed.txt"
while IFS= read -r line; do
  [ -n "$line" ] || continue
  grep -qF -- "$line" "$work/info-squeezed.txt" || fail "lv2info lacks: $line"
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
[ "$port_count" -eq 14 ] || fail "lv2info lists $port_count ports, not 14"

if [ "$failed" -ne 0 ]; then cat "$work/info.txt"; exit 1; fi
echo "lv2ls/lv2info: found $uri, 14 ports, 5 presets"

# The knobs as control input ports 9 to 13, in the VST3's order, with its names, ranges, defaults
# and steps; lv2info prints each port as a block of "Key: value" lines.
port_block() { # <port index>: the lines lv2info prints for that port
  awk -v port="Port $1:" '$1 == "Port" { inside = ($0 ~ ("^[[:space:]]*" port "$")); next } inside' "$work/info.txt"
}
port_field() { # <port index> <key>: that line's value
  port_block "$1" | awk -v key="$2:" '$1 == key { sub(/^[[:space:]]*[^:]*:[[:space:]]*/, ""); print; exit }'
}
port_uris() { # <port index>: every URI in the port's block (its types and properties), one a line
  port_block "$1" | grep -oE 'http://[^ ]+'
}
while read -r index symbol name minimum maximum default property; do
  [ "$(port_field "$index" Symbol)" = "$symbol" ] || fail "port $index is not $symbol"
  [ "$(port_field "$index" Name)" = "$name" ] || fail "port $index ($symbol) is not named $name"
  port_uris "$index" | grep -xF http://lv2plug.in/ns/lv2core#ControlPort > /dev/null || fail "port $index is not a control port"
  port_uris "$index" | grep -xF http://lv2plug.in/ns/lv2core#InputPort > /dev/null || fail "port $index is not an input"
  for pair in "Minimum=$minimum" "Maximum=$maximum" "Default=$default"; do
    actual="$(port_field "$index" "${pair%%=*}")"
    awk -v a="$actual" -v e="${pair#*=}" 'BEGIN { exit !(a != "" && a + 0 == e + 0) }' \
      || fail "$symbol: ${pair%%=*} is '$actual', not ${pair#*=}"
  done
  if [ "$property" != "-" ]; then
    port_uris "$index" | grep -xF "$property" > /dev/null || fail "$symbol lacks the property $property"
  fi
done <<TABLE
9 preampEnabled E 0 1 1 http://lv2plug.in/ns/lv2core#toggled
10 mix M 0 4 0 -
11 input I 0 10 0 http://lv2plug.in/ns/lv2core#integer
12 output O 0 10 0 http://lv2plug.in/ns/lv2core#integer
13 scale S 0.65 1 0.65 http://lv2plug.in/ns/lv2core#enumeration
TABLE

# The atom ports are optional for a host, and no knob is also an LV2 parameter (hosts showing both
# would show it twice).
for index in 4 5; do
  port_uris "$index" | grep -xF http://lv2plug.in/ns/lv2core#connectionOptional > /dev/null \
    || fail "atom port $index is not connectionOptional"
done
! grep -q "Required Features" "$work/info.txt" || fail "the plug-in requires a host feature"
for feature in urid#map options#options buf-size#boundedBlockLength; do
  grep -qF "http://lv2plug.in/ns/ext/$feature" "$work/info.txt" || fail "$feature is not among the optional features"
done

if [ "$failed" -ne 0 ]; then cat "$work/info.txt"; exit 1; fi
echo "ports: E, M, I, O, S with the VST3's ranges and defaults; atom ports optional; nothing required"

# What lilv's Turtle reader finds beside the ports: mix's 41 steps, the units, scale's two labelled
# choices, and no parameter (patch:writable).
sordi "$work"/lv2/*.lv2/dsp.ttl > "$work/dsp.nt"
grep -qE '<http://lv2plug.in/ns/ext/port-props#rangeSteps> "41"' "$work/dsp.nt" || fail "mix does not count 41 steps"
units="$(grep -cF '<http://lv2plug.in/ns/extensions/units#unit> <http://lv2plug.in/ns/extensions/units#db>' "$work/dsp.nt" || true)"
[ "$units" -eq 2 ] || fail "$units ports in dB, not 2 (input and output)"
scale_points="$(grep -cF '<http://lv2plug.in/ns/lv2core#scalePoint>' "$work/dsp.nt" || true)"
[ "$scale_points" -eq 2 ] || fail "$scale_points scale points, not 2 (scale's 0.65 and 1)"
writable="$(grep -cF '<http://lv2plug.in/ns/ext/patch#writable>' "$work/dsp.nt" || true)"
[ "$writable" -eq 0 ] || fail "$writable LV2 parameters beside the ports"

if [ "$failed" -ne 0 ]; then exit 1; fi
echo "dsp.ttl: steps, units and scale points as the VST3's; no LV2 parameters"
