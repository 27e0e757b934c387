#!/usr/bin/env python3
"""Prints the ratio table of a Google Benchmark JSON file.

A benchmark whose label reads "vs NAME<=LIMIT NAME2<=LIMIT2" is compared with
each named baseline measured in the same run: its time divided by the
baseline's, and whether that stays within the limit. With repetitions, each
benchmark counts with its fastest repetition, the one least disturbed by
other programs on the machine.
"""
import json
import re
import sys

def main(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    def plain(name):  # "BM_X/real_time" is measured as BM_X
        return name.split("/")[0]

    times = {}
    labels = {}
    for r in runs:
        if r.get("run_type", "iteration") != "iteration":
            continue
        name = plain(r["name"])
        times[name] = min(times.get(name, float("inf")), r["real_time"])
        labels[name] = r.get("label", "")
    rows = []
    for ours_name, label in labels.items():
        if not label.startswith("vs "):
            continue
        for name, limit in re.findall(r"(\S+?)<=([0-9.]+)", label[3:]):
            if name not in times:
                rows.append((ours_name, name, None, float(limit)))
                continue
            rows.append((ours_name, name, times[ours_name] / times[name], float(limit)))
    print()
    print(f"{'benchmark':34} {'baseline':38} {'ratio':>7} {'limit':>6}  ")
    failing = 0
    for ours, base, ratio, limit in rows:
        if ratio is None:
            failing += 1
            print(f"{ours:34} {base:38} {'-':>7} {limit:6.2f}  baseline not run")
            continue
        ok = ratio <= limit
        failing += 0 if ok else 1
        print(f"{ours:34} {base:38} {ratio:7.3f} {limit:6.2f}  {'ok' if ok else 'OVER'}")
    print(f"\n{len(rows) - failing} of {len(rows)} ratios within their limits")

if __name__ == "__main__":
    main(sys.argv[1])
