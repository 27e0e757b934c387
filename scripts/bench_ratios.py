#!/usr/bin/env python3
"""Prints each benchmark's time as a multiple of its family's baseline.

A family's baseline is BM_Baseline_<Family>; its members are BM_<Family>_<Case>.
Reads Google Benchmark's JSON output (--benchmark_out=FILE --benchmark_out_format=json).
"""
import json
import sys


def main(path):
    with open(path) as f:
        benchmarks = json.load(f)["benchmarks"]
    # With repetitions, the medians; otherwise the single runs.
    medians = [b for b in benchmarks if b.get("aggregate_name") == "median"]
    runs = medians or [b for b in benchmarks if b.get("run_type", "iteration") == "iteration"]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    times = {}
    for b in runs:
        times.setdefault(b.get("run_name", b["name"]), b["real_time"] * scale[b["time_unit"]])
    baselines = {n[len("BM_Baseline_"):]: t for n, t in times.items() if n.startswith("BM_Baseline_")}
    rows = []
    for name, t in times.items():
        if name.startswith("BM_Baseline_"):
            continue
        for family, base in baselines.items():
            if name.startswith("BM_" + family + "_"):
                rows.append((name, t, "BM_Baseline_" + family, base))
    if not rows:
        return
    print("\nRatios to the baseline of the same run:")
    width = max(len(r[0]) for r in rows)
    for name, t, base_name, base in rows:
        print(f"  {name:<{width}}  {t:10.3f} ms  = {t / base:8.2f} x {base_name}")


if __name__ == "__main__":
    main(sys.argv[1])
