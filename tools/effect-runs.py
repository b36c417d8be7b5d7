#!/usr/bin/env python3
"""Long headless runs of the random effects, checked from their traces.

Each effect alone at probability 1 for FRAMES frames, then all sixteen at once for ALL frames;
every run's length must be one the effect can have, and members of a busy family may overlap only
where the trigger rule lets them: the busy flag is replayed through the steps' order and every start
must find it clear.

    tools/effect-runs.py BUILD [FRAMES [ALL]]     (defaults 20000 and 200000)
"""
import os
import subprocess
import sys
import tempfile

EFFECTS = ["SpreadA1", "SpreadA2", "SpreadA3", "SpreadA4", "ROGO1", "ROGO2", "Partition",
           "Partition2", "TPartition", "TPartition2", "SubWindow", "expansion", "expansion2",
           "GURUGURU", "WindowRotation", "MOTYAP"]
# The families in the order their steps run within a frame.
PARTITION = ["Partition", "TPartition", "Partition2", "TPartition2"]
WINDOW = ["GURUGURU", "expansion", "expansion2", "WindowRotation", "SubWindow"]
# The lengths (frames from start to end) each effect may have when it runs alone.
LENGTHS = {
    "Partition": {32, 63}, "Partition2": {32, 63}, "TPartition": {64, 126},
    "TPartition2": {64, 126}, "expansion": {299}, "expansion2": {299}, "GURUGURU": {126},
    "MOTYAP": {256},
    "SpreadA1": set(range(122, 130)) | set(range(244, 259)) | {261},
}
LENGTHS["SpreadA2"] = LENGTHS["SpreadA1"]


def run(build, frames, names, folder):
    trace = os.path.join(folder, "trace.txt")
    command = [os.path.join(build, "vunt-screensaver"), "--headless", "--home",
               os.path.join(folder, "home"), "--frames", str(frames), "--seed", "7",
               "--trace", trace]
    for name in names:
        command += ["--effect", name]
    env = dict(os.environ, XDG_RUNTIME_DIR=folder)
    result = subprocess.run(command, env=env, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.exit(f"run {names}: exit {result.returncode}\n{result.stderr}")
    runs = []  # (name, start, end)
    open_runs = {}
    frame = 0
    with open(trace) as f:
        for line in f:
            words = line.split()
            frame = int(words[0][6:])
            for w in words:
                if not w.startswith("effect="):
                    continue
                name, sign = w[7:-1], w[-1]
                if sign == "+":
                    open_runs[name] = frame
                else:
                    runs.append((name, open_runs.pop(name), frame))
    if frame < frames:
        sys.exit(f"run {names}: the trace ends at frame {frame}, not {frames}")
    return runs


def check_family(runs, order, holds_from_start, label):
    """Replays the busy flag through the family's steps in their frame order: a member may start
    only where the flag is clear; a running member sets it (a partition effect from its start
    frame on) and clears it on its end frame."""
    members = [r for r in runs if r[0] in order]
    starts = {(r[0], r[1]) for r in members}
    spans = {}
    for name, start, end in members:
        spans.setdefault(name, []).append((start, end))
    frames = sorted({f for _, s, e in members for f in (s, e)})
    flag, bad = False, 0
    if not frames:
        return 0
    for frame in range(frames[0], frames[-1] + 1):
        for name in order:
            if (name, frame) in starts:
                if flag:
                    bad += 1
                    print(f"  {label}: {name} started at {frame} with the flag set")
                if holds_from_start:
                    flag = True
                continue
            for start, end in spans.get(name, []):
                if start < frame <= end:
                    flag = frame != end
    return bad


def main():
    build = sys.argv[1]
    frames = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    every = int(sys.argv[3]) if len(sys.argv) > 3 else 200000
    faults = 0
    with tempfile.TemporaryDirectory() as folder:
        for name in EFFECTS:
            runs = run(build, frames, [name], folder)
            lengths = sorted({e - s for _, s, e in runs})
            wrong = [n for n in lengths if name in LENGTHS and n not in LENGTHS[name]]
            faults += len(wrong)
            if not lengths:
                faults += 1
                print(f"{name}: never ran")
                continue
            print(f"{name}: {len(runs)} runs, lengths {lengths[0]}..{lengths[-1]}"
                  f"{' WRONG ' + str(wrong) if wrong else ''}")
        runs = run(build, every, EFFECTS, folder)
        faults += check_family(runs, PARTITION, True, "PartitionBusy")
        faults += check_family(runs, WINDOW, False, "WindowBusy")
        print(f"all sixteen: {len(runs)} runs in {every} frames")
    print("faults:", faults)
    sys.exit(1 if faults else 0)


main()
