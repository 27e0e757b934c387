#!/usr/bin/env python3
"""Prints the ratio tables of a Google Benchmark JSON file.

Each benchmark counts with its fastest repetition, the one least disturbed by
other programs on the machine. Two ways of naming a baseline:
- a label "vs NAME<=LIMIT NAME2<=LIMIT2": the benchmark's time divided by each
  named baseline of the same run, and whether it stays within the limit;
- families: BM_<Family>_<Case> against BM_Baseline_<Family>.
Benchmarks that compute their own ratio show it as a counter in the run's output.
"""
import json
import re
import sys


def plain(name):  # "BM_X/real_time" is measured as BM_X
    return name.split("/")[0]


def main(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    times, labels = {}, {}
    for r in runs:
        if r.get("run_type", "iteration") != "iteration":
            continue
        name = plain(r["name"])
        t = r["real_time"] * scale[r["time_unit"]]
        times[name] = min(times.get(name, float("inf")), t)
        labels[name] = r.get("label", "")

    rows = []
    for ours, label in labels.items():
        if not label.startswith("vs "):
            continue
        for base, limit in re.findall(r"(\S+?)<=([0-9.]+)", label[3:]):
            ratio = times[ours] / times[base] if base in times else None
            rows.append((ours, base, ratio, float(limit)))
    if rows:
        print(f"\n{'benchmark':34} {'baseline':38} {'ratio':>7} {'limit':>6}")
        within = 0
        for ours, base, ratio, limit in rows:
            if ratio is None:
                print(f"{ours:34} {base:38} {'-':>7} {limit:6.2f}  baseline not run")
                continue
            ok = ratio <= limit
            within += ok
            print(f"{ours:34} {base:38} {ratio:7.3f} {limit:6.2f}  {'ok' if ok else 'OVER'}")
        print(f"\n{within} of {len(rows)} ratios within their limits")

    baselines = {n[len("BM_Baseline_"):]: t for n, t in times.items() if n.startswith("BM_Baseline_")}
    family_rows = []
    for name, t in times.items():
        if name.startswith("BM_Baseline_") or name in labels and labels[name].startswith("vs "):
            continue
        for family, base in baselines.items():
            if name.startswith("BM_" + family + "_"):
                family_rows.append((name, t, "BM_Baseline_" + family, base))
    if family_rows:
        print("\nRatios to the family baseline of the same run:")
        width = max(len(r[0]) for r in family_rows)
        for name, t, base_name, base in family_rows:
            print(f"  {name:<{width}}  {t:10.3f} ms  = {t / base:8.2f} x {base_name}")


if __name__ == "__main__":
    main(sys.argv[1])
