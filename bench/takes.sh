# Sourced by the benchmark scripts: the release build's qrv-render and VST3 bundle (built when
# missing), and long takes made by repeating the test phrase.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
render="$here/build/release/tools/render/qrv-render"
bundle="$here/build/release/QRVVocalPreamp_artefacts/Release/VST3/QRV Vocal Preamp.vst3"

[ -x "$render" ] || bash "$here/scripts/build.sh" release -- qrv-render

# make_takes FOLDER MINUTES COUNT: FOLDER/in/take-01.wav ... take-COUNT.wav, 48 kHz stereo 24-bit
# WAV files of about MINUTES minutes each (at least one phrase), copied one after another so that
# each has its own modification time. FOLDER is emptied first.
make_takes() {
  local work="$1" minutes="$2" count="$3"
  rm -rf "$work"
  mkdir -p "$work/in" "$work/phrase"
  "$render" --plugin "$bundle" -q -d "$work/phrase" > /dev/null
  python3 - "$work/phrase/qrv-dry.wav" "$work/in/take-01.wav" "$minutes" <<'PY'
import sys, wave
src, dst, minutes = sys.argv[1], sys.argv[2], float(sys.argv[3])
with wave.open(src) as w:
    params, frames = w.getparams(), w.readframes(w.getnframes())
repeats = max(1, int(minutes * 60 * params.framerate // params.nframes))
with wave.open(dst, "wb") as out:
    out.setparams(params)
    for _ in range(repeats):
        out.writeframes(frames)
PY
  local i
  for i in $(seq -w 2 "$count"); do cp "$work/in/take-01.wav" "$work/in/take-$i.wav"; done
}
