#!/usr/bin/env python3
"""The catalogue page against the map on one synthetic tree (the tree of tree_bench.py).

Builds (once, reused while its size matches) a tree of FOLDERS folders and FILES files, then prints:

  - page weight of `orvista-map --list tree-files` with --format map and with --format catalogue, in bytes
    and bytes per listed entry (goal for the catalogue: <= 60);
  - the time to write each page, wall and CPU (median of RUNS interleaved runs; goal: catalogue <= map);
  - in headless Chromium, for the catalogue: the moment the tree is in the document and the first paint
    after it, both measured by the page with performance.now() from the start of navigation (goal: <= 1.5 s
    at 220k entries, <= 10 s at 2.2M), and the time of a search measured by the page (goal: <= 100 ms),
    for a few queries given in the URL fragment (#q=...);
  - Chromium's wall time to load the page and dump the document, against that of an empty page, and with
    --map-load the same for the map;
  - the peers that read the same figures from the same tree, warm (median of RUNS, wall and CPU), with the
    catalogue's ratio to each: `ncdu -0 -e -o`, `find -printf '%s %T@ %p\n'`, `du -ab`, `fdfind -uu -S +0b`,
    `tree -H . -s -D` (goal: the catalogue at most 0.7 x ncdu warm); a peer not installed is named and left
    out. With --cold, each run after the page cache is dropped (needs root and /proc/sys/vm/drop_caches;
    goal: at most 0.5 x ncdu).
"""
import argparse
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tree_bench import build_tree  # noqa: E402

CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync"]


def chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def dump_dom(browser, url, timeout=600):
    """The document after load and Chromium's wall time for it, in a fresh profile; None past the timeout."""
    with tempfile.TemporaryDirectory(prefix="orvista-chromium-") as profile:
        start = time.perf_counter()
        try:
            done = subprocess.run([browser, *CHROMIUM_FLAGS, f"--user-data-dir={profile}", "--dump-dom", url],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=timeout, check=True)
        except subprocess.TimeoutExpired:
            return "", None
        return done.stdout.decode("utf-8", "replace"), time.perf_counter() - start


def attribute(dom, name):
    m = re.search(name + r'="([0-9.]+)"', dom)
    return float(m.group(1)) if m else None


def timed(cmd, out):
    """Wall seconds and CPU seconds (user and system) of one run; the CPU figure holds better than the wall
    one while other work shares the processors."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    with open(out, "wb") as f:
        subprocess.run(cmd, check=True, stdout=f, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


PEERS = [
    ("ncdu", lambda tree, out: ["ncdu", "-0", "-e", "-o", out, tree], "ncdu"),
    ("find -printf", lambda tree, out: ["find", tree, "-printf", "%s %T@ %p\\n"], "find"),
    ("du -ab", lambda tree, out: ["du", "-ab", tree], "du"),
    ("fdfind", lambda tree, out: ["fdfind", "-uu", "-S", "+0b", ".", tree], "fdfind"),
    ("tree -H", lambda tree, out: ["tree", "-H", ".", "-s", "-D", tree], "tree"),
]


def drop_caches():
    subprocess.run(["sync"], check=True)
    with open("/proc/sys/vm/drop_caches", "w") as f:
        f.write("3\n")


def peer_figures(exe, tree_dir, out_dir, runs, cold):
    """The catalogue and each installed peer on the same tree: median wall and CPU seconds."""
    page = os.path.join(out_dir, "catalogue.htm")
    commands = [("catalogue", [exe, "--list", "tree-files", "--format", "catalogue", "--quiet", "--stdout", tree_dir])]
    for name, command, program in PEERS:
        if shutil.which(program):
            commands.append((name, command(tree_dir, os.path.join(out_dir, "peer.out"))))
        else:
            print(f"  {name}: not installed, left out")
    figures = {name: ([], []) for name, _ in commands}
    for _ in range(runs):
        for name, command in commands:
            if cold:
                drop_caches()
            wall, used = timed(command, page if name == "catalogue" else os.path.join(out_dir, "peer.stdout"))
            figures[name][0].append(wall)
            figures[name][1].append(used)
    med = {name: (statistics.median(w), statistics.median(c)) for name, (w, c) in figures.items()}
    base = med["catalogue"]
    print(f"\npeers, {'cold' if cold else 'warm'}, median of {runs} (wall s, CPU s, catalogue/peer wall and CPU):")
    for name, (wall, used) in med.items():
        print(f"  {name:14s} {wall:7.3f} {used:7.3f}   {base[0] / wall:5.2f} {base[1] / max(used, 1e-6):5.2f}")
    if "ncdu" in med:
        goal = 0.5 if cold else 0.7
        ratio = base[0] / med["ncdu"][0]
        print(f"  catalogue/ncdu {ratio:.2f} (goal <= {goal} {'met' if ratio <= goal else 'NOT MET'})")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--folders", type=int, default=20000)
    ap.add_argument("--files", type=int, default=200000)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--loads", type=int, default=3, help="page loads in Chromium per figure")
    ap.add_argument("--dir", default="/tmp/orvista-bench", help="where the tree is built (reused)")
    ap.add_argument("--orvista-map", default=os.path.join(here, "..", "build", "bin", "orvista-map"))
    ap.add_argument("--query", action="append", help="search queries (default: a few of the tree's names)")
    ap.add_argument("--map-load", action="store_true", help="also load the map in Chromium (slow on big trees)")
    ap.add_argument("--map-timeout", type=int, default=300, help="seconds allowed for loading the map")
    ap.add_argument("--peers-only", action="store_true", help="only the peers' figures")
    ap.add_argument("--cold", action="store_true", help="the peers' figures with the page cache dropped")
    args = ap.parse_args()

    exe = os.path.abspath(args.orvista_map)
    if not os.access(exe, os.X_OK):
        sys.exit(f"{exe} is not built (run scripts/build.sh)")
    tree_dir = os.path.join(args.dir, "tree")
    out_dir = os.path.join(args.dir, "out")
    os.makedirs(out_dir, exist_ok=True)
    t0 = time.perf_counter()
    build_tree(tree_dir, args.folders, args.files)
    entries = args.folders + args.files
    print(f"tree: {args.folders} folders, {args.files} files ({entries} entries) in {tree_dir} "
          f"(ready in {time.perf_counter() - t0:.1f} s)")

    if args.peers_only:
        peer_figures(exe, tree_dir, out_dir, args.runs, args.cold)
        return
    pages = {"map": os.path.join(out_dir, "map.htm"), "catalogue": os.path.join(out_dir, "catalogue.htm")}
    commands = {kind: [exe, "--list", "tree-files", "--format", kind, "--quiet", "--stdout", tree_dir]
                for kind in pages}
    for kind, cmd in commands.items():
        timed(cmd, pages[kind])
    times = {kind: [] for kind in commands}
    cpu = {kind: [] for kind in commands}
    for _ in range(args.runs):
        for kind, cmd in commands.items():
            wall, used = timed(cmd, pages[kind])
            times[kind].append(wall)
            cpu[kind].append(used)
    med = {kind: statistics.median(v) for kind, v in times.items()}
    med_cpu = {kind: statistics.median(v) for kind, v in cpu.items()}

    print("\n                     map            catalogue      goal")
    sizes = {kind: os.path.getsize(path) for kind, path in pages.items()}
    print(f"page bytes           {sizes['map']:<14d} {sizes['catalogue']:<14d}")
    per = {kind: size / entries for kind, size in sizes.items()}
    print(f"bytes per entry      {per['map']:<14.1f} {per['catalogue']:<14.1f} <= 60 "
          f"{'met' if per['catalogue'] <= 60 else 'NOT MET'}")
    print(f"write, median s      {med['map']:<14.3f} {med['catalogue']:<14.3f} catalogue/map = "
          f"{med['catalogue'] / med['map']:.2f} (<= 1 {'met' if med['catalogue'] <= med['map'] else 'NOT MET'})")
    print("  runs map:       " + " ".join(f"{x:.3f}" for x in times["map"]))
    print("  runs catalogue: " + " ".join(f"{x:.3f}" for x in times["catalogue"]))
    print(f"write, CPU s         {med_cpu['map']:<14.3f} {med_cpu['catalogue']:<14.3f} catalogue/map = "
          f"{med_cpu['catalogue'] / med_cpu['map']:.2f}")
    with open("/proc/loadavg") as f:
        print(f"load average after the writes: {' '.join(f.read().split()[:3])}")

    browser = chromium()
    if browser is None:
        print("\nchromium is not installed: no load figures (scripts/deps.sh test installs it)")
        return
    blank = os.path.join(out_dir, "blank.htm")
    with open(blank, "w") as f:
        f.write("<!DOCTYPE html><title>x</title><p>x")
    url = {kind: "file://" + urllib.parse.quote(path) for kind, path in pages.items()}
    goal_paint = 1.5 if entries <= 300000 else 10.0

    wall = {"blank": [], "map": [], "catalogue": []}
    marks = {name: [] for name in ("parse", "model", "tree", "paint", "files")}
    for _ in range(args.loads):
        wall["blank"].append(dump_dom(browser, "file://" + blank)[1])
        if args.map_load:
            wall["map"].append(dump_dom(browser, url["map"], timeout=args.map_timeout)[1])
        # The document may be dumped before its first paint: such a load is made again, up to three times.
        for _ in range(3):
            dom, seconds = dump_dom(browser, url["catalogue"])
            if attribute(dom, "data-paint-ms") is not None:
                break
        wall["catalogue"].append(seconds)
        for name in marks:
            marks[name].append(attribute(dom, f"data-{name}-ms"))
    wm = {k: statistics.median(v) if v and None not in v else None for k, v in wall.items()}
    print(f"\nChromium, whole run to the dumped document (median of {args.loads}; an empty page takes "
          f"{wm['blank']:.2f} s):")
    print(f"  catalogue {wm['catalogue']:.2f} s (less the empty page {wm['catalogue'] - wm['blank']:.2f} s)")
    if args.map_load:
        print("  map       " + (f"{wm['map']:.2f} s (less the empty page {wm['map'] - wm['blank']:.2f} s)"
                                if wm["map"] is not None else f"not done in {args.map_timeout} s"))
    print("catalogue, in the page, seconds after navigation start (median; runs):")
    labels = {"parse": "folders parsed", "model": "model built", "tree": "tree in the document",
              "paint": "first paint", "files": "all files read"}
    for name, values in marks.items():
        if None in values:
            print(f"  {labels[name]:22s} not measured in every load")
            continue
        m = statistics.median(values) / 1000
        goal = f"  goal <= {goal_paint} s {'met' if m <= goal_paint else 'NOT MET'}" if name == "paint" else ""
        print(f"  {labels[name]:22s} {m:6.3f}{goal}   " + " ".join(f"{x / 1000:.3f}" for x in values))
    with open("/proc/loadavg") as f:
        print(f"load average during the run: {' '.join(f.read().split()[:3])} (on {os.cpu_count()} processors)")

    queries = args.query or ["фото 00", "альбом 01", "PHOTOS", "name 00", "zzz"]
    print("\nsearch, measured in the page (goal <= 100 ms):")
    for query in queries:
        ms, found = [], None
        for _ in range(args.loads):
            dom, _ = dump_dom(browser, url["catalogue"] + "#q=" + urllib.parse.quote(query))
            m = re.search(r'id="status"[^>]*data-ms="([0-9.]+)"[^>]*data-found="([0-9]+)"', dom or "")
            if not m:
                sys.exit(f"no search figure in the page for {query!r}")
            ms.append(float(m.group(1)))
            found = int(m.group(2))
        med_ms = statistics.median(ms)
        print(f"  {query!r:14s} {found:8d} found  {med_ms:7.1f} ms  {'met' if med_ms <= 100 else 'NOT MET'}"
              f"   runs " + " ".join(f"{x:.1f}" for x in ms))
    peer_figures(exe, tree_dir, out_dir, args.runs, args.cold)


if __name__ == "__main__":
    main()
