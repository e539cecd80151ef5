#!/usr/bin/env python3
"""Synthesises the terminal's notification sounds as 16-bit mono 44.1 kHz WAV.

    python3 resources/tools/make_sounds.py [output dir]   (default: resources/sounds)

Only the standard library is used, and the output is deterministic, so running
it again reproduces the committed files byte for byte.
"""

import math
import os
import struct
import sys
import wave

RATE = 44100
PEAK = 0.6            # headroom: about -4.4 dBFS
ATTACK_S = 0.005      # fade-in of each note, no click at the onset
RELEASE_S = 0.02      # fade-out of each note and of the whole sound


def envelope(t, length, decay):
    """Short linear attack, exponential decay and a linear release to zero."""
    if t < 0 or t >= length:
        return 0.0
    gain = math.exp(-t * decay)
    gain *= min(1.0, t / ATTACK_S)
    gain *= min(1.0, (length - t) / RELEASE_S)
    return gain


def note(frequency, start, length, decay, partials):
    """A note as a function of time: a sum of (harmonic, weight) partials."""
    def sample(t):
        local = t - start
        gain = envelope(local, length, decay)
        if gain == 0.0:
            return 0.0
        return gain * sum(weight * math.sin(2 * math.pi * frequency * harmonic * local)
                          for harmonic, weight in partials)
    return sample


def render(notes, duration):
    """Mixes the notes, normalises to PEAK and forces silent first and last samples."""
    count = int(round(duration * RATE))
    mix = [sum(n(i / RATE) for n in notes) for i in range(count)]
    loudest = max(abs(v) for v in mix) or 1.0
    samples = [v * PEAK / loudest for v in mix]
    fade = int(RELEASE_S * RATE)
    for i in range(fade):
        samples[count - 1 - i] *= i / fade
    samples[0] = 0.0
    return samples


def write_wav(path, samples):
    frames = b"".join(struct.pack("<h", int(round(v * 32767))) for v in samples)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


BELL = [(1, 1.0), (2, 0.35), (3, 0.12)]
SOFT = [(1, 1.0), (2, 0.2)]
PING = [(1, 1.0), (2, 0.5), (4, 0.15)]
BUZZ = [(1, 1.0), (3, 0.33), (5, 0.2), (7, 0.14)]   # square-like, band-limited


def sounds():
    return {
        # rising chime E5 -> B5
        "login.wav": render([note(659.25, 0.0, 0.25, 9.0, BELL),
                             note(987.77, 0.13, 0.32, 8.0, BELL)], 0.45),
        # falling pair G4 -> D4
        "disconnected.wav": render([note(392.00, 0.0, 0.26, 6.0, SOFT),
                                    note(293.66, 0.22, 0.33, 6.0, SOFT)], 0.55),
        # one bright, quickly decaying ping at E6
        "trade.wav": render([note(1318.51, 0.0, 0.18, 22.0, PING)], 0.18),
        # two low buzzing beeps at A3
        "error.wav": render([note(220.0, 0.0, 0.12, 2.0, BUZZ),
                             note(220.0, 0.17, 0.12, 2.0, BUZZ)], 0.30),
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "sounds")
    os.makedirs(target, exist_ok=True)
    for name, samples in sounds().items():
        write_wav(os.path.join(target, name), samples)
        print("%s: %.3f s" % (name, len(samples) / RATE))


if __name__ == "__main__":
    main()
