# Sourced by the test scripts: wall-clock and CPU time of each stage, so that a run on a busy
# machine still says what the stage would cost on an idle one (CPU seconds / cores).

# Sets cpu_seconds to the CPU time (user + system) of every finished child of this shell so far.
read_cpu_seconds() {
  local file
  file="$(mktemp)"
  times > "$file"
  cpu_seconds="$(awk 'NR == 2 { gsub(/s/, ""); split($1, u, "m"); split($2, s, "m"); printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$file")"
  rm -f "$file"
}

# timed <name> <command...>: runs the command and prints its wall-clock and CPU time.
timed() {
  local name="$1" started=$SECONDS cpu_before status=0
  shift
  read_cpu_seconds
  cpu_before=$cpu_seconds
  "$@" || status=$?
  read_cpu_seconds
  echo "timing: $name took $((SECONDS - started)) s wall, $((cpu_seconds - cpu_before)) s CPU"
  return "$status"
}
