#!/usr/bin/env python3
"""Times the full-tree road of orvista-map against `tree -H` and `find` on one synthetic tree.

Builds (once, reused while its size matches) a tree of FOLDERS folders holding FILES empty files, with
Cyrillic names and spaces, then runs, in one session and interleaved, each command RUNS times:

  orvista-map --list tree-files --quiet TREE    (walk, full structure, quick map, save)
  tree -H . -o OUT                              (run inside TREE; OUT outside it)
  find TREE

and prints the median wall time of each and the ratios of orvista-map to the other two.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time


def build_tree(root, folders, files):
    marker = os.path.join(root, ".bench-size")
    want = f"{folders} {files}\n"
    if os.path.exists(marker) and open(marker).read() == want:
        return
    if os.path.exists(root):
        shutil.rmtree(root)
    os.makedirs(root)
    # Three levels: a top level, a middle level and leaves, sized so the total is about `folders`.
    top = max(1, round(folders ** (1 / 3)))
    mid = top
    leaf = max(1, folders // (top * mid))
    paths = []
    for a in range(top):
        pa = os.path.join(root, f"Папка {a:02d}")
        paths.append(pa)
        for b in range(mid):
            pb = os.path.join(pa, f"раздел {b:02d} photos")
            paths.append(pb)
            for c in range(leaf):
                paths.append(os.path.join(pb, f"Альбом {c:03d}"))
            if len(paths) >= folders:
                break
        if len(paths) >= folders:
            break
    paths = paths[:folders]
    for p in paths:
        os.makedirs(p, exist_ok=True)
    per = files // len(paths)
    extra = files - per * len(paths)
    for i, p in enumerate(paths):
        n = per + (1 if i < extra else 0)
        for k in range(n):
            name = f"фото {k:03d}.jpg" if k % 2 == 0 else f"file name {k:03d}.txt"
            os.close(os.open(os.path.join(p, name), os.O_CREAT | os.O_WRONLY, 0o644))
    with open(marker, "w") as f:
        f.write(want)


def timed(cmd, cwd=None):
    start = time.perf_counter()
    subprocess.run(cmd, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--folders", type=int, default=20000)
    ap.add_argument("--files", type=int, default=200000)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--dir", default="/tmp/orvista-bench", help="where the tree is built (reused)")
    ap.add_argument("--orvista-map", default=os.path.join(here, "..", "build", "bin", "orvista-map"))
    args = ap.parse_args()

    for tool in ("tree", "find"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is not installed (scripts/deps.sh test installs it)")
    exe = os.path.abspath(args.orvista_map)
    if not os.access(exe, os.X_OK):
        sys.exit(f"{exe} is not built (run scripts/build.sh)")

    tree_dir = os.path.join(args.dir, "tree")
    out_dir = os.path.join(args.dir, "out")
    os.makedirs(out_dir, exist_ok=True)
    t0 = time.perf_counter()
    build_tree(tree_dir, args.folders, args.files)
    print(f"tree: {args.folders} folders, {args.files} files in {tree_dir} "
          f"(ready in {time.perf_counter() - t0:.1f} s)")

    commands = {
        "orvista-map": ([exe, "--list", "tree-files", "--quiet", tree_dir], None),
        "tree -H": (["tree", "-H", ".", "-o", os.path.join(out_dir, "tree.html")], tree_dir),
        "find": (["find", tree_dir], None),
    }
    # One warm-up of each so that every command meets the same warm directory cache.
    for cmd, cwd in commands.values():
        timed(cmd, cwd)
    times = {name: [] for name in commands}
    for _ in range(args.runs):
        for name, (cmd, cwd) in commands.items():
            times[name].append(timed(cmd, cwd))

    med = {name: statistics.median(v) for name, v in times.items()}
    for name, v in times.items():
        print(f"{name:12s} median {med[name]:.3f} s   runs " + " ".join(f"{x:.3f}" for x in v))
    print(f"orvista-map / tree -H = {med['orvista-map'] / med['tree -H']:.2f}")
    print(f"orvista-map / find    = {med['orvista-map'] / med['find']:.2f}")


if __name__ == "__main__":
    main()
