#!/usr/bin/python3
"""The Sequencer's whole road, end to end: runs the real program headless on the script
tools/scripts/sequencer_take.txt (from the menu: the Gold Vibe Sequencer, quantise off in the
metronome settings, REC, four chords on the beat, the automatic stop after four bars, SAVE,
the name typed and Return, the file list, the file chosen, PLAY) and reads the MIDI file it
wrote with mido (Debian's python3-mido), a reader none of us wrote.

    sequencer_take.py --harmolin PROGRAM --script SCRIPT [--resources DIR]

Exits 0 when everything holds, 1 with the reasons otherwise."""
import argparse
import os
import subprocess
import sys
import tempfile
import wave

try:
    import mido
except ImportError:
    sys.exit("python3-mido is missing: run ./tools/install-deps.sh")

# The take: Major, Chord 1 (7, 12, 16) on C, F, G and C, one a bar, each held for three beats.
CHORDS = [(0, [60, 67, 72, 76]), (64, [65, 72, 77, 81]), (128, [67, 74, 79, 83]), (192, [60, 67, 72, 76])]
HELD = 48
END = 256  # four bars of 4/4 at 16 ticks to the quarter
TEMPO = 500000  # 120 bpm


def notes_of(track):
    """(start, duration, channel, pitch, velocity) of every note, from absolute ticks."""
    now = 0
    open_notes = {}
    notes = []
    for msg in track:
        now += msg.time
        if msg.type == 'note_on' and msg.velocity > 0:
            open_notes.setdefault((msg.channel, msg.note), []).append((now, msg.velocity))
        elif msg.type == 'note_off' or (msg.type == 'note_on' and msg.velocity == 0):
            start, velocity = open_notes[(msg.channel, msg.note)].pop(0)
            notes.append((start, now - start, msg.channel, msg.note, velocity))
    return sorted(notes)


def check_file(path, problems):
    mid = mido.MidiFile(path)
    if mid.type != 0 or len(mid.tracks) != 1:
        problems.append(f"format {mid.type} with {len(mid.tracks)} tracks, not format 0 with one")
    if mid.ticks_per_beat != 16:
        problems.append(f"{mid.ticks_per_beat} ticks per quarter, not 16")
    track = mid.tracks[0]
    events = list(track)
    if len(events) < 2 or events[1].type != 'set_tempo' or events[1].tempo != TEMPO:
        problems.append(f"the second event is {events[1] if len(events) > 1 else None}, not a set tempo of {TEMPO}")
    names = [m.name for m in events if m.type == 'track_name']
    if names != ['Take1.mid']:
        problems.append(f"track names {names}, not ['Take1.mid']")
    programs = [(m.channel, m.program) for m in events if m.type == 'program_change']
    if programs != [(1, 11)]:
        problems.append(f"program changes {programs}, not the vibraphone on channel 1")

    want = sorted((tick, HELD, 1, pitch, 98) for tick, pitches in CHORDS for pitch in pitches)
    got = notes_of(track)
    if got != want:
        problems.append("notes (start, duration, channel, pitch, velocity):\n  got  %s\n  want %s" % (got, want))
    # Within a chord the touched note comes first, then its chord notes in order.
    ons = [m.note for m in events if m.type == 'note_on' and m.velocity > 0]
    if ons != [p for _, pitches in CHORDS for p in pitches]:
        problems.append(f"note-ons in the order {ons}")

    total = sum(m.time for m in events)
    if events[-1].type != 'end_of_track' or total != END:
        problems.append(f"the track ends with {events[-1]} at tick {total}, not End of Track at {END}")


def check_sound(path, problems):
    """The run was heard: the recording of the engine holds sound."""
    with wave.open(path, 'rb') as w:
        frames = w.readframes(w.getnframes())
        seconds = w.getnframes() / w.getframerate()
    if seconds < 15:
        problems.append(f"the recording lasts {seconds:.1f} s, shorter than the script")
    loud = max(abs(int.from_bytes(frames[i:i + 2], 'little', signed=True)) for i in range(0, len(frames), 200))
    if loud < 1000:
        problems.append("the recording is silent")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--harmolin', required=True)
    ap.add_argument('--script', required=True)
    ap.add_argument('--resources')
    args = ap.parse_args()

    with tempfile.TemporaryDirectory(prefix='harmolin-e2e-') as tmp:
        docs = os.path.join(tmp, 'documents')
        wav = os.path.join(tmp, 'take.wav')
        cmd = [args.harmolin, '--headless', '--scene', 'menu', '--script', args.script, '--documents', docs, '--audio-out', wav]
        if args.resources:
            cmd += ['--resources', args.resources]
        env = dict(os.environ, SDL_VIDEODRIVER='offscreen', SDL_AUDIODRIVER='dummy')
        run = subprocess.run(cmd, cwd=tmp, env=env, capture_output=True, text=True, timeout=300)
        if run.returncode != 0:
            sys.exit(f"the script failed ({run.returncode}):\n{run.stdout}{run.stderr}")

        problems = []
        take = os.path.join(docs, 'Take1.mid')
        if not os.path.isfile(take):
            sys.exit(f"no Take1.mid in the documents folder: {sorted(os.listdir(docs))}")
        check_file(take, problems)
        check_sound(wav, problems)
        if problems:
            sys.exit("\n".join(problems))
    print("the take was recorded, saved, chosen and played as it was played")


if __name__ == '__main__':
    main()
