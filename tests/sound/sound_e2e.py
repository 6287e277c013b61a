#!/usr/bin/env python3
"""Plays the clips through a build's real sound player and checks what reaches the server.

Runs the sound probe of the Linux build, or of the Windows build under Wine, twice:

1. With no sound server: every Play returns at once, the run ends quickly, and (Linux
   build) nothing is written to stderr.
2. With a private PulseAudio server whose null sink is recorded with parec. One probe run
   plays, on one schedule:
       letter@0             the tick alone
       done@1000 busy@1100  the chime, and the buzz 100 ms into it
       done@4500            the chime again, cut off by destroying the player at 4800 ms
   The recording must hold three bursts of sound: the first as long as the tick, the
   second as long as the chime with the buzz inside it while the chime goes on (the clips
   overlap), the third about 300 ms (the player stops clips promptly when destroyed).

On a busy machine Wine's audio thread starves now and then: a stream falls silent for tens
of milliseconds and goes on where it stopped. Those gaps are not the player's doing, so
lengths count only the windows that sound, and the overlap is judged over most of the
buzz rather than its weakest window. A player that queued the clips or cut one off for
the other still fails: the buzz would start after the chime, or the chime be missing
under all of the buzz.

Lengths and levels are measured on the clips themselves (decoded by sox) the same way as on
the recording, so the checks follow the committed clips.
"""
import argparse
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

RATE = 44100
WINDOW = RATE // 100          # 10 ms envelope windows
SILENCE = 20                  # mean |sample| at or below this is silence (about -64 dBFS)
GAP_WINDOWS = 30              # silence this long (300 ms) separates two bursts
TONE_WINDOW = RATE // 50      # 20 ms windows for tone detection, hop 10 ms
BUZZ_HZ = 110.0               # the buzz's fundamental
CHIME_HZ = 1046.5             # the chime's first note
BUZZ_LATEST_MS = 1000         # the buzz starts well inside the chime's 2.2 s
SCHEDULE = ["letter@0", "done@1000", "busy@1100", "done@4500", "--stop-after", "4800"]


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def mono_s16(raw, channels):
    count = len(raw) // (2 * channels)
    values = struct.unpack(f"<{count * channels}h", raw[:count * channels * 2])
    if channels == 1:
        return list(values)
    return [(values[2 * i] + values[2 * i + 1]) / 2 for i in range(count)]


def decode_clip(path):
    """The clip as the server would hear it: mono mix at 44100 Hz, by sox."""
    raw = subprocess.run(["sox", "-V1", path, "-t", "s16", "-r", str(RATE), "-c", "1", "-"],
                         check=True, capture_output=True).stdout
    return mono_s16(raw, 1)


def envelope(samples):
    return [sum(abs(v) for v in samples[i:i + WINDOW]) / WINDOW
            for i in range(0, len(samples) - WINDOW + 1, WINDOW)]


def bursts(samples):
    """(first, last) 10 ms window of each run of sound; short silences do not split a run."""
    runs = []
    for index, level in enumerate(envelope(samples)):
        if level <= SILENCE:
            continue
        if runs and index - runs[-1][1] <= GAP_WINDOWS:
            runs[-1][1] = index
        else:
            runs.append([index, index])
    return [tuple(run) for run in runs]


def tone_levels(samples, frequency):
    """Magnitude of one frequency in Hann-windowed 20 ms windows, one per 10 ms."""
    hann = [0.5 - 0.5 * math.cos(2 * math.pi * i / (TONE_WINDOW - 1)) for i in range(TONE_WINDOW)]
    coefficient = 2 * math.cos(2 * math.pi * frequency / RATE)
    levels = []
    for start in range(0, len(samples) - TONE_WINDOW + 1, WINDOW):
        s1 = s2 = 0.0
        for i in range(TONE_WINDOW):
            s1, s2 = samples[start + i] * hann[i] + coefficient * s1 - s2, s1
        levels.append(math.sqrt(max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2)))
    return levels


def ms(windows):
    return windows * 1000 * WINDOW // RATE


def check_near(what, measured_ms, expected_ms, tolerance_ms):
    print(f"{what}: {measured_ms} ms (expected {expected_ms} +- {tolerance_ms})")
    if abs(measured_ms - expected_ms) > tolerance_ms:
        fail(f"{what} is {measured_ms} ms, expected {expected_ms} +- {tolerance_ms}")


class Probe:
    def __init__(self, build, program, support):
        self.build, self.program, self.support = build, program, support

    def run(self, args, env, timeout):
        command = [self.program] + args
        if self.build == "windows":
            command = ["bash", os.path.join(self.support, "run-wine-console.sh")] + command
        started = time.monotonic()
        try:
            done = subprocess.run(command, env=env, capture_output=True, text=True,
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            fail(f"the probe hung: no exit within {timeout} s")
        print(done.stdout, end="")
        if done.returncode != 0:
            fail(f"the probe exited with {done.returncode}: {done.stderr}")
        return done.stdout, done.stderr, time.monotonic() - started


def check_play_calls(output):
    """Every Play returned long before any clip could have played to its end."""
    calls = [int(us) for us in re.findall(r"returned after (\d+) us", output)]
    if not calls:
        fail("the probe reported no Play call")
    if max(calls) > 500_000:
        fail(f"a Play call took {max(calls) / 1000:.0f} ms: it waited for the clip")
    stopped = float(re.search(r"stopped after ([\d.]+) ms", output).group(1))
    return stopped, float(re.search(r"ran ([\d.]+) ms", output).group(1))


def without_server(probe, work):
    print("== no sound server")
    env = dict(os.environ)
    empty = os.path.join(work, "no-server")
    os.makedirs(empty)
    env["XDG_RUNTIME_DIR"] = empty
    env["PULSE_SERVER"] = "unix:" + os.path.join(empty, "pulse", "native")
    output, errors, _ = probe.run(["done@0", "busy@0", "letter@0"], env, timeout=120)
    _, ran = check_play_calls(output)
    # The chime alone lasts 2.3 s: a run this short skipped every clip.
    if ran > 1500:
        fail(f"without a server the clips took {ran:.0f} ms to end: something waited")
    if probe.build == "linux" and errors:
        fail(f"the player wrote to stderr without a server: {errors!r}")


def with_server(probe, work, resources, keep):
    print("== private PulseAudio server, recorded")
    server = os.path.join(work, "pulse")
    script = os.path.join(probe.support, "pulse-server.sh")
    subprocess.run(["bash", script, "start", server], check=True)
    recording = os.path.join(work, "recording.raw")
    env = dict(os.environ, XDG_RUNTIME_DIR=server)
    env.pop("PULSE_SERVER", None)
    try:
        with open(recording, "wb") as out:
            parec = subprocess.Popen(
                ["parec", "-d", "test_null.monitor", "--format=s16le", f"--rate={RATE}",
                 "--channels=2", "--latency-msec=10"], stdout=out, env=env)
            try:
                # The null sink renders in large blocks until a low-latency client attaches.
                time.sleep(2.5)
                output, _, _ = probe.run(SCHEDULE, env, timeout=120)
                time.sleep(1.0)
            finally:
                parec.terminate()
                parec.wait(timeout=10)
    finally:
        subprocess.run(["bash", script, "stop", server], check=True)
    if keep:
        shutil.copy(recording, keep)
    stopped, _ = check_play_calls(output)
    if stopped > 500:
        fail(f"destroying the player took {stopped:.0f} ms while a clip played")
    analyse(mono_s16(open(recording, "rb").read(), 2), resources)


def analyse(recorded, resources):
    clips = {name: decode_clip(os.path.join(resources, f"{name}-sound.wav"))
             for name in ("busy", "letter", "done")}
    found = bursts(recorded)
    print("bursts (ms):", [(ms(a), ms(b + 1)) for a, b in found])
    if len(found) != 3:
        fail(f"expected 3 bursts of sound (tick, chime with buzz, cut chime), got {len(found)}")
    (tick_first, tick_last), (first, last), (cut_first, cut_last) = found

    def sounding(samples, span):
        """How long the burst sounds: its length without the starved gaps inside it."""
        levels = envelope(samples)
        return ms(sum(1 for i in range(span[0], span[1] + 1) if levels[i] > SILENCE))

    done_length = sounding(clips["done"], bursts(clips["done"])[0])
    letter_length = sounding(clips["letter"], bursts(clips["letter"])[0])
    check_near("chime with buzz", sounding(recorded, (first, last)), done_length, 150)
    check_near("tick", sounding(recorded, (tick_first, tick_last)), letter_length, 60)
    check_near("chime cut off at 300 ms", sounding(recorded, (cut_first, cut_last)), 300, 150)

    # The buzz: where its fundamental is as strong as in the clip's loud part.
    segment = recorded[first * WINDOW:(last + 1) * WINDOW]
    buzz_clip = tone_levels(clips["busy"], BUZZ_HZ)
    buzz_threshold = 0.3 * max(buzz_clip)
    buzz = [i for i, level in enumerate(tone_levels(segment, BUZZ_HZ)) if level > buzz_threshold]
    if not buzz:
        fail("the buzz never sounded during the chime")
    expected_buzz = [i for i, level in enumerate(buzz_clip) if level > buzz_threshold]
    # Asked 100 ms after the chime. A stream that starts late on a busy machine moves it by
    # a few hundred ms; a queued buzz would come only after the chime's 2 s.
    buzz_start = ms(buzz[0])
    print(f"buzz start after the chime's: {buzz_start} ms (asked at 100, at most {BUZZ_LATEST_MS})")
    if buzz_start > BUZZ_LATEST_MS:
        fail(f"the buzz started {buzz_start} ms into the chime: it waited for the chime")
    check_near("buzz length", ms(len(buzz)), ms(len(expected_buzz)), 60)

    # Meanwhile the chime goes on as loud as the clip has it at that moment.
    chime_recorded = tone_levels(segment, CHIME_HZ)
    chime_clip = tone_levels(clips["done"], CHIME_HZ)
    ratios = sorted(chime_recorded[i] / chime_clip[i] for i in buzz if chime_clip[i] > 0)
    if not ratios:
        fail("the buzz sounded where the chime's clip is silent")
    typical = ratios[len(ratios) // 2]
    print(f"chime level during the buzz: {typical:.2f} of the clip's in half the windows, "
          f"{ratios[0]:.2f} at the weakest")
    if typical < 0.5:
        fail("the chime faded while the buzz played: the clips did not overlap")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", choices=("linux", "windows"), required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--resources", required=True)
    parser.add_argument("--keep", help="copy the recording (s16le, stereo, 44100 Hz) here")
    args = parser.parse_args()
    if not os.path.isfile(args.probe):
        fail(f"missing probe {args.probe}: build the {args.build} preset first")
    for tool in ("pulseaudio", "parec", "sox"):
        if not shutil.which(tool):
            fail(f"{tool} is missing: run scripts/install-deps.sh")
    support = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support")
    probe = Probe(args.build, args.probe, support)
    work = tempfile.mkdtemp(prefix="qw-sound-")
    try:
        without_server(probe, work)
        with_server(probe, work, args.resources, args.keep)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("PASS")


if __name__ == "__main__":
    main()
