"""Prints '<Op> ours_ms base_ms ratio clock' from Google Benchmark JSON files.

Each operation runs in rounds, ours and base alternating:
'<Op>/ours/<clock>/round:<i>' and '<Op>/base/<clock>/round:<i>'. The ratio
is the median of the rounds' ours/base ratios, so that a change of load
during the run falls on both sides; the times are the medians of each side.
The clock is 'cpu' (the process's CPU time, for work on one thread) or
'wall' (for work split over threads).
"""
import json
import statistics
import sys


def main(paths):
    rounds = {}  # op -> {"clock": c, "ours": {i: ms}, "base": {i: ms}}
    for path in paths:
        with open(path) as f:
            text = f.read()
        if not text.strip():  # a program none of whose benchmarks matched the filter
            continue
        data = json.loads(text)
        for b in data.get("benchmarks", []):
            if b.get("run_type") == "aggregate" or b.get("error_occurred"):
                continue
            # Google Benchmark appends "/real_time" or "/process_time".
            parts = b.get("run_name", b["name"]).split("/")
            if len(parts) < 4 or parts[1] not in ("ours", "base") or not parts[3].startswith("round:"):
                continue
            op, side, clock, index = parts[0], parts[1], parts[2], int(parts[3][len("round:"):])
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
            t = b["cpu_time" if clock == "cpu" else "real_time"] * scale
            entry = rounds.setdefault(op, {"clock": clock, "ours": {}, "base": {}})
            entry[side][index] = t
    for op, e in rounds.items():
        pairs = [(e["ours"][i], e["base"][i]) for i in e["ours"] if i in e["base"] and e["base"][i] > 0]
        if not pairs:
            continue
        ratio = statistics.median(o / b for o, b in pairs)
        ours = statistics.median(o for o, _ in pairs)
        base = statistics.median(b for _, b in pairs)
        print(f"{op} {ours:.4g} {base:.4g} {ratio:.2f} {e['clock']}")


if __name__ == "__main__":
    main(sys.argv[1:])
