#!/usr/bin/env python3
"""Times the full-tree road in the real window against orvista-map on one big tree.

Builds (once, reused while its size matches) a tree of FOLDERS folders holding FILES empty files with
bench/tree_bench.py's build_tree, starts Xvfb and openbox, then RUNS times, interleaved:

  orvista-map --list tree-files --quiet TREE walk, structure with the files, quick map, page saved into TREE
  the same road in the windows               a fresh orvista started in TREE; from the click on "Раскрыть":
                                             the walk, "Сформировать включая файлы",
                                             "Сформировать HTML - карту", "Сохранить получившийся файл",
                                             until the page is saved

  bench_files_road (bench/files_road.cpp)     orvista-map's road with the windows' working files: the
                                             per-folder lists and the structure copy written to and read
                                             back from files, as the windows keep them (run when built:
                                             `cmake --build build --target bench_files_road`)

With --road folders, the folder structure instead: `--list tree` against "Сформировать только папковую
структуру". Before the timed runs one untimed run of each warms the directory cache and lets the windows
create their per-folder working files once, so that every timed run overwrites them as a second walk would.
The windows write those files behind the operations: the timing does not wait for them, but each run checks
that the structure copy was written before it closes the program (which waits for the rest).

and prints the median wall time of each, the window's phases, and the ratio window / orvista-map
(the target is at most 1.3); and, steadier on a busy machine, the CPU time each used (the window's counted
for orvista and for the X server apart). The window's time is taken from outside, by polling: the walk ends when the
program's current directory reaches the walk's last folder, the folder structure when the main window
comes back in front, the map when the page file is written. The timed clicks and polls are made in this
process through libX11 and libXtst (xdotool, a process a step, where they do not load); the polling still
adds a few milliseconds to the window's figures, and nothing is subtracted.

With --watch, one more (untimed) run samples the walk with screenshots of the progress bar Gauge1, to
show that it moves and the window repaints while the walk runs (needs ImageMagick's import).
"""
import argparse
import hashlib
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import places as P  # noqa: E402
import xsession as xs  # noqa: E402
from roads import last_in_walk, private_programs, read_settled, stamp  # noqa: E402
from tree_bench import build_tree  # noqa: E402
from xsession import StepFailed, wait_for  # noqa: E402

PAGE = "index_QZ5.htm"
TREE_NAME = "wbtree"  # typed into the folder tree to select it: no other visible item may begin so


def cpu_seconds(pid):
    """User and system time a running process has used so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


ROADS = {  # --road: orvista-map's list, the structure button in the full-tree window
    "files": ("tree-files", P.TREE_FULL),
    "folders": ("tree", P.TREE_FOLDERS),
}


def time_cli(exe, tree, road):
    """Wall and CPU seconds of one orvista-map run."""
    page = os.path.join(tree, PAGE)
    start = time.perf_counter()
    proc = subprocess.Popen([exe, "--list", ROADS[road][0], "--quiet", tree], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        raise StepFailed(f"orvista-map ended with status {proc.returncode}")
    os.remove(page)
    return elapsed, usage.ru_utime + usage.ru_stime


class InProcessX:
    """The clicks and the active-window polls of the timed steps, made in this process through libX11 and
    libXtst: an xdotool process a step (about 10 ms each, and a processor's share while the program works)
    would be counted as the window's time. The same requests xdotool makes: the pointer moved to the point
    of the window's client area translated to the root window, button 1 pressed and released, and the root
    window's _NET_ACTIVE_WINDOW read."""

    def __init__(self, display):
        import ctypes
        import ctypes.util
        c = ctypes
        self.c = c
        self.x11 = c.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = c.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        x, t = self.x11, self.xtst
        x.XOpenDisplay.restype, x.XOpenDisplay.argtypes = c.c_void_p, [c.c_char_p]
        x.XDefaultRootWindow.restype, x.XDefaultRootWindow.argtypes = c.c_ulong, [c.c_void_p]
        x.XInternAtom.restype, x.XInternAtom.argtypes = c.c_ulong, [c.c_void_p, c.c_char_p, c.c_int]
        x.XGetWindowProperty.argtypes = [c.c_void_p, c.c_ulong, c.c_ulong, c.c_long, c.c_long, c.c_int, c.c_ulong,
                                         c.POINTER(c.c_ulong), c.POINTER(c.c_int), c.POINTER(c.c_ulong),
                                         c.POINTER(c.c_ulong), c.POINTER(c.c_void_p)]
        x.XFree.argtypes = [c.c_void_p]
        x.XFlush.argtypes = [c.c_void_p]
        x.XTranslateCoordinates.argtypes = [c.c_void_p, c.c_ulong, c.c_ulong, c.c_int, c.c_int,
                                            c.POINTER(c.c_int), c.POINTER(c.c_int), c.POINTER(c.c_ulong)]
        t.XTestFakeMotionEvent.argtypes = [c.c_void_p, c.c_int, c.c_int, c.c_int, c.c_ulong]
        t.XTestFakeButtonEvent.argtypes = [c.c_void_p, c.c_uint, c.c_int, c.c_ulong]
        self.d = x.XOpenDisplay(display.encode())
        if not self.d:
            raise OSError(f"cannot open display {display}")
        self.root = x.XDefaultRootWindow(self.d)
        self.active_atom = x.XInternAtom(self.d, b"_NET_ACTIVE_WINDOW", 0)

    def active_window(self):
        c = self.c
        kind, fmt, count, after, data = c.c_ulong(), c.c_int(), c.c_ulong(), c.c_ulong(), c.c_void_p()
        status = self.x11.XGetWindowProperty(self.d, self.root, self.active_atom, 0, 1, 0, 0, c.byref(kind),
                                             c.byref(fmt), c.byref(count), c.byref(after), c.byref(data))
        window = None
        if status == 0 and data.value:
            if count.value and fmt.value == 32:
                window = c.cast(data, c.POINTER(c.c_ulong))[0] or None
            self.x11.XFree(data)
        return window

    def click(self, window, x, y):
        c = self.c
        rx, ry, child = c.c_int(), c.c_int(), c.c_ulong()
        if not self.x11.XTranslateCoordinates(self.d, window, self.root, x, y, c.byref(rx), c.byref(ry),
                                              c.byref(child)):
            raise StepFailed(f"window {window} is not on the display")
        self.xtst.XTestFakeMotionEvent(self.d, -1, rx.value, ry.value, 0)
        self.xtst.XTestFakeButtonEvent(self.d, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.d, 1, 0, 0)
        self.x11.XFlush(self.d)


def timed_input(session):
    """What the timed steps click and poll with: in this process where libX11 and libXtst load, else
    xdotool."""
    try:
        return InProcessX(session.display)
    except OSError as e:
        print(f"clicks and polls through xdotool ({e})", flush=True)
        return session


def gauge_samples(session, window, stop, limit):
    """Screenshots of Gauge1 until stop() holds; returns (samples, distinct pictures)."""
    left, top = 568, 160
    seen = []
    while not stop() and len(seen) < limit:
        r = subprocess.run(["import", "-display", session.display, "-window", str(window), "-crop",
                            f"130x17+{left}+{top}", "png:-"], env=session.env, capture_output=True, timeout=20)
        if r.returncode == 0:
            seen.append(hashlib.md5(r.stdout).hexdigest())
        time.sleep(0.2)
    return len(seen), len(set(seen))


def time_window(session, exe, tree, last, work, road, watch, profile=None, fast=None):
    """One windowed run of the road; returns the seconds of its phases from the click on "Раскрыть"."""
    page = os.path.join(tree, PAGE)
    system_list = os.path.join(os.path.dirname(exe), "system", "filetree.txt")
    proc = session.spawn([exe], cwd=tree, log=os.path.join(work, "orvista.log"))

    def cwd():
        try:
            return os.readlink(f"/proc/{proc.pid}/cwd")
        except OSError:
            return None

    def alive():
        if proc.poll() is not None:
            raise StepFailed(f"orvista ended with status {proc.returncode}")
        return True

    try:
        main = session.wait_window(P.MAIN_TITLE, proc.pid)
        session.wait_active(main, "the main window to become active")
        session.click(main, *P.STEP1_TREE)
        tree_window = session.wait_window(P.TREE_TITLE, proc.pid)
        session.wait_active(tree_window, "the full-tree window to become active")
        left, top, width, height = P.TREE_OUTLINE
        session.click(tree_window, left + width - 25, top + height - 20)
        session.type(TREE_NAME)
        wait_for("the folder tree to select the tree", lambda: alive() and cwd() == tree, 10)
        before = stamp(system_list)

        xvfb = session.procs[0].pid
        cpu0, xcpu0 = cpu_seconds(proc.pid), cpu_seconds(xvfb)
        perf = None
        if profile:
            perf = subprocess.Popen(["perf", "record", "-q", "--call-graph", "dwarf,16384", "-F", "499", "-p",
                                     str(proc.pid), "-o", profile],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)  # perf attaches
        x = fast or session
        start = time.perf_counter()
        x.click(tree_window, *P.TREE_EXPAND)
        samples = None
        if watch:
            samples = gauge_samples(session, tree_window, lambda: cwd() == last, 200)
        wait_for("the walk to end", lambda: alive() and cwd() == last, 3600, 0.01)
        walked = time.perf_counter()

        x.click(tree_window, *ROADS[road][1])
        # The structure copy is written behind the operation: the main window coming back ends the structure.
        wait_for("the main window to come back", lambda: alive() and x.active_window() == main, 600, 0.01)
        structured = time.perf_counter()

        # The window manager names the main window active a moment before the program has taken the
        # activation, which enables the command boxes; xdotool's own start-up used to cover that moment.
        if x is not session:
            time.sleep(0.01)
        x.click(main, *P.STEP2_QUICK_MAP)
        if x is not session:
            time.sleep(0.01)
        x.click(main, *P.STEP3_SAVE)
        wait_for("the page to be saved", lambda: alive() and os.path.exists(page), 600, 0.005)
        saved = time.perf_counter()
        cpu, xcpu = cpu_seconds(proc.pid) - cpu0, cpu_seconds(xvfb) - xcpu0
        if perf:
            perf.send_signal(signal.SIGINT)
            perf.wait(60)
        read_settled(page)  # before the exit click, outside the timing
        wait_for("the structure copy to be written", lambda: alive() and stamp(system_list) != before, 600, 0.01)
        session.click(main, *P.MAIN_EXIT)
        proc.wait(30)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    if os.path.exists(page):
        os.remove(page)
    return {"walk": walked - start, "structure": structured - walked, "map+save": saved - structured,
            "total": saved - start, "cpu": cpu, "xcpu": xcpu, "gauge": samples}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--folders", type=int, default=20000)
    ap.add_argument("--files", type=int, default=200000)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--road", choices=sorted(ROADS), default="files",
                    help="the structure with the files (default) or the folders alone")
    ap.add_argument("--dir", default="/tmp/orvista-window-bench", help="where the tree is built (reused)")
    ap.add_argument("--bin", default=os.path.join(HERE, "..", "build", "bin"),
                    help="folder of orvista and orvista-map")
    ap.add_argument("--watch", action="store_true", help="one more run, sampling the progress bar during the walk")
    ap.add_argument("--profile", help="record the first windowed road, from the click on \"Раскрыть\" to the saved "
                                      "page, with perf into this file")
    args = ap.parse_args()

    missing = xs.missing_tools()
    if missing:
        sys.exit(f"needs {', '.join(missing)} (scripts/deps.sh test installs them)")
    orvista = os.path.realpath(os.path.join(args.bin, "orvista"))
    orvista_map = os.path.realpath(os.path.join(args.bin, "orvista-map"))
    for exe in (orvista, orvista_map):
        if not os.access(exe, os.X_OK):
            sys.exit(f"{exe} is not built (run scripts/build.sh)")

    tree = os.path.join(os.path.realpath(args.dir), TREE_NAME)
    t0 = time.perf_counter()
    build_tree(tree, args.folders, args.files)
    if os.path.exists(os.path.join(tree, PAGE)):
        os.remove(os.path.join(tree, PAGE))
    last = last_in_walk(tree)
    print(f"tree: {args.folders} folders, {args.files} files in {tree} (ready in {time.perf_counter() - t0:.1f} s)",
          flush=True)

    work = tempfile.mkdtemp(prefix="orvista-wbench-")
    # Private copies keep the walk's 20,000 working files out of the build's system/ folder.
    orvista, orvista_map = private_programs(work, orvista, orvista_map)
    files_road = os.path.realpath(os.path.join(args.bin, "bench_files_road"))
    if not os.access(files_road, os.X_OK):
        print("bench_files_road is not built: the road with the working files is left out", flush=True)
        files_road = None
    session = xs.Session(work)
    fast = None
    try:
        # Warm-up: both meet the same warm directory cache, and the windows' working files exist.
        time_cli(orvista_map, tree, args.road)
        if files_road:
            time_cli(files_road, tree, args.road)
        time_window(session, orvista, tree, last, work, args.road, False)
        fast = timed_input(session)
        cli, cli_cpu, window, files, files_cpu = [], [], [], [], []
        for run in range(args.runs):
            wall, cpu = time_cli(orvista_map, tree, args.road)
            cli.append(wall)
            cli_cpu.append(cpu)
            if files_road:
                files_wall, files_cpu_s = time_cli(files_road, tree, args.road)
                files.append(files_wall)
                files_cpu.append(files_cpu_s)
            window.append(time_window(session, orvista, tree, last, work, args.road, False,
                                      os.path.abspath(args.profile) if args.profile and run == 0 else None, fast))
            w = window[-1]
            print(f"run {run + 1}: orvista-map {wall:.3f} s (cpu {cpu:.3f})   window {w['total']:.3f} s "
                  f"(walk {w['walk']:.3f}, structure {w['structure']:.3f}, map+save {w['map+save']:.3f}; "
                  f"cpu {w['cpu']:.3f}, Xvfb cpu {w['xcpu']:.3f})", flush=True)
        if args.watch:
            # Apart from the timed runs: the screenshots take time of their own.
            w = time_window(session, orvista, tree, last, work, args.road, True)
            print(f"watched run: walk {w['walk']:.3f} s; Gauge1 showed {w['gauge'][1]} different pictures in "
                  f"{w['gauge'][0]} screenshots taken during the walk", flush=True)
    except StepFailed as e:
        sys.exit(f"window run failed: {e} (logs in {work})")
    finally:
        session.close()

    med_cli, med_cli_cpu = statistics.median(cli), statistics.median(cli_cpu)
    med = {k: statistics.median(w[k] for w in window)
           for k in ("walk", "structure", "map+save", "total", "cpu", "xcpu")}
    print(f"orvista-map --list {ROADS[args.road][0]}   median {med_cli:.3f} s, cpu {med_cli_cpu:.3f} s")
    print(f"window road               median {med['total']:.3f} s   (walk {med['walk']:.3f}, structure "
          f"{med['structure']:.3f}, map+save {med['map+save']:.3f}), cpu {med['cpu']:.3f} s + Xvfb {med['xcpu']:.3f} s")
    paired = statistics.median(w["total"] / c for w, c in zip(window, cli))
    print(f"window / orvista-map = {med['total'] / med_cli:.2f}, run by run {paired:.2f}   (target at most 1.3)")
    print(f"window walk alone / orvista-map = {med['walk'] / med_cli:.2f}")
    if files:
        med_files, med_files_cpu = statistics.median(files), statistics.median(files_cpu)
        print(f"the same road with the working files   median {med_files:.3f} s, cpu {med_files_cpu:.3f} s "
              f"({med_files / med_cli:.2f} x orvista-map)")
        print(f"window / the same road with the working files = {med['total'] / med_files:.2f}   "
              f"(cpu {med['cpu'] / med_files_cpu:.2f})")
    print(f"cpu: window / orvista-map = {med['cpu'] / med_cli_cpu:.2f}, "
          f"with Xvfb's = {(med['cpu'] + med['xcpu']) / med_cli_cpu:.2f}")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
