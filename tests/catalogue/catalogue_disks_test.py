#!/usr/bin/env python3
"""orvista-map --format catalogue growing one disk at a time: each catalogued folder's disk, what is left out
by choice, links with a base, and a page grown with --update.

  volume    the facts of each catalogued folder's disk against findmnt and df: type, label, mount point,
            size and free space, the whole disk for a mount point's root (a tmpfs mounted by the test,
            skipped where mounting is refused)
  exclude   --exclude by name and by path, a folder left out not entered, the count and the patterns in the
            page; --link-base links and the bases refused
  update    --update replaces one of two folders while the other is gone from the disk, keeps the other with
            its date, equals a fresh catalogue when all are there; --remove-top; an old, a damaged and a
            foreign page refused and kept byte for byte
  archives  --archives on archives of each kind made by bsdtar, zip, 7z and xorriso: what each holds, with
            its own sizes and dates, below the archive, which keeps its own size; damaged, encrypted and
            unknown ones marked, each with one line, the walk going on; names that would leave the archive
            kept as text; an archive inside an archive not opened; a zip of a million entries listed to the
            bound, in bounded memory
  browser   in headless Chromium: a folder's disk facts shown on its row, a search by a disk's label finds
            its folder, and what lies in an archive leads to the archive (exit 77 when chromium is missing)
"""
import argparse
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from catalogue_test import check, dump, page_data, read_back  # noqa: E402

EXE = None


def run(*args):
    return subprocess.run([EXE, "-q", *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def catalogue(page, *args):
    done = run("--format", "catalogue", "-l", "tree-files", "-o", page, *args)
    check(done.returncode == 0, f"exit {done.returncode}: {done.stderr.decode()}")
    with open(page, "rb") as f:
        return page_data(f.read())


def write(path, data=b"x"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def findmnt(folder):
    done = subprocess.run(["findmnt", "-n", "-T", folder, "-o", "TARGET,FSTYPE,LABEL", "-J"],
                          stdout=subprocess.PIPE, check=True)
    return json.loads(done.stdout)["filesystems"][0]


def df(folder):
    done = subprocess.run(["df", "-B1", "--output=size,avail", folder], stdout=subprocess.PIPE, check=True)
    size, avail = done.stdout.decode().split("\n")[1].split()
    return int(size), int(avail)


def test_volume(root):
    folder = os.path.join(root, "plain")
    write(os.path.join(folder, "a.txt"))
    places = [(folder, False)]
    mounted = os.path.join(root, "mounted")
    os.makedirs(mounted)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=8m", "orvista-test", mounted],
                      stderr=subprocess.DEVNULL).returncode == 0:
        write(os.path.join(mounted, "sub", "b.txt"), b"y" * 5000)
        places += [(mounted, True), (os.path.join(mounted, "sub"), False)]
    else:
        print("volume: mounting a tmpfs was refused: the whole-disk case is left out")
    try:
        data = catalogue(os.path.join(root, "volume.htm"), *[p for p, _ in places])["folders"]
        for (place, whole), facts in zip(places, data["tops"]):
            vol = facts["vol"]
            mnt = findmnt(place)
            size, avail = df(place)
            check(vol["type"] == mnt["fstype"], f"{place}: type {vol['type']} against findmnt's {mnt['fstype']}")
            check(vol["mount"] == mnt["target"], f"{place}: mount point {vol['mount']} against {mnt['target']}")
            check(vol.get("label") == mnt.get("label") or (not vol.get("label") and not mnt.get("label")),
                  f"{place}: label {vol.get('label')!r} against {mnt.get('label')!r}")
            check(vol["size"] == size, f"{place}: size {vol['size']} against df's {size}")
            # Other programs write to the disk meanwhile: a tmpfs of the test's own holds still.
            slack = 0 if whole or "sub" in place else 64 << 20
            check(abs(vol["free"] - avail) <= slack, f"{place}: free {vol['free']} against df's {avail}")
            check(bool(vol.get("whole")) == whole, f"{place}: whole disk {vol.get('whole')}, not {whole}")
            check(abs(facts["read"] - time.time()) < 600, f"{place}: read at {facts['read']}")
    finally:
        subprocess.run(["umount", mounted], stderr=subprocess.DEVNULL)
    print("volume: type, label, mount point, size, free space and the whole disk as findmnt and df say")


def listed_names(data):
    out, _, _, _ = read_back(json.loads(json.dumps(data)))
    return {path.decode() for path in out if path}


def test_exclude(root):
    folder = os.path.join(root, "ex")
    for name in ["a.txt", "b.TMP", "keep/c.tmp", "keep/d.txt", "build/e.o", "src/build/f.o", "Фото/Кэш/g.jpg",
                 "Фото/h.jpg", "x/cache/i", "x/y/cache/j"]:
        write(os.path.join(folder, name))
    everything = listed_names(catalogue(os.path.join(root, "all.htm"), folder))
    cases = [
        # patterns, left out (the entries themselves; what lies below a folder left out is gone with it)
        (["*.tmp"], {"b.TMP", "keep/c.tmp"}),
        (["build"], {"build", "src/build"}),
        (["build/"], {"build"}),
        (["*/build"], {"src/build"}),
        (["фото/кэш"], {"Фото/Кэш"}),
        (["*/cache"], {"x/cache"}),
        (["*.o;*.jpg", "keep"], {"build/e.o", "src/build/f.o", "Фото/Кэш/g.jpg", "Фото/h.jpg", "keep"}),
        (["a.txt/"], set()),
    ]
    for patterns, gone in cases:
        args = [a for p in patterns for a in ("--exclude", p)]
        data = catalogue(os.path.join(root, "ex.htm"), *args, folder)
        below = {n for n in everything if any(n == g or n.startswith(g + "/") for g in gone)}
        check(listed_names(data) == everything - below, f"{patterns}: listed {sorted(listed_names(data))}")
        excl = data["folders"]["tops"][0]["excl"]
        check(excl == {"n": len(gone), "p": patterns}, f"{patterns}: the page says {excl}")
    check("excl" not in catalogue(os.path.join(root, "ex.htm"), folder)["folders"]["tops"][0],
          "a page without --exclude says something was excluded")

    # Links with a base: the base for one folder, the base and each folder's name for several.
    other = os.path.join(root, "другая папка")
    write(os.path.join(other, "z.txt"))
    for args, hrefs in [(["--link-base", "https://nas.local/disk"], ["https://nas.local/disk/"]),
                        (["--link-base", "/share/Фото 1/"], ["/share/%D0%A4%D0%BE%D1%82%D0%BE%201/"]),
                        (["--link-base", "http://h/d/", folder, other],
                         ["http://h/d/ex/", "http://h/d/%D0%B4%D1%80%D1%83%D0%B3%D0%B0%D1%8F%20%D0%BF%D0%B0%D0%BF%D0%BA%D0%B0/"])]:
        if folder not in args:
            args = [*args, folder]
        data = catalogue(os.path.join(root, "ex.htm"), *args)
        got = [rec[6]["href"] for rec in data["folders"]["d"] if rec[0] < 0]
        check(got == hrefs, f"{args}: links {got}")
    for base in ["javascript:alert(1)", "data:text/html,x", "JavaScript:x", ""]:
        done = run("--format", "catalogue", "--link-base", base, "-o", os.path.join(root, "no.htm"), folder)
        check(done.returncode == 2 and b"--link-base" in done.stderr, f"{base!r}: exit {done.returncode}")
    for args in (["--exclude", "*.tmp"], ["--link-base", "http://h/"]):
        done = run(*args, "-o", os.path.join(root, "no.htm"), folder)
        check(done.returncode == 2, f"{args} on the map: exit {done.returncode}")
    check(not os.path.exists(os.path.join(root, "no.htm")), "a refused command wrote a page")
    print("exclude: names, paths, folders alone, the count and patterns in the page; links with a base")


def normalised(blocks):
    """The page's data with every date absolute and the time of making left out: what two runs at different
    times have in common."""
    data = json.loads(json.dumps(blocks))
    made = data["folders"].pop("made")
    for rec in data["folders"]["d"]:
        rec[2] = made - rec[2]
    for files in [data["folders"]["root"], *data["files"]]:
        for k in range(2, len(files), 3):
            files[k] = made - files[k]
    for top in data["folders"]["tops"]:
        top.pop("read", None)
        if "vol" in top:
            top["vol"].pop("free", None)
    return data


def test_update(root):
    disk_a, disk_b = os.path.join(root, "disk A"), os.path.join(root, "disk B")
    write(os.path.join(disk_a, "фото", "1.jpg"), b"1" * 100)
    write(os.path.join(disk_b, "музыка", "2.mp3"), b"2" * 200)
    page = os.path.join(root, "все.htm")
    first = catalogue(page, disk_a, disk_b)
    made_first = first["folders"]["made"]
    time.sleep(1.1)

    # Disk B goes back on the shelf; disk A changes and is read again.
    write(os.path.join(disk_a, "фото", "3.jpg"), b"3" * 300)
    shutil.move(disk_b, disk_b + ".away")
    done = run("--update", page, "-l", "tree-files", disk_a)
    check(done.returncode == 0, f"update: exit {done.returncode}: {done.stderr.decode()}")
    with open(page, "rb") as f:
        grown = page_data(f.read())
    out, _, _, _ = read_back(json.loads(json.dumps(grown)))
    paths = {p.decode() for p in out}
    check({"фото/3.jpg", "музыка/2.mp3"} <= paths, f"update: {sorted(paths)}")
    tops = [rec[6]["path"] for rec in grown["folders"]["d"] if rec[0] < 0]
    check(tops == [disk_a, disk_b], f"update: the folders {tops} are not in their places")
    reads = [t["read"] for t in grown["folders"]["tops"]]
    check(reads[1] == made_first and reads[0] > made_first, f"update: read dates {reads}, first made {made_first}")
    check(grown["folders"]["title"] == first["folders"]["title"], "update: the title changed")
    # What was kept is what the first run read, to the date.
    before, _, _, _ = read_back(json.loads(json.dumps(first)))
    check(before[b"\xd0\xbc\xd1\x83\xd0\xb7\xd1\x8b\xd0\xba\xd0\xb0/2.mp3"] ==
          out[b"\xd0\xbc\xd1\x83\xd0\xb7\xd1\x8b\xd0\xba\xd0\xb0/2.mp3"], "update: the kept file changed")

    # Both disks back: the grown page equals a fresh catalogue of both.
    shutil.move(disk_b + ".away", disk_b)
    done = run("--update", page, "-l", "tree-files", disk_b, disk_a)
    check(done.returncode == 0, f"update of both: exit {done.returncode}: {done.stderr.decode()}")
    with open(page, "rb") as f:
        both = page_data(f.read())
    fresh = catalogue(os.path.join(root, "fresh.htm"), "--title", first["folders"]["title"], disk_a, disk_b)
    check(normalised(both) == normalised(fresh), "the grown page is not the fresh catalogue of both")

    # A third disk added, then dropped again.
    disk_c = os.path.join(root, "disk C")
    write(os.path.join(disk_c, "c.txt"))
    check(run("--update", page, "-l", "tree-files", disk_c).returncode == 0, "adding a third disk failed")
    with open(page, "rb") as f:
        tops = [rec[6]["path"] for rec in page_data(f.read())["folders"]["d"] if rec[0] < 0]
    check(tops == [disk_a, disk_b, disk_c], f"adding: {tops}")
    check(run("--update", page, "--remove-top", disk_b).returncode == 0, "--remove-top failed")
    with open(page, "rb") as f:
        tops = [rec[6]["path"] for rec in page_data(f.read())["folders"]["d"] if rec[0] < 0]
    check(tops == [disk_a, disk_c], f"removing: {tops}")
    with open(page, "rb") as f:
        kept = f.read()
    done = run("--update", page, "--remove-top", disk_b)
    check(done.returncode == 1 and disk_b.encode() in done.stderr, f"removing what is not there: exit {done.returncode}")
    with open(page, "rb") as f:
        check(f.read() == kept, "a refused removal changed the page")

    # Pages that are not a catalogue of a known version are refused and left as they were.
    with open(page, "rb") as f:
        good = f.read()
    refused = {
        "old.htm": good.replace(b'{"v":4,', b'{"v":3,', 1),
        "damaged.htm": good[:len(good) * 2 // 3],
        "broken-data.htm": good.replace(b'"d":[[-1,', b'"d":[[7,', 1),
        "map.htm": b"<html><head><meta charset=\"windows-1251\"></head><body><a href=\"a\">a</a></body></html>\r\n",
        "empty.htm": b"",
    }
    for name, content in refused.items():
        path = os.path.join(root, name)
        with open(path, "wb") as f:
            f.write(content)
        done = run("--update", path, disk_a)
        message = done.stderr.decode()
        check(done.returncode == 1, f"{name}: exit {done.returncode}")
        check(re.fullmatch(re.escape(f"orvista-map: {path}: not a catalogue page of a known version") + r"\.?\n", message),
              f"{name}: {message!r}")
        with open(path, "rb") as f:
            check(f.read() == content, f"{name} was changed")
    for args in (["--update", page, "-o", "x.htm", disk_a], ["--update", page, "--stdout", disk_a],
                 ["--remove-top", disk_a, disk_a], ["--format", "map", "--update", page, disk_a]):
        check(run(*args).returncode == 2, f"{args}: not a usage error")
    print("update: one folder replaced while the other is away, equal to a fresh catalogue, added, removed; "
          "old, damaged and foreign pages refused and kept")


ARCHIVE_SOURCE = {"Фото/лето.jpg": b"j" * 3000, "Фото/Пустая/": None, "a.txt": b"hello", "b #1.txt": b"",
                  "deep/er/still/c.bin": os.urandom(700)}


def make_source(folder):
    for i, (name, data) in enumerate(sorted(ARCHIVE_SOURCE.items())):
        path = os.path.join(folder, name)
        if data is None:
            os.makedirs(path, exist_ok=True)
        else:
            write(path, data)
            os.utime(path, (1600000000 + i * 3600, 1600000000 + i * 3600))
    for top, dirs, _ in os.walk(folder, topdown=False):
        for d in dirs:
            os.utime(os.path.join(top, d), (1500000000, 1500000000))


def tool(*args, cwd):
    done = subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    check(done.returncode == 0, f"{args}: {done.stderr.decode()}")


def million_entry_zip(path, count):
    """A zip of `count` empty entries, written straight (zip64 end records), as a hostile one would come;
    written as it goes, so that the test itself stays small (a child forked from it starts as large)."""
    offset, size = 0, 0
    with open(path, "wb") as f, tempfile.TemporaryFile() as directory:
        for i in range(count):
            name = b"%07d" % i
            header = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0x21, 0, 0, 0, len(name), 0) + name
            entry = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, 0, 0x21, 0, 0, 0, len(name),
                                0, 0, 0, 0, 0, offset) + name
            f.write(header)
            directory.write(entry)
            offset += len(header)
            size += len(entry)
        directory.seek(0)
        shutil.copyfileobj(directory, f)
        f.write(struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, size, offset))
        f.write(struct.pack("<IIQI", 0x07064B50, 0, offset + size, 1))
        f.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0))


def archive_rows(blocks):
    """{archive name: (its record's extra, {path inside: (kind, size, mtime)})} for each archive below the
    catalogued folder."""
    data, files = blocks["folders"], blocks["files"]
    made, records = data["made"], data["d"]
    files = [data["root"], *files[1:]]
    out, inside = {}, {}
    for i, rec in enumerate(records):
        extra = rec[6] if len(rec) > 6 else {}
        if "arc" in extra:
            out[rec[1]] = (extra, {})
            inside[i] = (rec[1], "")
        elif rec[0] in inside:
            archive, below = inside[rec[0]]
            path = below + rec[1]
            out[archive][1][path] = ("folder", None, made - rec[2])
            inside[i] = (archive, path + "/")
        if i in inside:
            archive, below = inside[i]
            own = files[i]
            for k in range(0, len(own), 3):
                name = own[k] if isinstance(own[k], str) else own[k][0]
                out[archive][1][below + name] = ("file", own[k + 1], made - own[k + 2])
    return out


def test_archives(root):
    missing = [t for t in ("bsdtar", "zip", "7z", "xorriso") if not shutil.which(t)]
    if missing:
        print(f"SKIP: {', '.join(missing)} not installed (scripts/deps.sh installs them)")
        return 77
    source, shelf = os.path.join(root, "source"), os.path.join(root, "shelf")
    make_source(source)
    os.makedirs(shelf)
    kinds = {
        "t.tar": ["bsdtar", "-cf"], "t.tar.gz": ["bsdtar", "-czf"], "t.tar.bz2": ["bsdtar", "-cjf"],
        "t.tar.xz": ["bsdtar", "-cJf"], "t.cpio": ["bsdtar", "--format", "newc", "-cf"],
        "t.zip": ["zip", "-qrX"], "t.7z": ["7z", "a", "-bd", "-bso0"],
        "t.iso": ["xorriso", "-as", "mkisofs", "-quiet", "-R", "-J", "-o"],
    }
    for name, command in kinds.items():
        tool(*command, os.path.join(shelf, name), ".", cwd=source)
    # An archive inside an archive is listed as the file it is.
    tool("bsdtar", "-cf", os.path.join(shelf, "outer.tar"), "t.zip", cwd=shelf)
    # Names that would leave the archive, and one too long to keep whole.
    with zipfile.ZipFile(os.path.join(shelf, "hostile.zip"), "w") as z:
        for name in ["../../evil.txt", "/etc/abs.txt", "ok/../../up.txt", "./in/x.txt", "L" * 10000]:
            z.writestr(name, "x")
    # What cannot be read: unknown, damaged, encrypted.
    write(os.path.join(shelf, "unknown.zip"), b"not an archive at all\n")
    write(os.path.join(source, "big.bin"), os.urandom(300000))
    tool("bsdtar", "-czf", os.path.join(root, "whole.tar.gz"), "big.bin", cwd=source)
    with open(os.path.join(root, "whole.tar.gz"), "rb") as f:
        write(os.path.join(shelf, "damaged.tar.gz"), f.read()[:150000])
    os.remove(os.path.join(source, "big.bin"))
    tool("7z", "a", "-bd", "-bso0", "-psecret", "-mhe=on", os.path.join(shelf, "secret.7z"), ".", cwd=source)
    write(os.path.join(shelf, "plain.txt"), b"p")

    page = os.path.join(root, "shelf.htm")
    done = run("--format", "catalogue", "-l", "tree-files", "--archives", "-o", page, shelf)
    lines = done.stderr.decode().splitlines()
    check(done.returncode == 1, f"exit {done.returncode}")
    bad = {"unknown.zip", "damaged.tar.gz", "secret.7z"}
    check(sorted(lines) == sorted(l for l in lines if l.startswith("orvista-map: " + shelf + "/")) and
          {l.split(": ")[1].rsplit("/", 1)[1] for l in lines} == bad and len(lines) == 3,
          f"the lines for the archives that cannot be read: {lines}")
    with open(page, "rb") as f:
        blocks = page_data(f.read())
    rows = archive_rows(blocks)
    want = {}
    for name, data in ARCHIVE_SOURCE.items():
        parts = name.rstrip("/").split("/")
        for k in range(1, len(parts)):
            want["/".join(parts[:k])] = "folder"
        want[name.rstrip("/")] = "folder" if data is None else "file"
    for name in kinds:
        extra, inside = rows[name]
        check(extra == {"arc": os.path.getsize(os.path.join(shelf, name))}, f"{name}: {extra}")
        check({p: k for p, (k, _, _) in inside.items()} == want, f"{name}: holds {sorted(inside)}")
        for path, data in ARCHIVE_SOURCE.items():
            if data is None:
                continue
            _, size, mtime = inside[path]
            st = os.stat(os.path.join(source, path))
            check(size == len(data), f"{name}: {path} is {size} bytes")
            check(abs(mtime - st.st_mtime) <= 2, f"{name}: {path} dated {mtime}, not {int(st.st_mtime)}")
    outer = rows["outer.tar"][1]
    check(outer == {"t.zip": ("file", os.path.getsize(os.path.join(shelf, "t.zip")), outer["t.zip"][2])},
          f"an archive inside an archive was opened: {outer}")
    hostile = rows["hostile.zip"][1]
    check(set(hostile) == {"../../evil.txt", "/etc/abs.txt", "ok/../../up.txt", "in", "in/x.txt", "L" * 4096},
          f"names that would leave the archive: {sorted(hostile)}")
    # A damaged one lists what could be read before the damage.
    for name, could_read in [("unknown.zip", set()), ("secret.7z", set()), ("damaged.tar.gz", {"big.bin"})]:
        extra, inside = rows[name]
        check(set(extra) == {"arc", "unread"} and set(inside) <= could_read, f"{name}: {extra} {sorted(inside)}")
    out, _, _, _ = read_back(json.loads(json.dumps(blocks)))
    check(out[b"plain.txt"][0] == "file" and out[b"t.zip"][0] == "folder" and
          sum(1 for p in out if p == b"t.zip") == 1, "the archives are not listed in place of their files")

    # Without --archives an archive is a file like any other.
    plain = catalogue(os.path.join(root, "plain.htm"), shelf)
    check(not archive_rows(plain), "archives read without --archives")

    # A million entries: listed to the bound, the rest said, in bounded memory.
    bomb_folder = os.path.join(root, "bomb")
    os.makedirs(bomb_folder)
    million_entry_zip(os.path.join(bomb_folder, "bomb.zip"), 1000000)
    child = subprocess.Popen([EXE, "-q", "--format", "catalogue", "-l", "tree-files", "--archives", "-o",
                              os.path.join(root, "bomb.htm"), bomb_folder], stderr=subprocess.PIPE)
    errors = child.stderr.read()
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    peak = usage.ru_maxrss
    check(child.returncode == 1 and b"more than 100000 entries" in errors, f"bomb: {errors.decode()}")
    with open(os.path.join(root, "bomb.htm"), "rb") as f:
        extra, inside = archive_rows(page_data(f.read()))["bomb.zip"]
    check(len(inside) == 100000 and "unread" in extra, f"bomb: {len(inside)} entries listed")
    # libarchive holds a zip's central directory (about 170 bytes an entry) while it reads it.
    check(peak < 512 * 1024, f"bomb: {peak // 1024} MB at most in memory")
    print(f"archives: every kind listed with own sizes and dates; damaged, encrypted, unknown marked; hostile "
          f"names kept as text; a million entries bounded ({peak // 1024} MB)")


def test_browser(root):
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        print("SKIP: chromium is not installed")
        return 77
    one, two = os.path.join(root, "one"), os.path.join(root, "two")
    write(os.path.join(one, "a.txt"))
    write(os.path.join(two, "b.txt"))
    with zipfile.ZipFile(os.path.join(one, "h.zip"), "w") as z:
        z.writestr("../../evil.txt", "x")
        z.writestr("in/ok.txt", "x")
    page = os.path.join(root, "disks.htm")
    catalogue(page, "--exclude", "*.tmp", "--archives", one, two)
    with open(page, "rb") as f:
        text = f.read()
    # A label as a disk would bring it: the page's data is the program's, written again with one.
    text = text.replace(b'"vol":{', '"vol":{"label":"Архив <2020>",'.encode(), 1)
    with open(page, "wb") as f:
        f.write(text)
    url = "file://" + urllib.parse.quote(page)
    profile = os.path.join(root, "profile")
    walker, shown = dump(browser, url, profile)
    check("«Архив &lt;2020&gt;»" in shown and "свободно" in shown and "прочитан" in shown,
          "the disk's facts are not on its row")
    check("исключено: 0 (*.tmp)" in shown, "what was left out is not on the row")
    walker, shown = dump(browser, url + "#q=" + urllib.parse.quote("архив"), profile)
    # A folder's row leads to the real folder by its own small link.
    hrefs = [href for href, _ in walker.links]
    check([href.rstrip("/") for href in hrefs] == ["one"], f"a search by the label found {walker.links}")
    for query in ("evil", "ok.txt", "h.zip"):
        walker, shown = dump(browser, url + "#q=" + urllib.parse.quote(query), profile)
        check([href for href, _ in walker.links] == ["one/h.zip"], f"{query}: links {walker.links}")
        check("в архиве" in shown or query == "h.zip", f"{query}: not marked as an archive's contents")
    print("browser: the disk's facts on its row, a search by its label finds it, an archive's contents lead "
          "to the archive")
    return 0


def main():
    global EXE
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--orvista-map", required=True)
    ap.add_argument("part", choices=["volume", "exclude", "update", "archives", "browser"])
    args = ap.parse_args()
    EXE = args.orvista_map
    with tempfile.TemporaryDirectory(prefix="orvista-disks-") as root:
        try:
            status = {"volume": test_volume, "exclude": test_exclude, "update": test_update,
                      "archives": test_archives, "browser": test_browser}[args.part](root)
        except AssertionError as e:
            print(f"FAILED: {e}")
            return 1
    return status or 0


if __name__ == "__main__":
    sys.exit(main())
