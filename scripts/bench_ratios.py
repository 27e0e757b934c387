#!/usr/bin/env python3
"""Prints the ratio tables of a benchmark JSON file written by vexlo_bench.

The benchmarks run in rounds, each benchmark once per round, so a benchmark and
its baseline alternate. A ratio is taken within each round and the table shows
the median of those per-round ratios: load from other programs on the machine
then moves both sides of a pair, not one. Files from Google Benchmark's own
JSON output (no rounds) count each repetition as a round.

Two ways of naming a baseline:
- a label "vs NAME<=LIMIT NAME2<=LIMIT2": the benchmark's time divided by each
  named baseline, and whether it stays within the limit; a name that is not a
  benchmark (no "BM_" in front) is one of the benchmark's own counters, shown
  with its limit (peak and settled memory, say);
- families: BM_<Family>_<Case> against BM_Baseline_<Family>.
Benchmarks that compute their own ratio show it as a counter in the run's output.
"""
import json
import re
import statistics
import sys
from collections import defaultdict


def plain(name):  # "BM_X/real_time" is measured as BM_X
    return name.split("/")[0]


def load(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    times = defaultdict(dict)     # name -> round -> ms
    counters = defaultdict(dict)  # name -> counter -> [values]
    labels = {}
    for r in runs:
        if r.get("run_type", "iteration") != "iteration":
            continue
        name = plain(r["name"])
        rnd = r.get("round", r.get("repetition_index", 0))
        times[name][rnd] = r["real_time"] * scale[r["time_unit"]]
        labels[name] = r.get("label", "")
        found = r.get("counters", {k: v for k, v in r.items() if isinstance(v, (int, float))})
        for key, value in found.items():
            counters[name].setdefault(key, []).append(value)
    return times, counters, labels


def median_ratio(ours, base):
    pairs = [ours[r] / base[r] for r in ours if r in base and base[r] > 0]
    return (statistics.median(pairs), len(pairs)) if pairs else (None, 0)


def main(path):
    times, counters, labels = load(path)
    rows = []
    for ours, label in labels.items():
        if not label.startswith("vs "):
            continue
        for base, limit in re.findall(r"(\S+?)<=([0-9.]+)", label[3:]):
            if base.startswith("BM_"):
                ratio, n = median_ratio(times[ours], times.get(base, {}))
            else:
                values = counters[ours].get(base, [])
                ratio, n = (statistics.median(values), len(values)) if values else (None, 0)
            rows.append((ours, base, ratio, float(limit), n))
    if rows:
        print(f"\n{'benchmark':34} {'baseline or counter':38} {'median':>9} {'limit':>8} {'n':>3}")
        within = 0
        for ours, base, ratio, limit, n in rows:
            if ratio is None:
                print(f"{ours:34} {base:38} {'-':>9} {limit:8.2f}      not run")
                continue
            ok = ratio <= limit
            within += ok
            print(f"{ours:34} {base:38} {ratio:9.3f} {limit:8.2f} {n:3}  {'ok' if ok else 'OVER'}")
        print(f"\n{within} of {len(rows)} within their limits")

    baselines = {n[len("BM_Baseline_"):]: n for n in times if n.startswith("BM_Baseline_")}
    family_rows = []
    for name in times:
        if name.startswith("BM_Baseline_") or labels.get(name, "").startswith("vs "):
            continue
        for family, base in baselines.items():
            if name.startswith("BM_" + family + "_"):
                ratio, _ = median_ratio(times[name], times[base])
                if ratio is not None:
                    family_rows.append((name, statistics.median(times[name].values()), base, ratio))
    if family_rows:
        print("\nMedian per-round ratios to the family baseline:")
        width = max(len(r[0]) for r in family_rows)
        for name, t, base_name, ratio in family_rows:
            print(f"  {name:<{width}}  {t:10.3f} ms  = {ratio:8.2f} x {base_name}")


if __name__ == "__main__":
    main(sys.argv[1])
