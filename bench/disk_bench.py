#!/usr/bin/env python3
"""orvista-map's full-tree road against the practical limit of the disk, on one or more synthetic trees.

For each tree FOLDERS:FILES (built once with tree_bench.py's generator and reused while its size matches):

  orvista-map --list tree-files --quiet --stdout TREE    (walk, full structure, quick map, page)
  min_walker TREE                                       (bench/min_walker.cpp: the same page bytes, the
                                                         least work that makes them)
  find TREE
  fdfind -uu . TREE                                     (when fd-find is installed: a parallel walker)

It first checks that min_walker's page equals orvista-map's byte for byte, then runs the three in turn RUNS
times (warm cache, after one warm-up each) and prints the median wall and CPU time of each, the ratios of
orvista-map to the other two (median of the ratios run by run, steadier on a busy machine than the ratio of
medians), and orvista-map's peak memory per listed entry (maximum resident set size over the page's link
lines). With --cold (as root) each command also runs COLD times right after the page cache, dentries and
inodes were dropped (echo 3 > /proc/sys/vm/drop_caches). With --window the window road is measured too, by
window_bench.py on the first tree (needs Xvfb and openbox).

Goals: orvista-map / min_walker <= 1.3, orvista-map / find <= 1.5, at most 150 bytes per listed entry.
"""
import argparse
import hashlib
import os
import shutil
import statistics
import tempfile
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tree_bench import build_tree  # noqa: E402

FRAME_LINES = 16  # the page's lines around its links


def run(cmd):
    """Wall and CPU seconds of one run."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{cmd[0]} ended with status {os.waitstatus_to_exitcode(status)}")
    return wall, usage.ru_utime + usage.ru_stime


def peak_bytes(cmd):
    """Peak resident bytes of one run, as /usr/bin/time reports it: a child forked from this script would
    count this script's own memory in its peak."""
    with tempfile.NamedTemporaryFile("r") as out:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out.name] + cmd, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        return int(out.read().split()[-1]) * 1024


def drop_caches():
    os.sync()
    with open("/proc/sys/vm/drop_caches", "w") as f:
        f.write("3\n")


def build_walker(source, target):
    if os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(source):
        return
    cxx = os.environ.get("CXX", "g++")
    subprocess.run([cxx, "-O2", "-std=c++20", "-o", target, source], check=True)


def page_of(cmd):
    """The page's digest, size and line count, read as it comes."""
    digest, size, lines = hashlib.sha256(), 0, 0
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    last = b""
    for chunk in iter(lambda: proc.stdout.read(1 << 20), b""):
        digest.update(chunk)
        size += len(chunk)
        lines += (last + chunk[:1]).count(b"\r\n") + chunk.count(b"\r\n")
        last = chunk[-1:]
    if proc.wait() != 0:
        sys.exit(f"{cmd[0]} ended with status {proc.returncode}")
    return digest.hexdigest(), size, lines


def bench_tree(args, exe, walker, folders, files):
    tree = os.path.join(args.dir, f"t{folders}-{files}")
    t0 = time.perf_counter()
    build_tree(tree, folders, files)
    print(f"\ntree: {folders} folders, {files} files in {tree} (ready in {time.perf_counter() - t0:.1f} s)")

    commands = {
        "orvista-map": [exe, "--list", "tree-files", "--quiet", "--stdout", tree],
        "min_walker": [walker, tree],
        "find": ["find", tree],
    }
    # fd (Debian's fd-find, a walker that reads folders on several threads), where it is installed: the
    # yardstick of a walk that keeps several requests in flight.
    fd = shutil.which("fdfind") or shutil.which("fd")
    if fd:
        commands["fd"] = [fd, "-uu", ".", tree]
    ours = page_of(commands["orvista-map"])
    theirs = page_of(commands["min_walker"])
    if ours != theirs:
        sys.exit(f"min_walker's page differs from orvista-map's ({theirs[1]} and {ours[1]} bytes): "
                 "the comparison would not be fair")
    size = ours[1]
    entries = ours[2] - FRAME_LINES
    print(f"pages equal: {size} bytes, {entries} listed entries ({size / entries:.0f} bytes each)")

    for cmd in commands.values():
        run(cmd)
    figures = {name: [] for name in commands}
    for _ in range(args.runs):
        for name, cmd in commands.items():
            figures[name].append(run(cmd))
    peaks = {name: peak_bytes(cmd) for name, cmd in commands.items()}
    print(f"warm cache, {args.runs} runs each, medians:")
    for name, runs in figures.items():
        wall = statistics.median(r[0] for r in runs)
        cpu = statistics.median(r[1] for r in runs)
        print(f"  {name:12s} wall {wall:7.3f} s   cpu {cpu:7.3f} s   peak {peaks[name] / 2**20:7.1f} MiB")
    ratio = lambda a, b, k: statistics.median(x[k] / y[k] for x, y in zip(figures[a], figures[b]))  # noqa: E731
    peak = peaks["orvista-map"]
    print(f"  orvista-map / min_walker  wall {ratio('orvista-map', 'min_walker', 0):.2f}   "
          f"cpu {ratio('orvista-map', 'min_walker', 1):.2f}   (goal <= 1.3)")
    print(f"  orvista-map / find        wall {ratio('orvista-map', 'find', 0):.2f}   "
          f"cpu {ratio('orvista-map', 'find', 1):.2f}   (goal <= 1.5)")
    if "fd" in figures:
        print(f"  orvista-map / fd          wall {ratio('orvista-map', 'fd', 0):.2f}   "
              f"cpu {ratio('orvista-map', 'fd', 1):.2f}")
    print(f"  orvista-map peak memory per listed entry: {peak / entries:.0f} bytes (goal <= 150)")

    if args.cold:
        cold = {name: [] for name in commands}
        for _ in range(args.cold):
            for name, cmd in commands.items():
                drop_caches()
                cold[name].append(run(cmd))
        print(f"cold cache (caches dropped before each run), {args.cold} runs each, medians:")
        for name, runs in cold.items():
            print(f"  {name:12s} wall {statistics.median(r[0] for r in runs):7.3f} s   "
                  f"cpu {statistics.median(r[1] for r in runs):7.3f} s")
        for other in [name for name in commands if name != "orvista-map"]:
            r = statistics.median(x[0] / y[0] for x, y in zip(cold["orvista-map"], cold[other]))
            print(f"  orvista-map / {other:10s} wall {r:.2f}")
    return tree


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--trees", default="20000:200000,200000:2000000",
                    help="FOLDERS:FILES of each tree, comma-separated (default: %(default)s)")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--cold", type=int, default=0, metavar="COLD",
                    help="also this many runs each with the page cache dropped first (needs root)")
    ap.add_argument("--window", action="store_true", help="also time the window road on the first tree")
    ap.add_argument("--dir", default="/tmp/orvista-disk", help="where the trees are built (reused)")
    ap.add_argument("--bin", default=os.path.join(HERE, "..", "build", "bin"), help="folder of orvista-map")
    ap.add_argument("--walker", help="a built min_walker (default: built from bench/min_walker.cpp)")
    args = ap.parse_args()

    if shutil.which("find") is None:
        sys.exit("find is not installed")
    exe = os.path.realpath(os.path.join(args.bin, "orvista-map"))
    if not os.access(exe, os.X_OK):
        sys.exit(f"{exe} is not built (run scripts/build.sh)")
    if args.cold and not os.access("/proc/sys/vm/drop_caches", os.W_OK):
        sys.exit("--cold needs root, to write /proc/sys/vm/drop_caches")
    os.makedirs(args.dir, exist_ok=True)
    walker = args.walker or os.path.join(args.dir, "min_walker")
    if not args.walker:
        build_walker(os.path.join(HERE, "min_walker.cpp"), walker)

    trees = [tuple(int(x) for x in t.split(":")) for t in args.trees.split(",")]
    for folders, files in trees:
        bench_tree(args, exe, walker, folders, files)

    if args.window:
        folders, files = trees[0]
        print(f"\nwindow road on {folders} folders, {files} files:", flush=True)
        subprocess.run([sys.executable, os.path.join(HERE, "window_bench.py"), "--bin", args.bin, "--folders",
                        str(folders), "--files", str(files), "--dir", args.dir + "-window"], check=True)


if __name__ == "__main__":
    main()
