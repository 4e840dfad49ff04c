#!/usr/bin/env python3
"""Compares two 32-bit float WAV files (RIFF or RF64) sample by sample, from their data chunks
(sox would clamp samples above full scale on reading).

Usage: compare-wav.py <expected.wav> <actual.wav> <tolerance>

Passes when both have the same rate, channel count and length and, in every channel, the largest
difference is at most <tolerance> times that channel's peak in <expected.wav>. Prints the largest
difference, the peak and the RMS of the difference against the RMS of the expected output.
"""
import array
import math
import struct
import sys


def read_float_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] not in (b"RIFF", b"RF64") or data[8:12] != b"WAVE":
        raise SystemExit(f"{path}: not a WAV file")
    pos, fmt, samples, data64 = 12, None, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = pos + 8
        if tag == b"ds64":
            data64 = struct.unpack_from("<Q", data, body + 8)[0]
        elif tag == b"fmt ":
            code, channels, rate = struct.unpack_from("<HHI", data, body)
            bits = struct.unpack_from("<H", data, body + 14)[0]
            if code == 0xFFFE:  # WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes
                code = struct.unpack_from("<H", data, body + 24)[0]
            fmt = (code, channels, rate, bits)
        elif tag == b"data":
            if size == 0xFFFFFFFF and data64 is not None:
                size = data64
            samples = array.array("f", data[body:body + size])
            if sys.byteorder != "little":
                samples.byteswap()
            break
        pos = body + size + (size & 1)
    if fmt is None or samples is None:
        raise SystemExit(f"{path}: no fmt or data chunk")
    if fmt[0] != 3 or fmt[3] != 32:
        raise SystemExit(f"{path}: not 32-bit float (format {fmt[0]}, {fmt[3]} bits)")
    return fmt[1], fmt[2], samples


def main():
    expected_path, actual_path, tolerance = sys.argv[1], sys.argv[2], float(sys.argv[3])
    channels, rate, expected = read_float_wav(expected_path)
    channels_b, rate_b, actual = read_float_wav(actual_path)
    if (channels, rate, len(expected)) != (channels_b, rate_b, len(actual)):
        print(f"FAIL: {channels} ch {rate} Hz {len(expected)} samples against "
              f"{channels_b} ch {rate_b} Hz {len(actual)} samples")
        return 1

    ok = True
    for ch in range(channels):
        e, a = expected[ch::channels], actual[ch::channels]
        peak = max(abs(v) for v in e)
        worst = max(abs(x - y) for x, y in zip(e, a))
        identical = sum(1 for x, y in zip(e, a) if x == y)
        rms_e = math.sqrt(sum(v * v for v in e) / len(e))
        rms_d = math.sqrt(sum((x - y) ** 2 for x, y in zip(e, a)) / len(e))
        db = 20 * math.log10(rms_d / rms_e) if rms_d > 0 else float("-inf")
        passed = worst <= tolerance * peak
        ok = ok and passed
        print(f"{'PASS' if passed else 'FAIL'}: channel {ch}: largest difference {worst:.3g} "
              f"(peak {peak:.4g}, allowed {tolerance * peak:.3g}), difference {db:.1f} dB "
              f"against the signal, {identical} of {len(e)} samples identical")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
