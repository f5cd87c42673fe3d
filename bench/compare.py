#!/usr/bin/env python3
"""Turns one run of tavrine_bench (JSON, repetitions aggregated) into tables.

Every benchmark is named "Operation/implementation/format/WIDTHxHEIGHT" (or "Operation/
implementation" for work without a display) and carries a counter "pixels" or "calls": how many
of them one iteration does. For each display size there is one table: for each operation and
format, Tavrine's median time per pixel (or per call), the fastest peer doing the same work and
Tavrine's ratio to it, and the memory system's limit for the same work (the fastest of the
limits) and Tavrine's ratio to that. A ratio below 1 means Tavrine takes less time. The
implementation "baseline" is Tavrine's own earlier code, not a peer: it only enters the goals.

The benchmarks "Grow/Operation/N" and "Wild/Operation/N" (N pixels touched, or landing on the
display for a wild clipped call) make two more tables, of time per call and per pixel against N.

    python3 bench/compare.py bench.json [--chart-data FILE] [--display 320x240] [--format 565]

--chart-data writes, for one display and format, "operation<TAB>unit<TAB>tavrine<TAB>peer
<TAB>peer name<TAB>limit" lines (times in ns, empty when missing) for tavrine_bench_chart.
"""
import argparse
import json
import sys

# The order of the table: how an application meets the calls.
OPERATIONS = [
    "SetPixel", "SetPixelBlend", "Clear",
    "HLineFull", "HLineFullBlend", "HLineShort", "HLineShortBlend",
    "VLineFull", "VLineFullBlend", "VLineShort", "VLineShortBlend",
    "LineShort", "LineShortBlend", "LineLong", "LineLongBlend",
    "Circle4", "Circle4Blend", "Circle32", "Circle32Blend", "Circle100", "Circle100Blend",
    "CircleHuge", "CircleHugeBlend", "CircleMax", "CircleMaxBlend",
    "Text", "TextBlend", "LoadBMP", "LoadPCX",
    "RGB2HSL", "HSL2RGB", "RGB2HSV", "HSV2RGB",
]
# The five sizes every operation runs on, then the wide ones only solid columns run on.
DISPLAYS = ["240x320", "320x240", "640x480", "800x480", "1280x720", "1024x768", "1536x864",
            "2048x1152"]
FORMATS = ["565", "555"]


# Benchmarks of how the cost grows with the work ("Grow/Operation/N", "Wild/Operation/N"): their
# own tables, not the comparison's.
GROWTH_KINDS = ("Grow", "Wild")
GROWTH_OPERATIONS = ["HLine", "VLine", "Line", "Circle", "Text", "LoadBMP", "LoadPCX"]


def load(path):
    with open(path) as f:
        data = json.load(f)
    medians = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        if "pixels" in b:
            unit, count = "px", b["pixels"]
        elif "calls" in b:
            unit, count = "call", b["calls"]
        else:
            continue
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        medians[name] = (b["cpu_time"] * scale / count, unit, count)
    return data.get("context", {}), medians


def rows(medians):
    """(operation, format, display, unit, tavrine, (peer, name), (limit, name)) per combination."""
    groups = {}
    for name, (ns, unit, _) in medians.items():
        parts = name.split("/")
        op, impl = parts[0], parts[1]
        if op in GROWTH_KINDS:
            continue
        key = (op, parts[2] if len(parts) > 2 else "", parts[3] if len(parts) > 3 else "")
        if impl == "baseline":
            continue
        g = groups.setdefault(key, {"unit": unit, "tavrine": None, "peers": {}, "limits": {}})
        if impl == "tavrine":
            g["tavrine"] = ns
        elif impl.startswith("limit_"):
            g["limits"][impl[len("limit_"):]] = ns
        else:
            g["peers"][impl] = ns

    def order(key):
        op, fmt, disp = key
        return (OPERATIONS.index(op) if op in OPERATIONS else len(OPERATIONS), op,
                DISPLAYS.index(disp) if disp in DISPLAYS else -1,
                FORMATS.index(fmt) if fmt in FORMATS else -1)

    for key in sorted(groups, key=order):
        g = groups[key]
        peer = min(((ns, n) for n, ns in g["peers"].items()), default=None)
        limit = min(((ns, n) for n, ns in g["limits"].items()), default=None)
        yield key + (g["unit"], g["tavrine"], peer, limit)


def time(ns):
    if ns is None:
        return "—"
    if ns < 10:
        return f"{ns:.3f} ns"
    if ns < 10000:
        return f"{ns:.1f} ns"
    return f"{ns / 1000:.1f} µs"


def ratio(a, b):
    return "—" if a is None or b is None else f"{a / b:.2f}"


def table(medians):
    """One table per display size (and one for the work without a display), in DISPLAYS order."""
    by_display = {}
    for row in rows(medians):
        by_display.setdefault(row[2], []).append(row)
    out = []
    for disp in sorted(by_display, key=lambda d: (d == "", DISPLAYS.index(d)
                                                   if d in DISPLAYS else len(DISPLAYS), d)):
        out.append(f"### {disp.replace('x', ' × ')}" if disp else "### Without a display")
        out.append("")
        out.append("| Operation | Format | Per | Tavrine | Fastest peer | Tavrine ÷ peer | "
                   "Limit | Tavrine ÷ limit |")
        out.append("|---|---|---|--:|---|--:|---|--:|")
        for op, fmt, _, unit, tav, peer, limit in by_display[disp]:
            peer_text = f"{peer[1]} {time(peer[0])}" if peer else "—"
            limit_text = f"{limit[1]} {time(limit[0])}" if limit else "—"
            out.append(f"| {op} | {fmt or '—'} | {unit} | {time(tav)} | {peer_text} "
                       f"| {ratio(tav, peer and peer[0])} | {limit_text} "
                       f"| {ratio(tav, limit and limit[0])} |")
        out.append("")
    return "\n".join(out).rstrip()


def growth_table(medians, kind):
    """Time per call, and per pixel in brackets, against the pixels one call touches."""
    cells = {}
    for name, (ns, unit, count) in medians.items():
        parts = name.split("/")
        if len(parts) != 3 or parts[0] != kind or unit != "px":
            continue
        cells[(parts[1], int(parts[2]))] = (ns * count, ns, count)
    if not cells:
        return None
    ops = sorted({op for op, _ in cells},
                 key=lambda o: (GROWTH_OPERATIONS.index(o) if o in GROWTH_OPERATIONS
                                else len(GROWTH_OPERATIONS), o))
    sizes = sorted({n for _, n in cells})
    what = "Pixels touched" if kind == "Grow" else "Pixels on the display"
    out = [f"| {what} | " + " | ".join(f"{n:,}" for n in sizes) + " |",
           "|---|" + "--:|" * len(sizes)]
    for op in ops:
        row = []
        for n in sizes:
            c = cells.get((op, n))
            row.append("—" if c is None else f"{time(c[0])} ({c[1]:.2f})")
        out.append(f"| {op} | " + " | ".join(row) + " |")
    return "\n".join(out)


def worst(medians, ops, against):
    """The largest Tavrine ratio over the given operations, against the peer or the limit."""
    found = None
    for op, fmt, disp, unit, tav, peer, limit in rows(medians):
        if op not in ops or tav is None:
            continue
        other = peer if against == "peer" else limit
        if other is None:
            continue
        r = tav / other[0]
        if found is None or r > found[0]:
            found = (r, f"{op} {fmt} {disp} vs {other[1]}")
    return found


def worst_against(medians, ops, limit_name, min_width):
    """The largest Tavrine ratio to one named limit over the given operations, on displays at
    least min_width pixels wide."""
    found = None
    for name, (ns, _, _) in medians.items():
        parts = name.split("/")
        if len(parts) != 4 or parts[0] not in ops or parts[1] != "limit_" + limit_name:
            continue
        if int(parts[3].split("x")[0]) < min_width:
            continue
        tav = medians.get("/".join([parts[0], "tavrine", parts[2], parts[3]]))
        if tav is None:
            continue
        r = tav[0] / ns
        if found is None or r > found[0]:
            found = (r, f"{parts[0]} {parts[2]} {parts[3]} vs {limit_name}")
    return found


def slowest_speedup(medians, ops):
    """The smallest speed-up of Tavrine over its baseline among the given operations."""
    found = None
    for op in ops:
        now, before = medians.get(f"{op}/tavrine"), medians.get(f"{op}/baseline")
        if now is None or before is None:
            continue
        if found is None or before[0] / now[0] < found[0]:
            found = (before[0] / now[0], op)
    return found


def goals(medians):
    def line(text, limit, found):
        if found is None:
            return f"- {text}: not measured"
        verdict = "met" if found[0] <= limit else "NOT met"
        return f"- {text}: worst {found[0]:.2f} ({found[1]}) — {verdict}"

    def speedup(text, goal, found):
        if found is None:
            return f"- {text}: not measured"
        verdict = "met" if found[0] >= goal else "NOT met"
        return f"- {text}: slowest {found[0]:.2f}x ({found[1]}) — {verdict}"

    every = [op for op in OPERATIONS]
    return "\n".join([
        "Goals (medians of this run):",
        line("ClearScreen within 1.2x of memset", 1.2, worst(medians, ["Clear"], "limit")),
        line("Full-width solid spans within 1.2x of memset", 1.2,
             worst(medians, ["HLineFull"], "limit")),
        line("Blended full-width spans at least as fast as pixman's OVER", 1.0,
             worst({k: v for k, v in medians.items()
                    if "/" + "pixman" + "/" in k or "/tavrine/" in k},
                   ["HLineFullBlend"], "peer")),
        line("Every operation at least as fast as the fastest peer", 1.0,
             worst(medians, every, "peer")),
        line("Solid columns on displays 1024 pixels wide or more at least as fast as a walk "
             "through a table of row pointers", 1.0,
             worst_against(medians, ["VLineFull", "VLineShort"], "rows", 1024)),
        line("Loading a display-sized BMP or PCX within 2x of read + pack", 2.0,
             worst(medians, ["LoadBMP", "LoadPCX"], "limit")),
        speedup("Colour models at least 1.8x faster than the baseline", 1.8,
                slowest_speedup(medians, ["RGB2HSL", "HSL2RGB", "RGB2HSV", "HSV2RGB"])),
    ])


def chart_data(medians, display, fmt, path):
    with open(path, "w") as f:
        for op, g_fmt, disp, unit, tav, peer, limit in rows(medians):
            if (disp, g_fmt) not in ((display, fmt), ("", "")):
                continue
            cells = [op, unit, "" if tav is None else f"{tav:.4f}",
                     "" if peer is None else f"{peer[0]:.4f}", "" if peer is None else peer[1],
                     "" if limit is None else f"{limit[0]:.4f}"]
            f.write("\t".join(cells) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("json")
    parser.add_argument("--chart-data")
    parser.add_argument("--display", default="320x240")
    parser.add_argument("--format", default="565")
    args = parser.parse_args()
    context, medians = load(args.json)
    if not medians:
        sys.exit("compare: no medians in " + args.json)
    print(f"{context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz, "
          f"{context.get('date', '')}; median CPU time of each benchmark's repetitions.\n")
    print(table(medians))
    print()
    print(goals(medians))
    for kind, title in (("Grow", "Cost against the pixels one call touches"),
                        ("Wild", "Wild clipped calls against their part on the display")):
        text = growth_table(medians, kind)
        if text:
            print(f"\n{title} (median time per call; ns per pixel in brackets):\n")
            print(text)
    if args.chart_data:
        chart_data(medians, args.display, args.format, args.chart_data)


if __name__ == "__main__":
    main()
