#!/usr/bin/env python3
"""Compares two runs kept by scripts/bench: per benchmark, the time per iteration
and every counter, old -> new with the change in percent.
    scripts/bench_compare.py OLD.json NEW.json"""
import json
import sys


def load(path):
    with open(path) as f:
        data = json.load(f)
    runs = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration":
            continue
        runs[b["name"]] = b
    return data.get("context", {}), runs


def change(old, new):
    if not old:
        return "   n/a"
    return f"{(new - old) / old * 100:+6.1f}%"


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    (old_ctx, old), (new_ctx, new) = load(argv[1]), load(argv[2])
    print(f"old: {old_ctx.get('date', '?')}  load {old_ctx.get('load_avg', '?')}")
    print(f"new: {new_ctx.get('date', '?')}  load {new_ctx.get('load_avg', '?')}")
    skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
            "real_time", "cpu_time", "time_unit", "family_index", "per_family_instance_index", "aggregate_name"}
    for name in sorted(set(old) | set(new)):
        if name not in old or name not in new:
            print(f"{name}: only in the {'new' if name in new else 'old'} run")
            continue
        a, b = old[name], new[name]
        unit = b.get("time_unit", "ns")
        print(f"{name}: {a['real_time']:.1f} -> {b['real_time']:.1f} {unit}/iter {change(a['real_time'], b['real_time'])}")
        for key in sorted(k for k in b if k not in skip and isinstance(b[k], (int, float))):
            if key in a and isinstance(a[key], (int, float)):
                print(f"    {key}: {a[key]:.4g} -> {b[key]:.4g} {change(a[key], b[key])}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
