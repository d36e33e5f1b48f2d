#!/usr/bin/env python3
"""The two Windows packages as a user gets them.

Makes the installer and the portable zip with cpack in the build folder, then:
- the zip holds the program folder: the executables, Qt's DLLs and plugins, qt.conf, Qt's Russian texts,
  help.htm and an empty system\\;
- the installer, run silently in a Wine prefix of its own, puts the same folder (without system\\) under
  Program Files, the Start menu entry and the uninstall entry. What was installed is checked, never the exit
  code: an installer that cannot run here does nothing and still ends with 0;
- the installed orvista.exe, started from the Start menu's folder as Windows starts it (no test DLL path, no
  plugin path), shows its main window under Xvfb, and makes its working files in %LOCALAPPDATA%\\orvista,
  never under Program Files;
- the uninstaller removes the folder, the Start menu entry and the uninstall entry.

Exit status: 0 passed, 1 failed (what was missing is printed), 77 skipped (no makensis, Xvfb, openbox or
xdotool).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import places as P  # noqa: E402
import xsession as xs  # noqa: E402
from xsession import StepFailed, log, wait_for  # noqa: E402

# The program folder, as both packages lay it out.
PROGRAM_FILES = [
    "orvista.exe", "orvista-map.exe", "help.htm", "qt.conf",
    "Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll", "libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll",
    "plugins/platforms/qwindows.dll", "plugins/styles/qwindowsvistastyle.dll", "translations/qtbase_ru.qm",
    "licences/LGPL-3.txt", "licences/qt6-base.txt",
]
START_MENU = "ProgramData/Microsoft/Windows/Start Menu/Programs/Орвиста"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvista"


def run(argv, what, **kw):
    r = subprocess.run(argv, capture_output=True, **kw)
    if r.returncode != 0:
        raise StepFailed(f"{what} ended with {r.returncode}:\n{r.stdout.decode(errors='replace')}"
                         f"{r.stderr.decode(errors='replace')}")
    return r


def make_packages(build):
    packages = {}
    # The installer is compressed with zlib here: the release's LZMA takes minutes on a busy machine, and
    # what is tested is the script, not the compressor.
    for generator, ext, options in (("NSIS", ".exe", ["-D", "CPACK_NSIS_COMPRESSOR=zlib"]), ("ZIP", ".zip", [])):
        t = time.monotonic()
        run(["cpack", "-G", generator, *options, "--config", os.path.join(build, "CPackConfig.cmake"), "-B",
             os.path.join(build, "packages")], f"cpack -G {generator}", cwd=build, timeout=600)
        found = [f for f in os.listdir(os.path.join(build, "packages")) if f.endswith(ext)]
        if len(found) != 1:
            raise StepFailed(f"cpack -G {generator} made {found}")
        path = os.path.join(build, "packages", found[0])
        packages[generator] = path
        log(f"{found[0]}: {os.path.getsize(path) / 1e6:.1f} MB, made in {time.monotonic() - t:.1f} s")
    return packages


def check_zip(path):
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
    top = names[0].split("/")[0]
    inside = {n[len(top) + 1:] for n in names if n.startswith(top + "/")}
    missing = [f for f in PROGRAM_FILES + ["system/"] if f not in inside]
    if missing:
        raise StepFailed(f"the zip lacks {missing}; it holds {sorted(inside)}")
    if any(n.startswith("system/") and n != "system/" for n in inside):
        raise StepFailed("the zip's system\\ is not empty")
    log(f"the zip holds the program folder {top}\\ ({len(inside)} entries)")


def wine_env(prefix):
    env = {k: v for k, v in os.environ.items() if k not in ("WINEPATH", "QT_PLUGIN_PATH", "QT_QPA_PLATFORM")}
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", LC_ALL="ru_RU.UTF-8")
    return env


def wine_wait(env):
    subprocess.run(["wineserver", "-w"], env=env, timeout=120)


def registry_has(env, key):
    return subprocess.run(["wine", "reg", "query", key], env=env, capture_output=True, timeout=60).returncode == 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("build", help="the Windows build folder")
    ap.add_argument("--keep", action="store_true", help="keep the work folder")
    args = ap.parse_args()
    build = os.path.realpath(args.build)

    missing = [t for t in ("makensis", "cpack", "wine", "wineserver") if shutil.which(t) is None] + xs.missing_tools()
    if missing:
        print(f"SKIP: the package test needs {', '.join(missing)} (scripts/deps.sh windows installs them)")
        return xs.SKIP

    work = tempfile.mkdtemp(prefix="orvista-package-", dir="/tmp")
    prefix = os.path.join(work, "wine")
    env = wine_env(prefix)
    drive = os.path.join(prefix, "drive_c")
    installed = os.path.join(drive, "Program Files", "Orvista")
    session = None
    proc = None
    failed = False
    try:
        packages = make_packages(build)
        check_zip(packages["ZIP"])

        log("a fresh Wine prefix")
        os.makedirs(prefix)
        subprocess.run(["wineboot", "--init"], env=env, capture_output=True, timeout=300)
        wine_wait(env)

        t = time.monotonic()
        subprocess.run(["wine", packages["NSIS"], "/S"], env=env, capture_output=True, timeout=300)
        wine_wait(env)
        log(f"installed silently in {time.monotonic() - t:.1f} s")
        absent = [f for f in PROGRAM_FILES if not os.path.isfile(os.path.join(installed, f))]
        if absent:
            raise StepFailed(f"the installer did not install {absent} into {installed}")
        if os.path.exists(os.path.join(installed, "system")):
            raise StepFailed("the installer made system\\ under Program Files")
        for link in ("Орвиста.lnk", "orvista-map.lnk"):
            if not os.path.isfile(os.path.join(drive, START_MENU, link)):
                raise StepFailed(f"no {link} in the Start menu folder {START_MENU}")
        if not registry_has(env, UNINSTALL_KEY):
            raise StepFailed(f"no uninstall entry {UNINSTALL_KEY}")

        # The installed program, started as the Start menu starts it; a folder with a Cyrillic name to list.
        listed = os.path.join(work, "Каталог")
        os.makedirs(os.path.join(listed, "Папка"))
        for name in ("Фото 01.jpg", "readme.txt"):
            with open(os.path.join(listed, name), "w") as f:
                f.write(name)
        session = xs.Session(work)
        session.env.update(env)
        for name in ("QT_QPA_PLATFORM", "WINEPATH", "QT_PLUGIN_PATH"):
            session.env.pop(name, None)
        # The places of the controls are those of the Fusion style (Wine hands QT_ variables over as WINEQT_).
        session.env["WINEQT_STYLE_OVERRIDE"] = "fusion"
        proc = session.spawn(["wine", os.path.join(installed, "orvista.exe")], cwd=listed,
                             log=os.path.join(work, "orvista.log"))
        main_window = wait_for(f'the installed program\'s window "{P.MAIN_TITLE}"',
                               lambda: session.windows("^" + P.MAIN_TITLE + "$"), 60)[0]
        session.wait_active(main_window, "the main window to become active", 20)
        log("the installed orvista.exe shows its main window")
        user_files = os.path.join(drive, "users", os.environ.get("USER", "root"), "AppData", "Local", "orvista")
        if not os.path.isdir(user_files):
            user_files = os.path.join(drive, "users", "root", "AppData", "Local", "orvista")
        list_file = os.path.join(user_files, "filetree.txt")
        session.click(main_window, *P.STEP1_FILES)
        wait_for(f"the file list in {list_file}", lambda: os.path.isfile(list_file), 20)
        if os.path.exists(os.path.join(installed, "filetree.txt")) or os.path.exists(os.path.join(installed, "system")):
            raise StepFailed("the installed program wrote its working files under Program Files")
        listed_text = open(list_file, "rb").read().decode("cp1251")
        if "Фото 01.jpg" not in listed_text:
            raise StepFailed(f"the file list lacks the folder's files: {listed_text!r}")
        log(f"its working files are in %LOCALAPPDATA%\\orvista: {sorted(os.listdir(user_files))}")
        session.click(main_window, *P.MAIN_EXIT)
        try:
            proc.wait(30)
        except subprocess.TimeoutExpired:
            raise StepFailed('the installed program did not end after "Выход"')
        wine_wait(env)

        t = time.monotonic()
        subprocess.run(["wine", os.path.join(installed, "Uninstall.exe"), "/S"], env=env, capture_output=True,
                       timeout=300)
        wine_wait(env)
        log(f"uninstalled silently in {time.monotonic() - t:.1f} s")
        left = [p for p in (installed, os.path.join(drive, START_MENU)) if os.path.exists(p)]
        if left:
            raise StepFailed(f"the uninstaller left {left}: {[os.listdir(p) for p in left]}")
        if registry_has(env, UNINSTALL_KEY):
            raise StepFailed(f"the uninstaller left the uninstall entry {UNINSTALL_KEY}")
        log("the uninstaller left nothing behind")
    except (StepFailed, subprocess.TimeoutExpired) as e:
        failed = True
        print(f"FAILED: {e}", flush=True)
        if session:
            session.screenshot("package-failed")
    finally:
        if proc and proc.poll() is None:
            proc.kill()
        if session:
            session.close()
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True)
    if failed or args.keep:
        log(f"work folder kept: {work}")
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
