#!/usr/bin/env python3
"""Makes Quillmoor's sounds from the text recipes beside this script.

Everything is synthesised with sox and spoken with espeak-ng, so the repository
holds no audio at all.  One call makes one clip, which lets the build run the
clips in parallel and remake only what changed.

  soundgen.py list                        every clip, as "kind name recipe"
  soundgen.py manifest OUT                the clip list the game loads from
  soundgen.py sfx effects.recipe NAME OUT one effect
  soundgen.py voice voice.recipe NAME OUT one voice line
  soundgen.py music TUNE OUT              one looping music track

A tune (music/<clip>.tune) is read line by line:
  tempo BPM, beats PER-BAR, swing 0..0.33 (late off-beat eighths), tail SECONDS
  chords Am F C,G ...     one chord a bar; "C,G" splits a bar; a last "x2" repeats
  notes NAME E5:1 D5:.5 C5 r:1 - ...
                          pitch:beats (the length carries on), r rest, - tie,
                          >accent, 'soft; "|" bar lines are checked
  part NAME notes=NAME | pattern=CHARS step=BEATS  sound=TIMBRE gain= octave=
                          transpose= fx=<sox effects to the end of the line>
        pattern chars per step: 0-9 chord tone (up through the octaves),
        x the whole chord, o root an octave up, a a semitone under the next
        root, - hold, . rest
  drum KIND x.o.X... step=BEATS gain= fx=...   X loud, x normal, o soft
  master <sox effects>    on the whole mix, before the loop is closed
"""

import math
import os
import random
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SR = 44100            # sox's pluck only works at 44.1 kHz and up
MUSIC_RATE = 32000    # what the loops are stored at
SFX_RATE = 32000
VOICE_RATE = 22050    # espeak-ng speaks at 22.05 kHz anyway
OGG_QUALITY = {"music": "0", "sfx": "4", "voice": "1"}
COLUMNS = "BINGO"
MUSIC_LOUDNESS = -12  # average level in dB the loops share
VOICE_LOUDNESS = -15  # and the caller's lines
CLAPPERS = 10         # hands behind the crowd's cheer
ATTACK = 64           # samples of fade-in on every strike, against clicks


def strip_comment(line):
    # '#' starts a comment only at the start or after a space: F#4 is a note
    return re.sub(r"(^|\s)#.*$", "", line).strip()


def fail(msg):
    sys.stderr.write("soundgen: " + msg + "\n")
    sys.exit(1)


def sox(*args):
    cmd = ["sox", "-V1"] + [str(a) for a in args]
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        fail("sox failed: " + " ".join(shlex.quote(c) for c in cmd[:40]) + "\n" + r.stderr)


# ---------------------------------------------------------------- pitches

NOTE_RE = re.compile(r"^([A-Ga-g])([#b]?)(-?\d)$")
SEMI = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi_of(name):
    m = NOTE_RE.match(name)
    if not m:
        fail("not a note: " + name)
    n = SEMI[m.group(1).upper()] + {"#": 1, "b": -1, "": 0}[m.group(2)]
    return n + 12 * (int(m.group(3)) + 1)


def hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


CHORD_RE = re.compile(r"^([A-G])([#b]?)(.*)$")
QUALITIES = {
    "": [0, 4, 7], "m": [0, 3, 7], "7": [0, 4, 7, 10], "maj7": [0, 4, 7, 11],
    "m7": [0, 3, 7, 10], "dim": [0, 3, 6], "dim7": [0, 3, 6, 9], "aug": [0, 4, 8],
    "sus2": [0, 2, 7], "sus4": [0, 5, 7], "6": [0, 4, 7, 9], "m6": [0, 3, 7, 9],
    "9": [0, 4, 7, 10, 14], "add9": [0, 4, 7, 14], "m9": [0, 3, 7, 10, 14],
    "m7b5": [0, 3, 6, 10], "5": [0, 7], "madd9": [0, 3, 7, 14],
}


def chord_of(sym):
    """Chord symbol -> (root pitch class, intervals)."""
    m = CHORD_RE.match(sym)
    if not m or m.group(3) not in QUALITIES:
        fail("not a chord: " + sym)
    root = SEMI[m.group(1)] + {"#": 1, "b": -1, "": 0}[m.group(2)]
    return root % 12, QUALITIES[m.group(3)]


# ---------------------------------------------------------------- timbres
# A timbre is a stack of sox synth layers (ratio to the note's pitch), an
# envelope, and line effects applied once to the whole part.
#   perc D: strikes and dies away over D seconds whatever the note length
#   sus A R: attack A, holds, releases over the note's last R seconds

TIMBRES = {
    "pluck":     dict(layers=[("pluck", 1, "")], env=("sus", 0.002, 0.04)),
    "harp":      dict(layers=[("pluck", 1, "0 0 60 20 90")], env=("sus", 0.002, 0.06)),
    "koto":      dict(layers=[("pluck", 1, "0 0 30 60 95")], env=("sus", 0.001, 0.04), fx="highpass 180"),
    "guitar":    dict(layers=[("pluck", 1, "0 0 50 10 80")], env=("sus", 0.002, 0.05), fx="lowpass 3500"),
    "bell":      dict(layers=[("sine", 2.76, ""), ("sine", 2.0, ""), ("sine", 1, "")], env=("perc", 2.4)),
    "glock":     dict(layers=[("sine", 4.0, ""), ("sine", 1, "")], env=("perc", 1.4)),
    "musicbox":  dict(layers=[("sine", 3.0, ""), ("sine", 1, "")], env=("perc", 1.1)),
    "marimba":   dict(layers=[("sine", 4.0, ""), ("sine", 1, "")], env=("perc", 0.45), fx="lowpass 2500"),
    "steelpan":  dict(layers=[("sine", 2.0, ""), ("triangle", 1, "")], env=("perc", 0.9), fx="lowpass 4000"),
    "epiano":    dict(layers=[("sine", 2.0, ""), ("triangle", 1, "")], env=("perc", 2.0), fx="lowpass 2200"),
    "celesta":   dict(layers=[("sine", 2.0, ""), ("sine", 1, "")], env=("perc", 1.6)),
    "organ":     dict(layers=[("sine", 3, ""), ("sine", 2, ""), ("sine", 1, "")], env=("sus", 0.01, 0.05)),
    "square":    dict(layers=[("square", 1, "")], env=("sus", 0.004, 0.04), fx="lowpass 2600"),
    "pulse":     dict(layers=[("square", 1, "0 0 25")], env=("sus", 0.004, 0.04), fx="lowpass 3000"),
    "triangle":  dict(layers=[("triangle", 1, "")], env=("sus", 0.006, 0.05)),
    "flute":     dict(layers=[("triangle", 2, ""), ("sine", 1, "")], env=("sus", 0.05, 0.08), fx="tremolo 5 12"),
    "saw":       dict(layers=[("sawtooth", 1, "")], env=("sus", 0.01, 0.05), fx="lowpass 1800"),
    "brass":     dict(layers=[("sawtooth", 1.003, ""), ("sawtooth", 1, "")], env=("sus", 0.03, 0.06), fx="lowpass 1600"),
    "pad":       dict(layers=[("sawtooth", 1.007, ""), ("sawtooth", 1, "")], env=("sus", 0.25, 0.3), fx="lowpass 1100"),
    "strings":   dict(layers=[("sawtooth", 1.005, ""), ("sawtooth", 1, "")], env=("sus", 0.12, 0.2), fx="lowpass 2000"),
    "choir":     dict(layers=[("triangle", 1.004, ""), ("sine", 1, "")], env=("sus", 0.2, 0.25), fx="tremolo 5 15"),
    "ghost":     dict(layers=[("sine", 1, "")], env=("sus", 0.09, 0.12), fx="tremolo 6 35"),
    "bass":      dict(layers=[("triangle", 1, ""), ("sine", 1, "")], env=("sus", 0.004, 0.04)),
    "pluckbass": dict(layers=[("pluck", 1, "0 0 60 10 70")], env=("sus", 0.002, 0.04), fx="lowpass 900"),
    "synthbass": dict(layers=[("sawtooth", 1, "")], env=("perc", 0.7), fx="lowpass 700"),
    "sine":      dict(layers=[("sine", 1, "")], env=("sus", 0.005, 0.04)),
}

# Drum voices: a raw synth chain (seconds long) plus filters; always struck.
DRUMS = {
    "kick":   (0.30, "sine 140/42", "", 0.30),
    "snare":  (0.18, "noise synth {L} sine mix 185", "highpass 250 lowpass 7000", 0.16),
    "clap":   (0.16, "noise", "highpass 900 lowpass 3200", 0.12),
    "hat":    (0.05, "noise", "highpass 7500", 0.05),
    "openhat": (0.22, "noise", "highpass 6500", 0.2),
    "ride":   (0.40, "noise synth {L} sine mix 5200", "highpass 5000", 0.35),
    "brush":  (0.14, "pinknoise", "highpass 1500 lowpass 5000", 0.12),
    "shaker": (0.07, "noise", "highpass 4500 lowpass 9000", 0.06),
    "tom":    (0.28, "sine 210/105", "", 0.25),
    "lowtom": (0.34, "sine 130/70", "", 0.3),
    "conga":  (0.22, "sine 340/290 synth {L} sine mix 620/560", "", 0.18),
    "bongo":  (0.14, "sine 560/500", "", 0.12),
    "djembe": (0.25, "sine 200/150 synth {L} pinknoise mix", "lowpass 3000", 0.2),
    "clave":  (0.05, "sine 2500 synth {L} sine mix 1650", "", 0.05),
    "wood":   (0.06, "sine 1200 synth {L} sine mix 1800", "", 0.05),
    "cowbell": (0.20, "square 562 synth {L} square mix 845", "highpass 500 lowpass 3500", 0.18),
    "jingle": (0.20, "noise", "highpass 5500 tremolo 28 90", 0.2),
    "gong":   (1.60, "sine 98 synth {L} sine mix 146.5 synth {L} sine mix 231", "", 1.5),
    "zap":    (0.20, "sine 1800/180", "", 0.18),
    "tick":   (0.03, "sine 3200", "", 0.03),
}


def note_chain(timbre, freq, n, vel):
    """sox effects for one note of n samples."""
    t = TIMBRES.get(timbre)
    if t is None:
        fail("unknown timbre: " + timbre)
    env = t["env"]
    ring = n
    if env[0] == "perc":
        ring = int(env[1] * SR)
    chain = []
    for i, (wave, ratio, params) in enumerate(t["layers"]):
        chain += ["synth", "%ds" % ring, wave]
        if i:
            chain.append("mix")
        chain.append("%.3f" % (freq * ratio))
        if params:
            chain += params.split()
    if env[0] == "perc":
        chain += ["fade", "l", "%ds" % ATTACK, "%ds" % ring, "%ds" % (ring - ATTACK)]
        if n < ring:
            chain += ["trim", "0", "%ds" % n, "fade", "t", "0", "%ds" % n, "0.015"]
        elif n > ring:
            chain += ["pad", "0", "%ds" % (n - ring)]
    else:
        a = min(env[1], n / SR / 3)
        r = min(env[2], n / SR / 2)
        chain += ["fade", "q", "%.4f" % a, "%ds" % n, "%.4f" % r]
    return chain + ["vol", "%.3f" % (0.5 * vel)]


def drum_chain(kind, n, vel):
    d = DRUMS.get(kind)
    if d is None:
        fail("unknown drum: " + kind)
    length, gen, filters, decay = d
    ring = min(n, int(length * SR))
    chain = ["synth", "%ds" % ring] + gen.replace("{L}", "%ds" % ring).split()
    if filters:
        chain += filters.split()
    dec = min(ring - ATTACK, int(decay * SR))
    chain += ["fade", "l", "%ds" % ATTACK, "%ds" % ring, "%ds" % dec]
    if n > ring:
        chain += ["pad", "0", "%ds" % (n - ring)]
    return chain + ["vol", "%.3f" % (0.5 * vel)]


def silence_chain(n):
    return ["synth", "%ds" % n, "sine", "0"]


def render_events(path, events, total, tail, fx):
    """Events (start, length, chain-maker) laid end to end into one part file."""
    pieces = []
    pos = 0
    for start, length, make in sorted(events, key=lambda e: e[0]):
        if start < pos:
            # a chord tone never overlaps its own line; cut the older note short
            continue
        if start > pos:
            pieces.append(silence_chain(start - pos))
        length = min(length, total - start)
        if length <= 0:
            continue
        pieces.append(make(length))
        pos = start + length
    if pos < total:
        pieces.append(silence_chain(total - pos))
    args = ["-r", SR, "-c", "1", "-n", "-b", "24", path + ".dry.wav"]
    for i, p in enumerate(pieces):
        if i:
            args.append(":")
        args += p
    sox(*args)
    extra = ["pad", "0", "%ds" % tail] if tail else []
    sox(path + ".dry.wav", "-b", "24", path, *(extra + fx))
    os.remove(path + ".dry.wav")


# ---------------------------------------------------------------- scores


def parse_opts(words):
    """key=value words; fx= takes the rest of the line."""
    opts = {}
    for i, w in enumerate(words):
        if w.startswith("fx="):
            opts["fx"] = " ".join([w[3:]] + words[i + 1:]).split()
            break
        if "=" not in w:
            fail("expected key=value, got " + w)
        k, v = w.split("=", 1)
        opts[k] = v
    return opts


def expand_repeat(words):
    if words and re.match(r"^x\d+$", words[-1]):
        return words[:-1] * int(words[-1][1:])
    return words


def parse_duration(text):
    if "/" in text:
        a, b = text.split("/")
        return float(a) / float(b)
    return float(text)


class Score:
    """A tune or an effect: chords, note streams, parts and drum lines."""

    def __init__(self, name):
        self.name = name
        self.tempo = 120.0
        self.beats = 4
        self.swing = 0.0
        self.chords = []      # (start beat, length, root pc, intervals)
        self.streams = {}     # name -> list of (start, length, midi or None, vel)
        self.stream_pos = {}
        self.parts = []       # (name, opts)
        self.drums = []       # (name, pattern, opts)
        self.layers = []      # (offset seconds, sox chain words)
        self.master = []
        self.tail = 2.0
        self.level = -1.0
        self.bars = None
        self.seed = sum(ord(c) for c in name)

    # -- reading

    def directive(self, line):
        words = line.split()
        key, rest = words[0], words[1:]
        if key == "tempo":
            self.tempo = float(rest[0])
        elif key == "beats":
            self.beats = int(rest[0])
        elif key == "swing":
            self.swing = float(rest[0])
        elif key == "tail":
            self.tail = float(rest[0])
        elif key == "level":
            self.level = float(rest[0])
        elif key == "bars":
            self.bars = int(rest[0])
        elif key == "chords":
            start = sum(c[1] for c in self.chords)
            for bar in expand_repeat(rest):
                if bar == "|":
                    continue
                parts = bar.split(",")
                for p in parts:
                    ln = self.beats / len(parts)
                    root, iv = chord_of(p)
                    self.chords.append((start, ln, root, iv))
                    start += ln
        elif key == "notes":
            stream = rest[0]
            notes = self.streams.setdefault(stream, [])
            pos = self.stream_pos.get(stream, 0.0)
            dur = 1.0
            for tok in expand_repeat(rest[1:]):
                if tok == "|":
                    # a bar line must fall on a bar: catches miscounted notes
                    if abs(pos / self.beats - round(pos / self.beats)) > 1e-6:
                        fail("%s: notes %s: bar line at beat %g" % (self.name, stream, pos))
                    continue
                vel = 0.85
                if tok.startswith(">"):
                    vel, tok = 1.0, tok[1:]
                elif tok.startswith("'"):
                    vel, tok = 0.6, tok[1:]
                if ":" in tok:
                    tok, d = tok.split(":")
                    dur = parse_duration(d)
                if tok == "-":   # tie: lengthen the last note
                    s, ln, m, v = notes[-1]
                    notes[-1] = (s, ln + dur, m, v)
                elif tok == "r":
                    pass
                else:
                    notes.append((pos, dur, midi_of(tok), vel))
                pos += dur
            self.stream_pos[stream] = pos
        elif key == "part":
            self.parts.append((rest[0], parse_opts(rest[1:])))
        elif key == "drum":
            self.drums.append((rest[0], rest[1], parse_opts(rest[2:])))
        elif key == "layer":
            self.layers.append((float(rest[0]), rest[1:]))
        elif key == "master":
            self.master = rest
        else:
            fail("%s: unknown directive %s" % (self.name, key))

    # -- timing

    def length_beats(self, strict=False):
        if self.bars:
            return self.bars * self.beats
        harmony = sum(c[1] for c in self.chords)
        for stream, pos in self.stream_pos.items():
            if strict and harmony and abs(pos - harmony) > 1e-6:
                fail("%s: notes %s last %g beats, the chords %g" % (self.name, stream, pos, harmony))
        ends = [c[0] + c[1] for c in self.chords]
        ends += [n[0] + n[1] for s in self.streams.values() for n in s]
        ends += [self.stream_pos[s] for s in self.stream_pos]
        return max(ends) if ends else 0.0

    def sample_at(self, beat):
        """Beat position -> sample, with off-beat eighths pushed late by the swing."""
        whole = math.floor(beat)
        frac = beat - whole
        s = 0.5 + self.swing * 0.5
        if frac <= 0.5:
            w = frac / 0.5 * s
        else:
            w = s + (frac - 0.5) / 0.5 * (1 - s)
        return int(round((whole + w) * 60.0 / self.tempo * SR))

    def chord_at(self, beat):
        for c in self.chords:
            if c[0] <= beat + 1e-9 < c[0] + c[1]:
                return c
        return self.chords[-1] if self.chords else None

    # -- parts

    def voiced(self, chord, octave, near):
        """Chord tones as MIDI numbers: root position, or each tone folded
        close to the part's centre so chords move smoothly."""
        root, iv = chord[2], chord[3]
        base = 12 * (octave + 1) + root
        tones = [base + i for i in iv]
        if near:
            centre = 12 * (octave + 1) + 6
            folded = []
            for t in tones:
                while t - centre > 6:
                    t -= 12
                while centre - t > 6:
                    t += 12
                folded.append(t)
            tones = sorted(set(folded))
        return tones

    def part_events(self, opts, total_beats, rng):
        """Lines of events for one part: one line per chord tone it strikes."""
        timbre = opts.get("sound", "pluck")
        octave = int(opts.get("octave", 4))
        lines = {}

        def note(line, start, length, midi, vel):
            a = self.sample_at(start)
            b = self.sample_at(start + length)
            v = vel * (0.92 + 0.08 * rng.random())
            f = hz(midi)
            lines.setdefault(line, []).append((a, b - a, lambda n, f=f, v=v: note_chain(timbre, f, n, v)))

        if "notes" in opts:
            shift = int(opts.get("transpose", 0))
            for start, length, midi, vel in self.streams.get(opts["notes"], []):
                note(0, start, length, midi + shift, vel)
            return timbre, lines

        pattern = opts.get("pattern")
        if not pattern:
            fail("%s: part needs notes= or pattern=" % self.name)
        step = parse_duration(opts.get("step", "1"))
        near = opts.get("voicing", "near" if octave >= 3 else "root") == "near"
        slots = [c for c in pattern if c != "|"]
        i = 0
        beat = 0.0
        while beat < total_beats - 1e-9:
            c = slots[i % len(slots)]
            # a note lasts through the holds that follow it
            length = step
            j = i + 1
            while slots[j % len(slots)] == "-" and beat + (j - i) * step < total_beats:
                length += step
                j += 1
            chord = self.chord_at(beat)
            if chord and c not in ".-":
                tones = self.voiced(chord, octave, near)
                vel = 1.0 if c.isupper() and c.isalpha() else 0.8
                if c in "xX":
                    for k, t in enumerate(tones):
                        note(k, beat, length, t, vel * 0.8)
                elif c == "a":
                    # approach from a semitone below the next chord's root
                    nxt = self.chord_at(beat + step)
                    t = self.voiced(nxt, octave, False)[0] - 1
                    note(0, beat, length, t, vel)
                elif c.isdigit():
                    k = int(c)
                    ext = tones + [t + 12 for t in tones] + [t + 24 for t in tones]
                    note(0, beat, length, ext[k], vel)
                elif c == "o":
                    note(0, beat, length, tones[0] + 12, vel)
                else:
                    fail("%s: bad pattern char %r" % (self.name, c))
            i += 1
            beat += step
        return timbre, lines

    def drum_events(self, name, pattern, opts, total_beats, rng):
        kind = opts.get("sound", name)
        steps = [c for c in pattern if c != "|"]
        step = parse_duration(opts.get("step", "0.25"))
        events = []
        i = 0
        beat = 0.0
        while beat < total_beats - 1e-9:
            c = steps[i % len(steps)]
            if c != ".":
                vel = {"X": 1.0, "x": 0.8, "o": 0.5}.get(c, 0.8) * (0.9 + 0.1 * rng.random())
                a = self.sample_at(beat)
                # ring until the next hit of this line
                j = i + 1
                while steps[j % len(steps)] == "." and beat + (j - i) * step < total_beats:
                    j += 1
                b = self.sample_at(min(total_beats, beat + (j - i) * step))
                events.append((a, b - a, lambda n, v=vel: drum_chain(kind, n, v)))
            i += 1
            beat += step
        return events

    # -- rendering

    def render(self, out_wav, tmp, loop):
        rng = random.Random(self.seed)
        beats = self.length_beats(strict=loop)
        total = self.sample_at(beats) if beats else 0
        if loop and total <= 0:
            fail(self.name + ": a loop needs chords or notes")
        tail = int(self.tail * SR)
        inputs = []
        idx = 0
        for name, opts in self.parts:
            timbre, lines = self.part_events(opts, beats, rng)
            fx = TIMBRES[timbre].get("fx", "").split() + opts.get("fx", [])
            # a part's gain is shared by its chord tones
            gain = float(opts.get("gain", 1)) / max(1, len(lines))
            for k in sorted(lines):
                idx += 1
                p = os.path.join(tmp, "part%d.wav" % idx)
                render_events(p, lines[k], total, tail, fx)
                inputs.append((gain, p))
        for name, pattern, opts in self.drums:
            idx += 1
            p = os.path.join(tmp, "drum%d.wav" % idx)
            render_events(p, self.drum_events(name, pattern, opts, beats, rng), total, tail, opts.get("fx", []))
            inputs.append((float(opts.get("gain", 1)), p))
        for offset, chain in self.layers:
            idx += 1
            p = os.path.join(tmp, "layer%d.wav" % idx)
            sox("-r", SR, "-c", "1", "-n", "-b", "24", p, *chain, "pad", "%.4f" % offset, "0")
            inputs.append((1.0, p))
        if not inputs:
            fail(self.name + ": nothing to play")
        mix = os.path.join(tmp, "mix.wav")
        gsum = sum(g for g, _ in inputs)
        if len(inputs) == 1:
            sox(inputs[0][1], "-b", "24", mix, "vol", "%.4f" % (inputs[0][0] / gsum), *self.master)
        else:
            args = ["-m"]
            for g, p in inputs:
                args += ["-v", "%.4f" % (g / gsum), p]
            sox(*args, "-b", "24", mix, *self.master)
        if loop:
            # fold the ring-out back over the start so the loop has no seam
            body = os.path.join(tmp, "body.wav")
            ring = os.path.join(tmp, "ring.wav")
            sox(mix, body, "trim", "0", "%ds" % total)
            sox(mix, ring, "trim", "%ds" % total)
            sox("-m", "-v", "1", body, "-v", "1", ring, "-b", "24", out_wav, "trim", "0", "%ds" % total)
        else:
            sox(mix, "-b", "24", out_wav, "reverse", "silence", "1", "0.002", "-70d", "reverse")


def read_sections(path):
    """effects.recipe: [Name] headers, each followed by score directives."""
    sections = {}
    order = []
    current = None
    with open(path) as f:
        for raw in f:
            line = strip_comment(raw)
            if not line:
                continue
            m = re.match(r"^\[(\w+)\]$", line)
            if m:
                current = m.group(1)
                if current in sections:
                    fail("%s: %s twice" % (path, current))
                sections[current] = []
                order.append(current)
            elif current is None:
                fail(path + ": directive before the first [Name]")
            else:
                sections[current].append(line)
    return order, sections


def read_score(name, lines):
    s = Score(name)
    for line in lines:
        s.directive(line)
    return s


def rms_db(wav):
    r = subprocess.run(["sox", wav, "-n", "stats"], capture_output=True, text=True)
    m = re.search(r"RMS lev dB\s+(-?[\d.]+|-inf)", r.stderr)
    if not m or m.group(1) == "-inf":
        fail(wav + ": came out silent")
    return float(m.group(1))


def encode(wav, out, kind, rate, level, loudness=None):
    """Peak-normalise to level dB; with loudness, bring the average level to
    that many dB instead and let a limiter catch the peaks, so tracks and
    lines sit at one volume whatever their transients."""
    # a half-written clip must not look like a clip to the game's folder scan
    tmp_out = out + ".part"
    if loudness is None:
        fx = ["norm", "%.1f" % level]
    else:
        lift = loudness - rms_db(wav)
        fx = ["gain", "-l", "%.2f" % (lift + 1), "gain", "-1"]
    sox(wav, "-r", rate, "-C", OGG_QUALITY[kind], "-t", "ogg", tmp_out, *fx)
    os.replace(tmp_out, out)


# ---------------------------------------------------------------- voices


def read_voice_recipe(path):
    """voice.recipe: 'speaker' lines and 'NAME | who | text | options' lines."""
    speakers = {}
    clips = {}
    order = []
    post = []
    with open(path) as f:
        for raw in f:
            line = strip_comment(raw)
            if not line:
                continue
            if line.startswith("speaker "):
                w = line.split()
                speakers[w[1]] = (w[2], parse_opts(w[3:]))
                continue
            if line.startswith("post "):
                post = line.split()[1:]
                continue
            cols = [c.strip() for c in line.split("|")]
            if len(cols) < 3:
                fail(path + ": expected NAME | who | text: " + line)
            name, who, text = cols[0], cols[1].split(), cols[2]
            opts = parse_opts(cols[3].split()) if len(cols) > 3 else {}
            names = []
            if name == "{n}":
                lo, hi = [int(x) for x in opts.get("range", "1-75").split("-")]
                numbers = range(lo, hi + 1)
            else:
                numbers = [None]
            for n in numbers:
                spoken = text
                base = name
                if n is not None:
                    base = str(n)
                    spoken = text.replace("{letter}", COLUMNS[(n - 1) // 15]).replace("{n}", str(n))
                if who and all(w in speakers for w in who) and len(who) <= 2 and "crowd" not in opts:
                    for w in who:
                        names.append((w + "_" + base, [w], spoken))
                else:
                    names.append((base, who, spoken))
            for clip, voices, spoken in names:
                if clip in clips:
                    fail(path + ": clip %s twice" % clip)
                clips[clip] = (voices, spoken, opts)
                order.append(clip)
    return speakers, clips, order, post


def espeak(voice, opts, text, wav):
    cmd = ["espeak-ng", "-m", "-v", voice, "-w", wav]
    for k, flag in (("speed", "-s"), ("pitch", "-p"), ("gap", "-g"), ("amp", "-a")):
        if k in opts:
            cmd += [flag, opts[k]]
    cmd.append(text)
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0 or r.stderr.strip() or not os.path.exists(wav):
        fail("espeak-ng failed: %s\n%s" % (" ".join(cmd), r.stderr))


def make_voice(recipe, clip, out, tmp):
    speakers, clips, order, post = read_voice_recipe(recipe)
    if clip not in clips:
        fail("%s: no clip %s" % (recipe, clip))
    who, text, opts = clips[clip]
    rng = random.Random(zlib.crc32(clip.encode()))
    raw = os.path.join(tmp, "raw.wav")
    if len(who) == 1 and "crowd" not in opts:
        w = who[0]
        voice, vopts = speakers.get(w, (w, {}))
        merged = dict(vopts)
        merged.update({k: v for k, v in opts.items() if k != "fx"})
        if "jitter" in merged:
            # a caller never says two numbers quite alike
            j = int(merged["jitter"])
            merged["pitch"] = str(int(merged.get("pitch", 50)) + rng.randint(-j, j))
            merged["speed"] = str(int(merged.get("speed", 175)) + 2 * rng.randint(-j, j))
        espeak(voice, merged, text, raw)
    else:
        # a crowd: every voice shouts one of the phrases, scattered in time
        phrases = [p.strip() for p in text.split(";") if p.strip()]
        inputs = []
        for i, w in enumerate(who):
            voice, vopts = speakers.get(w, (w, {}))
            merged = dict(vopts)
            merged["pitch"] = str(rng.randint(35, 85))
            merged["speed"] = str(rng.randint(95, 140))
            p = os.path.join(tmp, "v%d.wav" % i)
            espeak(voice, merged, phrases[i % len(phrases)], p)
            q = os.path.join(tmp, "d%d.wav" % i)
            sox(p, q, "silence", "1", "0.01", "-45d", "pad", "%.3f" % (rng.random() * 0.6), "0")
            inputs.append(q)
        # and the rest of the room claps: each clapper a run of short noise
        # bursts at uneven gaps, so the applause never settles into a beat
        for k in range(CLAPPERS):
            pieces, t = [], rng.random() * 0.1
            while t < 2.2:
                n = int(rng.uniform(0.008, 0.02) * VOICE_RATE)
                gap = int(rng.uniform(0.05, 0.13) * VOICE_RATE)
                centre = rng.randint(900, 2600)
                pieces.append(["synth", "%ds" % n, "noise", "sinc", "%d-%d" % (centre // 2, centre * 2),
                               "fade", "l", "0", "%ds" % n, "%ds" % (n - 1),
                               "vol", "%.2f" % rng.uniform(0.4, 1.0), "pad", "0", "%ds" % gap])
                t += (n + gap) / VOICE_RATE
            args = ["-r", VOICE_RATE, "-c", "1", "-n", os.path.join(tmp, "clap%d.wav" % k)]
            for i, piece in enumerate(pieces):
                args += ([":"] if i else []) + piece
            sox(*args)
        claps = os.path.join(tmp, "claps.wav")
        sox("-m", *[os.path.join(tmp, "clap%d.wav" % k) for k in range(CLAPPERS)], claps,
            "fade", "h", "0.15", "2.3", "1.2")
        args = ["-m"]
        for p in inputs:
            args += ["-v", "%.3f" % (1.6 / len(inputs)), p]
        args += ["-v", "2.5", claps]
        sox(*args, raw)
    cooked = os.path.join(tmp, "cooked.wav")
    fx = opts.get("fx", [])
    sox(raw, cooked,
        "silence", "1", "0.01", "-45d", "reverse", "silence", "1", "0.01", "-45d", "reverse",
        *fx, *post,
        "reverse", "silence", "1", "0.005", "-60d", "reverse", "pad", "0.02", "0.05")
    encode(cooked, out, "voice", VOICE_RATE, -1, float(opts.get("loudness", VOICE_LOUDNESS)))


# ---------------------------------------------------------------- listing


def music_files():
    d = os.path.join(HERE, "music")
    return sorted(f for f in os.listdir(d) if f.endswith(".tune"))


def all_clips():
    out = []
    order, _ = read_sections(os.path.join(HERE, "effects.recipe"))
    out += [("sfx", n, "effects.recipe") for n in order]
    _, _, vorder, _ = read_voice_recipe(os.path.join(HERE, "voice.recipe"))
    out += [("voice", n, "voice.recipe") for n in vorder]
    out += [("music", f[:-5], "music/" + f) for f in music_files()]
    return out


def main(argv):
    if len(argv) < 2:
        fail(__doc__)
    cmd = argv[1]
    if cmd == "list":
        for kind, name, recipe in all_clips():
            print(kind, name, recipe)
        return
    if cmd == "manifest":
        text = "".join("%s/%s.ogg\n" % (k, n) for k, n, _ in all_clips())
        tmp_out = argv[2] + ".part"
        with open(tmp_out, "w") as f:
            f.write(text)
        os.replace(tmp_out, argv[2])
        return
    out = os.path.abspath(argv[-1])
    os.makedirs(os.path.dirname(out), exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="soundgen-")
    try:
        if cmd == "sfx":
            order, sections = read_sections(argv[2])
            if argv[3] not in sections:
                fail("%s: no effect %s" % (argv[2], argv[3]))
            s = read_score(argv[3], sections[argv[3]])
            wav = os.path.join(tmp, "out.wav")
            s.render(wav, tmp, loop=False)
            encode(wav, out, "sfx", SFX_RATE, s.level)
        elif cmd == "voice":
            make_voice(argv[2], argv[3], out, tmp)
        elif cmd == "music":
            name = os.path.basename(argv[2])[:-5]
            with open(argv[2]) as f:
                lines = [strip_comment(l) for l in f]
            s = read_score(name, [l for l in lines if l])
            wav = os.path.join(tmp, "out.wav")
            s.render(wav, tmp, loop=True)
            encode(wav, out, "music", MUSIC_RATE, s.level, MUSIC_LOUDNESS)
        else:
            fail("unknown command " + cmd)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv)
