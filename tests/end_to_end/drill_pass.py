#!/usr/bin/python3
"""A pass of the Chord Drill, end to end: runs the real program headless on the script
tools/scripts/drill_pass.txt (from the menu, the drill's settings set by touches, a right strike
and a wrong one), then writes the practice record with harmolin-cli practice export and reads
the CSV back with Python's csv module, a reader none of us wrote.

    drill_pass.py --harmolin PROGRAM --cli PROGRAM --script SCRIPT [--resources DIR]

Exits 0 when everything holds, 1 with the reasons otherwise."""
import argparse
import csv
import os
import subprocess
import sys
import tempfile

HEADER = ["date", "time", "instrument", "key", "chord", "disposition", "input", "tempo", "rule", "verdict",
          "reaction_ms", "played"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--harmolin', required=True)
    ap.add_argument('--cli', required=True)
    ap.add_argument('--script', required=True)
    ap.add_argument('--resources')
    args = ap.parse_args()

    with tempfile.TemporaryDirectory(prefix='harmolin-e2e-') as tmp:
        docs = os.path.join(tmp, 'documents')
        cmd = [args.harmolin, '--headless', '--draw-only-shots', '--scene', 'menu', '--script', args.script,
               '--documents', docs]
        if args.resources:
            cmd += ['--resources', args.resources]
        env = dict(os.environ, SDL_VIDEODRIVER='offscreen', SDL_AUDIODRIVER='dummy')
        run = subprocess.run(cmd, cwd=tmp, env=env, capture_output=True, text=True, timeout=300)
        if run.returncode != 0:
            sys.exit(f"the script failed ({run.returncode}):\n{run.stdout}{run.stderr}")
        problems = []
        for shot in ('drill_right.png', 'drill_wrong.png', 'drill_summary.png'):
            if not os.path.isfile(os.path.join(tmp, shot)):
                problems.append(f"no {shot}")

        out = os.path.join(tmp, 'record.csv')
        exported = subprocess.run([args.cli, 'practice', 'export', out, '--documents', docs], env=env,
                                  capture_output=True, text=True, timeout=60)
        if exported.returncode != 0:
            sys.exit(f"the export failed ({exported.returncode}):\n{exported.stdout}{exported.stderr}")
        with open(out, newline='', encoding='utf-8') as f:
            rows = list(csv.reader(f, strict=True))
        if not rows or rows[0] != HEADER:
            sys.exit(f"the header is {rows[:1]}, not {HEADER}")
        cards = [dict(zip(HEADER, r)) for r in rows[1:]]
        if len(cards) != 2:
            sys.exit(f"{len(cards)} cards in the record, not 2: {cards}")
        c, f = cards
        want = [(c, {"key": "C", "chord": "Major 7", "disposition": "Chord 1", "verdict": "right",
                     "played": "C4 E4 G4 B4"}),
                (f, {"key": "F", "chord": "Major 7", "disposition": "Chord 1", "verdict": "wrong",
                     "played": "Gb4 Bb4 Db5 F5"})]
        for card, fields in want:
            for k, v in fields.items():
                if card[k] != v:
                    problems.append(f"{card['key']}: {k} is {card[k]!r}, not {v!r}")
            for k, v in (("instrument", "silver vibraphone"), ("input", "touch"), ("tempo", "60"), ("rule", "exact")):
                if card[k] != v:
                    problems.append(f"{card['key']}: {k} is {card[k]!r}, not {v!r}")
            # Struck a little before the first strike beat, inside the sixteenth's tolerance.
            ms = int(card["reaction_ms"])
            if not -250 <= ms <= 100:
                problems.append(f"{card['key']}: reaction {ms} ms")
        if c["date"] != f["date"] or len(c["date"]) != 10 or c["time"] > f["time"]:
            problems.append(f"the dates and times {c['date']} {c['time']}, {f['date']} {f['time']}")
        if problems:
            sys.exit("\n".join(problems))
    print("the pass was played, kept and exported as it was played")


if __name__ == '__main__':
    main()
