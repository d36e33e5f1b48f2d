#!/usr/bin/env python3
"""orvista-map --format catalogue on a folder of hostile names.

  data       the page's data read back (folders, files, sizes, dates) equals the folder, on every road;
             the data block holds no "<" and no raw U+2028/U+2029; option errors of the catalogue
  browser    in headless Chromium: every rendered link resolves to its file or folder, the visible names are
             the names, the document holds no element or attribute that a name brought in, and a search
             finds a Cyrillic name by a lower-case part of it; the folder totals shown are find's; the
             exports write the real names (exit 77 when chromium is missing)
  lookup     in headless Chromium, on made trees: the search, keys, Back, order, deep folders, narrow
             screens, print, and the export of 220,000 entries

With --wine the command is the Windows build, run under Wine on the same folder (seen there through drive
Z:), and the fixture holds only what a Windows folder can hold.
"""
import argparse
import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata
import urllib.parse

CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync"]

# File names as bytes: Cyrillic, URL and HTML specials, markup, a name outside Windows-1251, line breaks,
# a byte that is not UTF-8, the text of a character reference, and what a spreadsheet would take for a formula.
HOSTILE_FILES = [
    "Отчёт Москва.txt", "a#1.txt", "100%.txt", "a&b.txt", "q\"uo'te.txt", "<script>alert(1)<!--.txt",
    "<img src=x onerror=alert(2)>.txt", "日本.txt", "line\nbreak.txt", "cr\rlf.txt", "x\u2028y.txt",
    "&#26085;.txt", "a?b=c.txt", " lead and trail ", "ёлка.JPG",
    # A spreadsheet formula's first characters, and the CSV's separators.
    "=1+1;a,b.txt", "+x.txt", "-x.txt", "@x.txt",
]


def b(name):
    return name if isinstance(name, bytes) else name.encode("utf-8", "surrogateescape")


# The Windows build, when given: the command to run it with (wine), else None.
WINE = None


def holdable(name):
    """Whether a Windows folder can hold the name: UTF-16 text without < > : " \\ | ? * or a control
    character, not ending in a space or a period."""
    if WINE is None:
        return True
    try:
        text = b(name).decode("utf-8")
    except UnicodeDecodeError:
        return False
    return all(c not in '<>:"\\|?*' and ord(c) >= 32 for c in text) and not text.endswith((" ", "."))


HOSTILE_BYTES = [b"caf\xe9.txt", b"\xff\xfe", b"bad\xed\xa0\x80sur.txt"]
FOLDERS = [b("Фото/Лето <b>&amp;/море%20"), b"empty", b"d\xffir"]
# The same, for a Windows folder: no "<" or ">" in a name, every name UTF-8.
WINDOWS_FOLDERS = [b("Фото/Лето [b]&amp;/море%20"), b"empty", b("Архив/2020")]


def make_fixture(root):
    root = b(root)
    folders = FOLDERS if WINE is None else WINDOWS_FOLDERS
    for folder in folders:
        os.makedirs(os.path.join(root, folder))
    for i, name in enumerate(HOSTILE_FILES + HOSTILE_BYTES):
        if not holdable(name):
            continue
        path = os.path.join(root, b(name))
        with open(path, "wb") as f:
            f.write(b"x" * (100 * i + 7))
        os.utime(path, (1600000000 + i * 86400, 1600000000 + i * 86400))
    deep = os.path.join(root, folders[0])
    with open(os.path.join(deep, b("волна #1.jpg")), "wb") as f:
        f.write(b"w" * 3000000)
    if WINE is None:
        with open(os.path.join(root, b"d\xffir", b"inner \xe9.txt"), "wb") as f:
            f.write(b"i" * 42)
    # Left out by every road: hidden names (Wine gives a dot name the hidden attribute), and what lies behind
    # a link to a folder.
    with open(os.path.join(root, b".hidden"), "wb") as f:
        f.write(b"h")
    os.makedirs(os.path.join(root, b".git", b"objects"))
    if WINE is not None:
        # Wine shows a POSIX link as what it points to, and cannot make a Windows one.
        return
    os.symlink(b"\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe", os.path.join(root, b"link to photo"))
    os.symlink(b"\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82 \xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0.txt",
               os.path.join(root, b"link to report"))


def own(full):
    """An entry's own size and date, and a link's text: never those of what a link leads to."""
    st = os.lstat(full)
    return st.st_size, int(st.st_mtime), (os.readlink(full) if os.path.islink(full) else None)


def expected(root, road, mask_ext=None):
    """What the road lists, as {relative path bytes: (kind, size, mtime, link text)}; the catalogued folder
    is b"". A folder's size is None, a link's its own."""
    root = b(root)
    out = {}

    def files_of(folder, rel):
        for name in os.listdir(folder):
            full = os.path.join(folder, name)
            if name.startswith(b".") or os.path.isdir(full) or not os.path.isfile(full):
                continue
            if mask_ext and not name.lower().endswith(mask_ext):
                continue
            out[rel + name] = ("file", *own(full))

    def folder_entry(full):
        size, mtime, link = own(full)
        return ("folder", size if link is not None else None, mtime, link)

    def subfolders(folder):
        return [n for n in os.listdir(folder) if not n.startswith(b".") and os.path.isdir(os.path.join(folder, n))]

    out[b""] = ("folder", None, int(os.stat(root).st_mtime), None)
    if road == "files":
        files_of(root, b"")
    elif road == "folders":
        for n in subfolders(root):
            out[n] = folder_entry(os.path.join(root, n))
    else:
        stack = [(root, b"")]
        while stack:
            folder, rel = stack.pop()
            if road == "tree-files":
                files_of(folder, rel)
            for n in subfolders(folder):
                full = os.path.join(folder, n)
                out[rel + n] = folder_entry(full)
                if not os.path.islink(full):
                    stack.append((full, rel + n + b"/"))
    return out


def page_data(page):
    """The page's two data blocks: the folders (with the catalogued folder's files) and the other files."""
    blocks = {}
    for name in ("folders", "files"):
        m = re.search(rb'<script type="application/json" id="orvista-' + name.encode() + rb'">(.*?)</script>', page, re.S)
        assert m, f"no {name} block in the page"
        block = m.group(1)
        assert b"<" not in block, f"a '<' in the {name} block"
        assert "\u2028".encode() not in block and "\u2029".encode() not in block, "a raw U+2028/U+2029 in the data"
        blocks[name] = json.loads(block.decode("utf-8"))
    return blocks


def read_back(blocks):
    """The page's data as {relative path bytes: (kind, size, mtime, link text)}, the folders' listed flags,
    the reasons of the folders marked as not read, and every folder's total as the page adds it up."""
    data, files = blocks["folders"], blocks["files"]
    made = data["made"]
    check(len(files) == len(data["d"]) and files[0] == [], "the files block does not match the folders")
    files[0] = data["root"]
    out, paths, listed, unread, totals = {}, [], {}, {}, []
    for rec, own_files in zip(data["d"], files):
        parent, name, age, flags, count, total = rec[:6]
        extra = rec[6] if len(rec) > 6 else {}
        path = b"" if parent < 0 else (paths[parent] + b"/" if paths[parent] else b"") + b(name)
        paths.append(path)
        link = extra.get("link")
        out[path] = ("folder", total if link is not None else None, made - age, None if link is None else b(link))
        listed[path] = flags
        if "unread" in extra:
            unread[path] = extra["unread"]
        check(count * 3 == len(own_files), f"{path!r}: {count} files announced, {len(own_files) // 3} given")
        sizes = own_files[1::3]
        check(link is not None or total == sum(s for s in sizes if s > 0), f"{path!r}: the size of its files is not {total}")
        totals.append(total)
        for k in range(0, len(own_files), 3):
            file_name, file_link = (own_files[k], None) if isinstance(own_files[k], str) else own_files[k]
            out[(path + b"/" if path else b"") + b(file_name)] = (
                "file", own_files[k + 1], made - own_files[k + 2], None if file_link is None else b(file_link))
    for i in range(len(data["d"]) - 1, 0, -1):
        totals[data["d"][i][0]] += totals[i]
    return out, listed, unread, dict(zip(paths, totals))


def find_total(folder):
    """The sizes of everything below `folder` but folders and hidden names, as find gives them (links not
    followed); the command's own walk on Windows, where there is no find."""
    if WINE is None and shutil.which("find"):
        done = subprocess.run(["find", folder, "-name", ".*", "-prune", "-o", "!", "-type", "d", "-printf", "%s\\n"],
                              stdout=subprocess.PIPE, check=True)
        return sum(int(x) for x in done.stdout.split())
    total = 0
    for top, dirs, names in os.walk(folder):
        dirs[:] = [d for d in dirs if not d.startswith(b".")]
        total += sum(os.lstat(os.path.join(top, n)).st_size for n in names if not n.startswith(b"."))
    return total


def run(exe, *args, **kw):
    # Under Wine the folder, the last argument, goes by its Windows name: drive Z: is the POSIX root.
    if WINE is not None:
        args = [*args[:-1], "Z:" + args[-1].replace("/", "\\")]
        return subprocess.run([WINE, exe, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)
    return subprocess.run([exe, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def check(cond, message):
    if not cond:
        raise AssertionError(message)


def test_data(exe, root):
    for road, mask, ext in [("files", None, None), ("files", "*.txt;*.TXT", b".txt"), ("folders", None, None),
                            ("tree", None, None), ("tree-files", None, None)]:
        args = ["--format", "catalogue", "--list", road, "--quiet", "--stdout"] + (["--mask", mask] if mask else [])
        done = run(exe, *args, root)
        check(done.returncode == 0, f"{road}: exit {done.returncode}: {done.stderr!r}")
        got, listed, unread, totals = read_back(page_data(done.stdout))
        check(not unread, f"{road}: folders marked as not read: {unread}")
        want = expected(root, road, ext)
        for path in sorted(set(got) | set(want)):
            check(path in got, f"{road}: {path!r} missing from the page")
            check(path in want, f"{road}: {path!r} in the page but not listed by the road")
            check(got[path] == want[path], f"{road}: {path!r}: page {got[path]} != folder {want[path]}")
        flags = {"files": 1, "folders": 2, "tree": 2, "tree-files": 3}[road]
        check(listed[b""] == flags, f"{road}: the catalogued folder's flags {listed[b'']}")
        if road.startswith("tree") and WINE is None:
            check(listed[b"link to photo"] == 0, f"{road}: a link to a folder was opened")
        if road == "tree-files":
            # Every folder's total is what lies below it, links counted as themselves: what find counts.
            for path in totals:
                if got[path][3] is None:
                    check(totals[path] == find_total(os.path.join(b(root), path)),
                          f"{path!r}: total {totals[path]} != find's {find_total(os.path.join(b(root), path))}")
    # The page's own text: UTF-8 with a charset, the title and summary in Russian.
    done = run(exe, "--format", "catalogue", "--list", "tree-files", "--quiet", "--stdout", root)
    page = done.stdout.decode("utf-8")
    check('<meta charset="utf-8">' in page, "no charset declaration")
    check("<title>Каталог папки " in page, "no Russian title")
    # Option errors: a usage error, exit 2, nothing written.
    for args in (["--format", "html"], ["--format", "catalogue", "--bg", "#000000"], [root]):
        done = run(exe, *args, root)
        check(done.returncode == 2, f"{args}: exit {done.returncode}, not 2")
    for name in ("index_QZ5.htm", "index_catalogue.htm"):
        check(not os.path.exists(os.path.join(root, name)), "a page written by a failed run")
    # The tree roads refuse a folder at or below a hidden one, which the folder tree has no item for.
    hidden = os.path.join(root, ".git", "objects")
    for road in ("tree", "tree-files"):
        done = run(exe, "--format", "catalogue", "--list", road, "--quiet", hidden)
        check(done.returncode == 1 and b"begin with a dot" in done.stderr,
              f"{road}: a folder below a hidden one was catalogued: exit {done.returncode}, {done.stderr!r}")
        check(not os.path.exists(os.path.join(hidden, "index_catalogue.htm")), f"{road}: a page in the hidden folder")
    if WINE is None:
        test_options(exe, root)
        test_unreadable(exe, root)
    print("data: every road round-trips; several folders, --title and -o elsewhere; unreadable folders marked")


def test_options(exe, root):
    """Several folders in one page, each a top level with its own link from where the page is; --title."""
    photo = os.path.join(root, "Фото")
    empty = os.path.join(root, "empty")
    elsewhere = os.path.join(root, "Фото", "Лето [b]&amp;" if WINE else "Лето <b>&amp;", "море%20")
    out = os.path.join(elsewhere, "all.htm")
    done = run(exe, "--format", "catalogue", "-l", "tree-files", "-q", "--title", "Мои <диски>", "-o", out,
               photo, empty)
    check(done.returncode == 0, f"several folders: exit {done.returncode}: {done.stderr!r}")
    with open(out, "rb") as f:
        page = f.read()
    os.remove(out)
    check(b("<title>Мои &lt;диски&gt;</title>") in page, "the --title is not the page's title")
    blocks = page_data(page)
    top_records = [r for r in blocks["folders"]["d"] if r[0] < 0]
    check(len(top_records) == 2, f"{len(top_records)} catalogued folders in the page")
    for record, folder in zip(top_records, (photo, empty)):
        href = record[6]["href"]
        check(href.endswith("/") and not href.startswith(("/", "file:")), f"not a relative link: {href}")
        target = os.path.normpath(os.path.join(b(elsewhere), urllib.parse.unquote_to_bytes(href)))
        check(target == os.path.normpath(b(folder)), f"{href} from the page's folder leads to {target!r}")
        check(record[6]["path"] == folder, f"the path shown {record[6]['path']!r}")


def as_nobody():
    """Run a child as a user that permissions refuse: nobody when the test runs as root."""
    if os.geteuid() == 0:
        os.setgroups([])
        os.setgid(65534)
        os.setuid(65534)


def test_unreadable(exe, root):
    """A folder the catalogue cannot read is listed and marked, named on standard error, and the page is
    still written, exit 1, as find does."""
    closed = os.path.join(root, "closed")
    os.makedirs(os.path.join(closed, "inner"))
    mode = os.stat(root).st_mode
    try:
        os.chmod(closed, 0)
        os.chmod(root, 0o755)
        done = subprocess.run([exe, "--format", "catalogue", "-l", "tree-files", "-q", "--stdout", root],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=as_nobody)
    finally:
        os.chmod(closed, 0o755)
        os.chmod(root, mode)
    check(done.returncode == 1, f"an unreadable folder: exit {done.returncode}")
    check(done.stderr == f"orvista-map: {closed}: Permission denied\n".encode(), f"stderr {done.stderr!r}")
    got, _, unread, _ = read_back(page_data(done.stdout))
    check(unread == {b"closed": "нет доступа к папке"}, f"marks: {unread}")
    check(b("Фото") in got and b"closed/inner" not in got, "the rest of the folder is not listed")
    shutil.rmtree(closed)


class DomWalker(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags, self.attrs, self.links, self.names, self.scripts = set(), set(), [], [], 0
        self._in_a, self._text = None, []

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        if tag == "script":
            self.scripts += 1
        for name, _ in attrs:
            self.attrs.add(name)
        if tag == "a":
            # A folder's name opens it in the page: no href; its own small link (class x) leads to the folder.
            self._in_a = dict(attrs).get("href") or ""
            self._class = dict(attrs).get("class", "")
            self._text = []

    def handle_data(self, data):
        if self._in_a is not None:
            self._text.append(data)

    def handle_endtag(self, tag):
        if tag == "a" and self._in_a is not None:
            if self._class.startswith("n"):
                self.names.append("".join(self._text))
            if self._in_a:
                self.links.append((self._in_a, "".join(self._text)))
            self._in_a = None


ALLOWED_TAGS = {"html", "head", "meta", "title", "style", "body", "header", "h1", "p", "div", "input", "span",
                "button", "main", "a", "script", "noscript", "details", "summary"}
ALLOWED_ATTRS = {"lang", "charset", "name", "content", "id", "type", "placeholder", "autocomplete", "spellcheck",
                 "aria-label", "aria-live", "class", "data-k", "tabindex", "style", "href", "title",
                 "data-parse-ms", "data-model-ms", "data-tree-ms", "data-paint-ms", "data-files-ms", "data-index-ms", "data-ms", "data-found", "hidden",
                 "role", "aria-pressed", "aria-hidden", "aria-level", "aria-setsize", "aria-posinset", "aria-expanded",
                 "aria-selected", "aria-activedescendant", "aria-label"}


def shown(name):
    """The visible text of a name: line breaks as "&#N;", bytes that are not UTF-8 as U+FFFD."""
    text = b(name).decode("utf-8", "replace")
    for c in "\r\n\u2028\u2029":
        text = text.replace(c, f"&#{ord(c)};")
    return text


def dump(browser, url, profile):
    try:
        done = subprocess.run([browser, *CHROMIUM_FLAGS, f"--user-data-dir={profile}", "--window-size=1200,4000",
                               "--dump-dom", url], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=120)
    except subprocess.TimeoutExpired:
        # A script dialog (alert from a name that became markup) keeps the page from ever finishing.
        raise AssertionError(f"the page did not finish loading in 120 s: {url}")
    check(done.returncode == 0, f"chromium exit {done.returncode}")
    walker = DomWalker()
    walker.feed(done.stdout.decode("utf-8"))
    return walker, done.stdout.decode("utf-8")


PROBE = """<!DOCTYPE html><meta charset="utf-8"><body>
<iframe id="page" src="%(src)s" style="width:%(width)dpx;height:%(height)dpx;border:0"></iframe>
<script>
var frame = document.getElementById('page');
frame.addEventListener('load', function () {
  setTimeout(function () {
    var result;
    try {
      result = (function (doc, win) { %(script)s })(frame.contentDocument, frame.contentWindow);
    } catch (error) {
      result = {error: String(error)};
    }
    // A script may answer later, with a promise.
    Promise.resolve(result).then(function (value) {
      document.body.setAttribute('data-result', JSON.stringify(value));
    }, function (error) {
      document.body.setAttribute('data-result', JSON.stringify({error: String(error)}));
    });
  }, 500);
});
</script>"""


def probe(browser, page, profile, script, width=1200, fragment="", height=700, budget=10000):
    """Runs `script` (a function body of doc and win) on the page shown `width` px wide, in a frame of a
    probe page beside it, and gives back what it returned."""
    for attempt in range(2):
        result = probe_once(browser, page, profile, script, width, fragment, height, budget)
        # A browser short of processor time may give the page up before its virtual time has run out: once
        # more then.
        if result is not None or attempt == 1:
            check(result is not None, "the probe page gave no result")
            return result


def probe_once(browser, page, profile, script, width, fragment, height, budget):
    probe_file = os.path.join(os.path.dirname(page), "probe.htm")
    with open(probe_file, "w", encoding="utf-8") as f:
        f.write(PROBE % {"src": urllib.parse.quote(os.path.basename(page)) + fragment, "width": width,
                         "height": height, "script": ROW_HELPERS + script})
    try:
        done = subprocess.run([browser, *CHROMIUM_FLAGS, f"--user-data-dir={profile}", "--window-size=1400,900",
                               "--allow-file-access-from-files", f"--virtual-time-budget={budget}", "--dump-dom",
                               "file://" + urllib.parse.quote(probe_file)],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=120)
    finally:
        os.remove(probe_file)
    m = re.search(r'data-result="([^"]*)"', done.stdout.decode("utf-8"))
    if m is None:
        return None
    result = json.loads(html.unescape(m.group(1)))
    check(not (isinstance(result, dict) and "error" in result), f"probe: {result}")
    return result


# What the probes share: the rows shown, a row's name, every row of the list by scrolling through it, a
# search typed, a key pressed.
ROW_HELPERS = """
function shownRows(d) {
  return Array.prototype.slice.call((d || doc).querySelectorAll('.r:not([hidden])'));
}
function nameOf(row) { return row.querySelector('a.n').textContent; }
function everyRow(visit, d, w) {
  d = d || doc;
  var view = d.getElementById('view');
  var seen = {};
  for (var top = 0; top <= view.scrollHeight; top += Math.max(24, view.clientHeight - 48)) {
    view.scrollTop = top;
    view.dispatchEvent(new (w || win).Event('scroll'));
    shownRows(d).forEach(function (row) {
      var at = row.getAttribute('aria-posinset') + '/' + row.getAttribute('aria-level') + '/' + nameOf(row);
      if (!seen[at]) { seen[at] = true; visit(row); }
    });
  }
  view.scrollTop = 0;
  view.dispatchEvent(new (w || win).Event('scroll'));
}
function typed(query, d, w) {
  var box = (d || doc).getElementById('q');
  box.value = query;
  box.dispatchEvent(new (w || win).Event('input'));
  return shownRows(d).map(nameOf);
}
function press(key, code, d, w) {
  var view = (d || doc).getElementById('view');
  view.focus();
  view.dispatchEvent(new (w || win).KeyboardEvent('keydown', {key: key, code: code, bubbles: true}));
}
function later(ms) { return new Promise(function (done) { setTimeout(done, ms); }); }
"""

LAYOUT_PROBE = """
var rows = doc.querySelectorAll('.r:not([hidden])');
var widths = [];
for (var i = 0; i < rows.length; i++) widths.push(rows[i].querySelector('.nm').getBoundingClientRect().width);
var tree = doc.getElementById('view');
var items = doc.querySelectorAll('[role=treeitem]:not([hidden])');
var levels = [], sizes = [], positions = [], expandable = 0;
for (i = 0; i < items.length; i++) {
  levels.push(items[i].getAttribute('aria-level'));
  sizes.push(items[i].getAttribute('aria-setsize'));
  positions.push(items[i].getAttribute('aria-posinset'));
  if (items[i].hasAttribute('aria-expanded')) expandable++;
}
var first = rows[0];
var before = win.getComputedStyle(first).boxShadow + win.getComputedStyle(first).backgroundColor;
tree.focus();
tree.dispatchEvent(new win.KeyboardEvent('keydown', {key: 'ArrowDown', bubbles: true}));
var current = doc.getElementById(tree.getAttribute('aria-activedescendant'));
var selectedStyle = win.getComputedStyle(current).boxShadow + win.getComputedStyle(current).backgroundColor;
var unselectedStyle = win.getComputedStyle(rows[0]).boxShadow + win.getComputedStyle(rows[0]).backgroundColor;
var path = doc.getElementById('path').textContent;
var sortButtons = doc.querySelectorAll('#cols button[aria-pressed]').length;
return {widths: widths, role: tree.getAttribute('role'), levels: levels, sizes: sizes, positions: positions,
        expandable: expandable, current: current.querySelector('a').textContent, path: path,
        focused: selectedStyle, unfocused: unselectedStyle, before: before, sortButtons: sortButtons,
        pageWidth: doc.documentElement.scrollWidth};
"""


def test_page_in_use(browser, url, profile):
    """The page at a desktop width and at a phone's: names first, a tree for a screen reader, one cursor for
    the keys with a visible focus, the selected row's full path."""
    page = urllib.parse.unquote(url[len("file://"):])
    for width in (1200, 400, 320):
        got = probe(browser, page, profile, LAYOUT_PROBE, width)
        check(got["widths"] and min(got["widths"]) >= 60, f"{width} px: names {got['widths']} px wide")
        check(got["pageWidth"] <= width, f"{width} px: the page is {got['pageWidth']} px wide")
    check(got["role"] == "tree" and got["sortButtons"] == 3, f"no tree for a screen reader: {got}")
    check(all(got["levels"]) and all(got["sizes"]) and all(got["positions"]), f"tree items without their place: {got}")
    # The Windows fixture shows fewer folders with something in them at the top (no names a Windows disk
    # cannot hold, no links).
    check(got["expandable"] >= (2 if WINE is None else 1), f"no folder says whether it is open: {got}")
    check(got["focused"] != got["unfocused"], "the focused row looks like the others")
    check(got["path"].endswith(os.sep + got["current"].replace("&#10;", "\n")) or got["path"].endswith(got["current"]),
          f"the selected row's path {got['path']!r} does not end in {got['current']!r}")
    # Under Wine the page names the folder as Windows shows the host's: drive Z:, "\\" between the names.
    root = os.path.dirname(page) if WINE is None else "Z:" + os.path.dirname(page).replace("/", "\\")
    check(got["path"].startswith(root), f"not a full path: {got['path']!r}")


def test_links_from_elsewhere(browser, exe, root, want):
    """A page written elsewhere with -o: every link still leads to its entry, from the folder the page is
    really written in, also when -o names a link in a third folder that leads there."""
    elsewhere = tempfile.mkdtemp(prefix="orvista-elsewhere-")
    try:
        page = os.path.join(elsewhere, "нет", "каталог.htm")
        os.makedirs(os.path.dirname(page))
        outputs = [page]
        if WINE is None:
            os.makedirs(os.path.join(elsewhere, "a", "b"))
            link = os.path.join(elsewhere, "a", "b", "ссылка.htm")
            os.symlink(os.path.join("..", "..", "нет", "каталог.htm"), link)
            outputs.append(link)
        for output in outputs:
            done = run(exe, "--format", "catalogue", "--quiet", "-o", output, root)
            check(done.returncode == 0, f"-o {output}: exit {done.returncode}: {done.stderr!r}")
            check(os.path.isfile(page) and (output == page or os.path.islink(output)), f"-o {output}: no page")
            with tempfile.TemporaryDirectory(prefix="orvista-chromium-", ignore_cleanup_errors=True) as profile:
                walker, _ = dump(browser, "file://" + urllib.parse.quote(page) + "#open=9", profile)
            targets = set()
            for href, _ in walker.links:
                check(not href.startswith(("/", "file:")), f"-o {output}: not a relative link: {href}")
                target = os.path.normpath(os.path.join(b(os.path.dirname(page)), urllib.parse.unquote_to_bytes(href)))
                check(os.path.lexists(target), f"-o {output}: {href} leads nowhere from the page's folder")
                targets.add(target)
            for path in want:
                check(os.path.normpath(os.path.join(b(root), path)) in targets, f"-o {output}: no link for {path!r}")
            os.remove(page)
    finally:
        shutil.rmtree(elsewhere)


AXE_PROBE = """
var script = doc.createElement('script');
script.textContent = %s;
doc.head.appendChild(script);
var rules = {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice']}};
return win.axe.run(doc, rules).then(function (found) {
  return found.violations.map(function (violation) {
    return {id: violation.id, nodes: violation.nodes.map(function (node) {
      return node.target.join(' ') + ': ' + node.failureSummary;
    })};
  });
});
"""

# axe-core, installed from tests/catalogue/package-lock.json (npm ci there) or named by ORVISTA_AXE.
AXE_SOURCE = os.environ.get("ORVISTA_AXE") or os.path.join(os.path.dirname(os.path.abspath(__file__)), "node_modules",
                                                            "axe-core", "axe.min.js")


def test_accessibility(browser, url, profile):
    """axe-core's WCAG 2.1 A and AA rules and its best practices (contrast, roles and their attributes,
    names, landmarks) find nothing, the tree open and closed, at a desktop width and a phone's."""
    if not os.path.exists(AXE_SOURCE):
        print(f"SKIP: the accessibility check: no {AXE_SOURCE} (npm ci in tests/catalogue installs it)")
        return
    with open(AXE_SOURCE, encoding="utf-8") as f:
        source = json.dumps(f.read()).replace("</", "<\\/")
    page = urllib.parse.unquote(url[len("file://"):])
    for width, fragment in ((1200, ""), (1200, "#open=9"), (400, "#open=9")):
        found = probe(browser, page, profile, AXE_PROBE % source, width, fragment)
        check(found == [], f"{width} px {fragment}: accessibility faults {json.dumps(found, ensure_ascii=False)}")


TOTALS_PROBE = """
var shown = [];
everyRow(function (row) {
  var link = row.querySelector('a.x[href]');
  if (link) shown.push([link.getAttribute('href'), row.querySelector('.s').getAttribute('title') || '']);
});
return shown;
"""

# The export's text, caught where the page hands its Blob to the browser; a search first when one is given.
EXPORT_PROBE = """
var caught = null;
var made = win.URL.createObjectURL.bind(win.URL);
win.URL.createObjectURL = function (blob) { caught = blob; return made(blob); };
// The download itself is left out: a headless browser has nowhere to put it.
var follow = win.HTMLAnchorElement.prototype.click;
win.HTMLAnchorElement.prototype.click = function () { if (!this.download) follow.call(this); };
if (%(query)s) typed(%(query)s);
var progress = [];
var status = doc.getElementById('status');
new win.MutationObserver(function () { progress.push(status.textContent); }).observe(status, {childList: true, characterData: true, subtree: true});
doc.getElementById(%(button)s).click();
function waited() {
  if (caught) return caught.arrayBuffer().then(function (bytes) {
    return {text: Array.from(new Uint8Array(bytes)), progress: progress, label: doc.getElementById(%(button)s).textContent};
  });
  return later(50).then(waited);
}
return waited();
"""


def exported(browser, page, profile, button, query=""):
    """What a save button writes, as bytes, with the status texts it showed on the way."""
    got = probe(browser, page, profile, EXPORT_PROBE % {"query": json.dumps(query), "button": json.dumps(button)},
                fragment="#open=99", budget=60000)
    return bytes(got["text"]), got["progress"], got["label"]


def test_totals_and_exports(browser, page, root, profile):
    """The folder totals the page shows are what find counts below each folder; the exports write the real
    names, the CSV RFC 4180 with ";", a kind and a total column, no cell a formula."""
    shown = probe(browser, page, profile, TOTALS_PROBE, fragment="#open=99")
    check(len(shown) >= 3, f"folder rows with their own links: {shown}")
    for href, title in shown:
        folder = os.path.normpath(os.path.join(b(root), urllib.parse.unquote_to_bytes(href)))
        if os.path.islink(folder):
            continue
        want = find_total(folder)
        check(title.replace("\u00a0", "") == f"{want}байт" or title.replace("\u00a0", "") == f"{want}байта",
              f"{folder!r}: the page shows {title!r}, find counts {want}")
    csv_bytes, progress, _ = exported(browser, page, profile, "save-csv")
    check(csv_bytes.startswith(b"\xef\xbb\xbf"), "the CSV has no byte order mark")
    check(any(p.startswith("Сохранение") for p in progress) and progress[-1].startswith("Сохранено"),
          f"no progress shown: {progress}")
    text = csv_bytes[3:].decode("utf-8")
    import csv
    import io
    table = list(csv.reader(io.StringIO(text, newline=""), delimiter=";"))
    check(table[0] == ["path", "kind", "size", "total", "date"], f"CSV heads {table[0]}")
    want = expected(root, "tree-files")
    want.pop(os.path.basename(b(page)))

    def total_below(folder):
        # What the catalogue counts below a folder: files and links as themselves (the page it wrote is not
        # among them).
        start = folder + b"/" if folder else b""
        return sum(size for path, (kind, size, _, link) in want.items()
                   if path.startswith(start) and path != folder and (kind == "file" or link is not None) and size > 0)
    seen = set()
    size_sum = 0
    for row in table[1:]:
        check(len(row) == 5, f"a CSV row of {len(row)} fields: {row}")
        path, kind, own, total, _ = row
        check(path[0] not in "=+-@", f"a cell that starts a formula: {path!r}")
        if "\ufffd" in path:
            # A byte that is not UTF-8 has no text of its own: such a name is written with U+FFFD.
            size_sum += int(own or 0)
            continue
        rel = os.path.relpath(b(path), b(root))
        rel = b"" if rel == b"." else rel
        check(rel in want, f"the CSV names {path!r}, which is not on the disk")
        kind_want, size_want, _, link = want[rel]
        check(kind == ("link" if link is not None else kind_want), f"{path!r}: kind {kind}")
        if kind == "folder":
            check(own == "" and total == str(total_below(rel)), f"{path!r}: size {own!r}, total {total!r} != {total_below(rel)}")
        else:
            check(own == str(size_want) and total == "", f"{path!r}: size {own!r} != {size_want}")
            size_sum += int(own)
        seen.add(rel)
    check(seen == {p for p in want if "\ufffd" not in b(p).decode("utf-8", "replace")} | {b""},
          f"entries missing from the CSV: {set(want) - seen}")
    check(size_sum == total_below(b""), f"the size column sums to {size_sum}, not {total_below(b'')}")
    paths, _, _ = exported(browser, page, profile, "save-paths")
    lines = paths.decode("utf-8").split("\n")
    for rel in want:
        name = b(rel).decode("utf-8", "replace")
        if "\ufffd" not in name and not re.search("[\r\n]", name):
            check(os.path.join(root, name).rstrip("/") in lines, f"{name!r} is not in the list of paths")
    check(os.path.join(root, "x\u2028y.txt") in lines, "a name with U+2028 is not written as itself")
    test_spreadsheet(csv_bytes, table)
    found, _, label = exported(browser, page, profile, "save-csv", "москв")
    check(label == "Сохранить результаты CSV", f"the button while a search is on: {label!r}")
    rows = found[3:].decode("utf-8").split("\r\n")
    check(len(rows) == 3 and rows[1].startswith(os.path.join(root, "Отчёт Москва.txt") + ";file;"),
          f"the search's results saved: {rows}")
    return text


DEEP_LEVELS = 79


def make_lookup_fixture(root):
    """A tree as people look things up in: a deep chain with a file at its bottom, a folder with a space in
    its name, names for the order, a name written decomposed (as macOS writes й), a folder of 10,050 files,
    names that would start a spreadsheet formula."""
    def put(rel, size=0):
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(b"x" * size)
    deep = "/".join(f"уровень {n}" for n in range(1, DEEP_LEVELS + 1))
    put(deep + "/на дне", 10)
    put("Новая папка/внутри.txt", 1)
    put("папка Новая.txt", 1)
    for name, size in (("архив.txt", 100), ("Ёж.txt", 200), ("ёлка.txt", 300), ("Ель.txt", 400), ("IMG 2.txt", 500),
                       ("IMG 10.txt", 3000), ("а/большой", 5000), ("Б/малый", 250)):
        put("порядок/" + name, size)
    put("йогурт.txt", 1)
    put(unicodedata.normalize("NFD", "йогурт из ёлки.txt"), 1)
    for name in ("=1+1.txt", "+x.txt", "-x.txt", "@x.txt"):
        put(name, 1)
    os.makedirs(os.path.join(root, "яма"))
    for n in range(10050):
        os.close(os.open(os.path.join(root, "яма", f"{n}"), os.O_CREAT | os.O_WRONLY))
    return deep + "/на дне"


SEARCH_PROBE = """
var out = {};
%(queries)s.forEach(function (query) { out[query] = typed(query); });
// The deepest name found in a search: whole, its path cut at its start, the full path on hover and in the
// selection line, which keeps to one line.
typed('"на дне"');
var row = shownRows()[0];
var name = row.querySelector('a.n');
press('Home', 'Home');
var line = doc.getElementById('path');
out.found = {nameWhole: name.scrollWidth <= name.clientWidth + 1, nameWidth: name.getBoundingClientRect().width,
             title: name.getAttribute('title'), path: doc.getElementById('path-text').textContent,
             pathTitle: line.getAttribute('title'), pathHeight: line.getBoundingClientRect().height,
             pathCutAtStart: line.scrollWidth > line.clientWidth && win.getComputedStyle(line).direction === 'rtl'};
// The keys by their place, as a Russian layout gives them: "с" on the C key, "." on the "/" key.
typed('');
press('с', 'KeyC');
out.copied = doc.getElementById('status').textContent;
press('.', 'Slash');
out.searchFocused = doc.activeElement === doc.getElementById('q');
return out;
"""

TREE_PROBE = """
var out = {};
var header = doc.querySelector('header').getBoundingClientRect().height;
out.header = [header, win.innerHeight];
out.sizeShown = doc.querySelector('#cols [data-k=size]').getBoundingClientRect().width > 0;
out.orderInMenu = doc.querySelectorAll('#tools [data-k]').length;
// Every target at least 24 px each way.
var small = [];
doc.querySelector('#menu').open = true;
doc.querySelectorAll('button, summary, input, a[href], .t').forEach(function (target) {
  var box = target.getBoundingClientRect();
  if (box.width > 0 && (box.width < 24 || box.height < 24) && !(target.matches('.t') && target.textContent === '')) {
    small.push(target.outerHTML.slice(0, 60) + ' ' + box.width + 'x' + box.height);
  }
});
doc.querySelector('#menu').open = false;
out.small = small;
// A folder's name opens it here; its small link leads to the folder itself.
var before = win.location.pathname;
var folder = shownRows().filter(function (r) { return nameOf(r) === 'порядок'; })[0];
folder.querySelector('a.n').click();
out.opened = folder.getAttribute('aria-expanded') === 'true' && win.location.pathname === before;
out.folderLink = folder.querySelector('a.x').getAttribute('href');
function childrenOf(name) {
  var rows = shownRows(), names = [], inside = false, level = 0;
  rows.forEach(function (r) {
    var rowLevel = +r.getAttribute('aria-level');
    if (inside && rowLevel <= level) inside = false;
    if (inside && rowLevel === level + 1) names.push(nameOf(r));
    if (nameOf(r) === name) { inside = true; level = rowLevel; }
  });
  return names;
}
out.byName = childrenOf('порядок');
doc.querySelector('#cols [data-k=size]').click();
out.bySize = childrenOf('порядок');
doc.querySelector('#cols [data-k=name]').click();
// "Внутри" keeps counts of 10,000 and more whole.
var pit = shownRows().filter(function (r) { return nameOf(r) === 'яма'; })[0];
var count = pit.querySelector('.c');
out.inside = [count.textContent, count.scrollWidth <= count.clientWidth];
return out;
"""

DEEP_PROBE = """
var deepest = null;
everyRow(function (row) {
  if (nameOf(row) === 'на дне') {
    var name = row.querySelector('a.n');
    deepest = {width: name.getBoundingClientRect().width, whole: name.scrollWidth <= name.clientWidth + 1,
               level: row.querySelector('.lv').textContent, right: name.getBoundingClientRect().right};
  }
});
return {deepest: deepest, pageWidth: doc.documentElement.scrollWidth};
"""

# Back from a followed link: the query, the results, the selection, the order and the open folders as
# they were.
BACK_PROBE = """
var frame = win.frameElement;
function loaded() { return new Promise(function (done) { frame.addEventListener('load', done, {once: true}); }); }
var folder = shownRows().filter(function (r) { return nameOf(r) === 'Новая папка'; })[0];
folder.querySelector('a.n').click();
doc.querySelector('#cols [data-k=size]').click();
typed('йогурт');
press('ArrowDown', 'ArrowDown');
var chosen = nameOf(doc.querySelector('.r.sel'));
return later(600).then(function () {
  var away = loaded();
  press('Enter', 'Enter');
  return away;
}).then(function () {
  var away = frame.contentWindow.location.href;
  var back = loaded();
  frame.contentWindow.history.back();
  return back.then(function () { return away; });
}).then(function (away) {
  return later(1500).then(function () {
    var d = frame.contentDocument, w = frame.contentWindow;
    var out = {away: away, chosen: chosen, query: d.getElementById('q').value,
               found: shownRows(d).map(nameOf), selected: nameOf(d.querySelector('.r.sel')),
               bySize: d.querySelector('#cols [data-k=size]').getAttribute('aria-pressed')};
    d.getElementById('view').focus();
    typed('', d, w);
    var open = shownRows(d).filter(function (r) { return nameOf(r) === 'Новая папка'; })[0];
    out.folderOpen = open && open.getAttribute('aria-expanded');
    return out;
  });
});
"""


def test_lookup(browser, exe):
    """The page as people look things up: phrases, pasted paths and decomposed names found; names whole,
    keys in a Russian layout, Back to the same view; the order a reader expects; deep folders, narrow
    screens and paper."""
    with tempfile.TemporaryDirectory(prefix="orvista-lookup-") as root, \
         tempfile.TemporaryDirectory(prefix="orvista-chromium-", ignore_cleanup_errors=True) as profile:
        deepest = make_lookup_fixture(root)
        done = run(exe, "--format", "catalogue", "--list", "tree-files", "--quiet", root)
        check(done.returncode == 0, f"exit {done.returncode}: {done.stderr!r}")
        page = os.path.join(root, "index_catalogue.htm")
        deep_path = os.path.join(root, deepest)
        queries = {
            '"Новая папка"': ["Новая папка"],
            "Новая папка": ["Новая папка", "папка Новая.txt"],
            "«уровень 79/на дне»": ["на дне"],
            deep_path: ["на дне"],
            deep_path.replace("/", "\\"): ["на дне"],
            os.path.join(root, "Новая папка") + "/": ["Новая папка"],
            "йогурт": ["йогурт.txt", unicodedata.normalize("NFD", "йогурт из ёлки.txt")],
            "елки": [unicodedata.normalize("NFD", "йогурт из ёлки.txt")],
            "img": ["IMG 2.txt", "IMG 10.txt"],
        }
        for width in (1200, 320):
            got = probe(browser, page, profile, SEARCH_PROBE % {"queries": json.dumps(list(queries))}, width)
            for query, names in queries.items():
                check(sorted(got[query]) == sorted(names), f"{width} px: {query!r} found {got[query]}, not {names}")
            check(got["img"] == queries["img"], f"the files found in one folder are not in the name order: {got['img']}")
            found = got["found"]
            check(found["nameWhole"] and found["nameWidth"] > 30, f"{width} px: the found name is cut: {found}")
            check(found["title"] == deep_path and found["path"] == deep_path and found["pathTitle"] == deep_path,
                  f"{width} px: the full path is not on hover and in the selection line: {found}")
            check(found["pathHeight"] < 24, f"{width} px: the selected path takes {found['pathHeight']} px")
            if width == 320:
                check(found["pathCutAtStart"], f"the long path is not cut at its start: {found}")
            check(got["copied"] == "Путь скопирован", f"the C key in a Russian layout: {got['copied']!r}")
            check(got["searchFocused"], "the / key in a Russian layout did not go to the search")
        for width, height in ((1200, 700), (390, 844), (320, 640)):
            got = probe(browser, page, profile, TREE_PROBE, width, height=height)
            check(got["header"][0] < got["header"][1] / 4, f"{width}x{height}: the header takes {got['header']}")
            check(got["sizeShown"] and got["orderInMenu"] == 3, f"{width} px: size or order out of reach: {got}")
            check(not got["small"], f"{width} px: targets under 24 px: {got['small']}")
            check(got["opened"] and got["folderLink"] == "%D0%BF%D0%BE%D1%80%D1%8F%D0%B4%D0%BE%D0%BA",
                  f"the folder's name did not open it in the page: {got}")
            check(got["byName"] == ["а", "Б", "IMG 2.txt", "IMG 10.txt", "архив.txt", "Ёж.txt", "ёлка.txt", "Ель.txt"],
                  f"name order {got['byName']}")
            check(got["bySize"] == ["а", "IMG 10.txt", "IMG 2.txt", "Ель.txt", "ёлка.txt", "Б", "Ёж.txt", "архив.txt"],
                  f"size order {got['bySize']}")
            if width > 720:
                check(got["inside"][1], f"the count is cut: {got['inside']}")
        for width in (1200, 320):
            got = probe(browser, page, profile, DEEP_PROBE, width, fragment="#f=all")
            deep = got["deepest"]
            check(deep is not None and deep["whole"] and deep["width"] > 40 and deep["right"] <= width,
                  f"{width} px: the deepest name {deep}")
            check(deep["level"] == str(DEEP_LEVELS + 1) or width == 1200, f"{width} px: no level shown: {deep}")
            check(got["pageWidth"] <= width, f"{width} px: the page is {got['pageWidth']} px wide")
        got = probe(browser, page, profile, BACK_PROBE, 1200, budget=30000)
        check(got["away"].endswith(urllib.parse.quote(unicodedata.normalize("NFD", "йогурт из ёлки.txt"))) or
              got["away"].endswith("%D0%B9%D0%BE%D0%B3%D1%83%D1%80%D1%82.txt"), f"Enter did not follow: {got}")
        check(got["query"] == "йогурт" and len(got["found"]) == 2 and got["selected"] == got["chosen"] and
              got["bySize"] == "true" and got["folderOpen"] == "true", f"Back lost the view: {got}")
        test_print(browser, page, profile)


def test_spreadsheet(csv_bytes, table):
    """The CSV as a spreadsheet in a Russian locale opens it: ";" between the fields and Windows-1251 unless
    the byte order mark says UTF-8 (LibreOffice headless, told just that). Every cell comes back as written,
    names with line breaks, quotes and ";" too, and the sizes are numbers."""
    soffice = shutil.which("soffice")
    if soffice is None:
        print("SKIP: the spreadsheet check: no soffice (libreoffice-calc)")
        return
    import csv
    import io
    with tempfile.TemporaryDirectory(prefix="orvista-calc-") as work:
        source = os.path.join(work, "catalogue.csv")
        with open(source, "wb") as f:
            f.write(csv_bytes)
        for target in ("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false", "fods"):
            subprocess.run([soffice, "--headless", f"-env:UserInstallation=file://{work}/profile",
                            "--infilter=CSV:59,34,MS_1251,1", "--convert-to", target, "--outdir", os.path.join(work, "out"),
                            source],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300, check=True)
        with open(os.path.join(work, "out", "catalogue.csv"), encoding="utf-8", newline="") as f:
            back = list(csv.reader(f))
        with open(os.path.join(work, "out", "catalogue.fods"), encoding="utf-8") as f:
            numbers = f.read().count('office:value-type="float"')
    # A spreadsheet cell keeps its line breaks as LF: a name's CR comes back as one.
    table = [[cell.replace("\r", "\n") for cell in row] for row in table]
    check(back == table, f"the spreadsheet read {[r for r in back if r not in table][:3]}")
    check(numbers == sum(1 for row in table[1:] for cell in row[2:4] if cell), f"{numbers} numbers in the spreadsheet")


LARGE_EXPORT_PROBE = """
var tasks = [];
new win.PerformanceObserver(function (list) {
  list.getEntries().forEach(function (entry) { tasks.push(Math.round(entry.duration)); });
}).observe({type: 'longtask', buffered: true});
var caught = null;
var made = win.URL.createObjectURL.bind(win.URL);
win.URL.createObjectURL = function (blob) { caught = blob; return made(blob); };
var follow = win.HTMLAnchorElement.prototype.click;
win.HTMLAnchorElement.prototype.click = function () { if (!this.download) follow.call(this); };
var status = doc.getElementById('status');
var progress = 0;
new win.MutationObserver(function () { progress++; }).observe(status, {childList: true, characterData: true, subtree: true});
return later(2000).then(function () {
  tasks.length = 0;
  doc.getElementById('save-csv').click();
  function waited() {
    if (!caught) return later(50).then(waited);
    return caught.text().then(function (text) {
      return later(300).then(function () {
        return {lines: text.split('\\r\\n').length - 2, progress: progress, tasks: tasks};
      });
    });
  }
  return waited();
});
"""


def test_large_export(browser, exe):
    """The CSV of 220,000 entries is written in slices that leave the page free, with its progress shown:
    every entry once. The longest task while it is written is printed, a figure rather than a bound."""
    with tempfile.TemporaryDirectory(prefix="orvista-large-") as root, \
         tempfile.TemporaryDirectory(prefix="orvista-chromium-", ignore_cleanup_errors=True) as profile:
        for folder in range(220):
            path = os.path.join(root, f"папка {folder // 20}", f"подпапка {folder}")
            os.makedirs(path)
            for n in range(1000):
                os.close(os.open(os.path.join(path, f"файл номер {n}.txt"), os.O_CREAT | os.O_WRONLY))
        done = run(exe, "--format", "catalogue", "--list", "tree-files", "--quiet", root)
        check(done.returncode == 0, f"exit {done.returncode}: {done.stderr!r}")
        got = probe(browser, os.path.join(root, "index_catalogue.htm"), profile, LARGE_EXPORT_PROBE, budget=120000)
        check(got["lines"] == 220000 + 232, f"{got['lines']} lines in the CSV of 220,232 entries")
        check(got["progress"] >= 20, f"the export went in {got['progress']} steps")
        print(f"browser: the CSV of 220,232 entries in {got['progress']} steps; its tasks of 50 ms or more: "
              f"{got['tasks'] or 'none'}")


def test_print(browser, page, profile):
    """A print of what is open repeats the column heads on every page; a printed search shows its query."""
    if not shutil.which("pdftotext"):
        print("SKIP: the print check: no pdftotext (poppler-utils)")
        return
    for fragment, wanted in (("#f=all", None), ("#q=" + urllib.parse.quote("йогурт"), "Поиск: «йогурт», найдено: 2")):
        pdf = os.path.join(os.path.dirname(page), "print.pdf")
        subprocess.run([browser, *CHROMIUM_FLAGS, f"--user-data-dir={profile}", "--no-pdf-header-footer",
                        f"--print-to-pdf={pdf}", "file://" + urllib.parse.quote(page) + fragment],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300, check=True)
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], stdout=subprocess.PIPE, check=True).stdout.decode()
        os.remove(pdf)
        pages = [p for p in text.split("\f") if p.strip()]
        if wanted is None:
            check(len(pages) > 100, f"{len(pages)} pages printed of the whole open tree")
            check("на дне" in text and "10049" in text, "the print is not whole")
        else:
            check(wanted in text, f"the printed search does not show its query: {text[:300]!r}")
        for number, content in enumerate(pages):
            check(re.search(r"Имя\s+Размер\s+Внутри\s+Изменён", content), f"page {number + 1} has no column heads")


def test_looking_up(exe, _):
    """The page on made trees, as people look things up in it, and the export of a large one."""
    browser = next((shutil.which(n) for n in ("chromium", "chromium-browser") if shutil.which(n)), None)
    if browser is None:
        print("lookup: skipped, chromium is not installed (scripts/deps.sh installs it)")
        return 77
    if WINE is not None:
        print("lookup: skipped under Wine: the made trees' names and the page's keys are the same there")
        return 77
    test_lookup(browser, exe)
    test_large_export(browser, exe)
    print("lookup: phrases, pasted paths and decomposed names found, names whole, keys in any layout, Back to the "
          "same view, the reader's order, deep folders, narrow screens and paper; a large export in slices")
    return 0


def test_browser(exe, root):
    browser = next((shutil.which(n) for n in ("chromium", "chromium-browser") if shutil.which(n)), None)
    if browser is None:
        print("browser: skipped, chromium is not installed (scripts/deps.sh test installs it)")
        return 77
    want = expected(root, "tree-files")
    want.pop(b"")
    # The catalogue's own road and name: the whole tree, beside the map rather than in its place.
    done = run(exe, "--format", "catalogue", "--quiet", root)
    check(done.returncode == 0, f"exit {done.returncode}: {done.stderr!r}")
    check(not os.path.exists(os.path.join(root, "index_QZ5.htm")), "the catalogue saved under the map's name")
    page = os.path.join(root, "index_catalogue.htm")
    url = "file://" + urllib.parse.quote(page)
    with tempfile.TemporaryDirectory(prefix="orvista-chromium-", ignore_cleanup_errors=True) as profile:
        # Every folder open: every entry has its row.
        walker, text = dump(browser, url + "#open=9", profile)
        check(walker.tags <= ALLOWED_TAGS, f"elements a name brought in: {walker.tags - ALLOWED_TAGS}")
        check(walker.attrs <= ALLOWED_ATTRS, f"attributes a name brought in: {walker.attrs - ALLOWED_ATTRS}")
        check(walker.scripts == 3, f"{walker.scripts} script elements")
        links = {}
        for href, label in walker.links:
            target = urllib.parse.unquote_to_bytes(href)
            check(not href.startswith("/") and "//" not in href, f"not a relative link: {href}")
            check(os.path.lexists(os.path.join(b(root), target)), f"{href} leads nowhere")
            links[target] = label
        for path in want:
            check(path in links, f"no link for {path!r}")
            name = shown(path.rsplit(b"/", 1)[-1])
            # A file's link is its name; a folder's small link stands beside its name.
            check(links[path] == name or (links[path] == "\u2197" and name in walker.names),
                  f"{path!r} shown as {links[path]!r}")
        # What a person types: parts of names in any case, е for ё and ё for е, a path across "/" or "\\",
        # several words that all match, and masks as in the filter box.
        summer = "Лето <b>&amp;" if WINE is None else "Лето [b]&amp;"
        searches = [
            ("москв", {"Отчёт Москва.txt"}, set()),
            ("ЁЛК", {"ёлка.JPG"}, set()),
            ("елка", {"ёлка.JPG"}, set()),
            ("отчет", {"Отчёт Москва.txt"}, set()),
            ("лёто", {summer}, set()),
            ("фото/лето", {summer}, {"волна #1.jpg", "Фото"}),
            ("фото\\ле", {summer}, set()),
            ("отчёт москва", {"Отчёт Москва.txt"}, set()),
            ("отчёт париж", set(), {"Отчёт Москва.txt"}),
            ("*.jpg", {"ёлка.JPG", "волна #1.jpg"}, {"Отчёт Москва.txt", "a#1.txt"}),
            ("a?1.txt", {"a#1.txt"}, {"ёлка.JPG"}),
            ("волна #", {"волна #1.jpg"}, set()),
            # A mask's fixed end narrows what another word found: the name's own start and end count.
            ("москва отч*", {"Отчёт Москва.txt"}, set()),
            ("москва *отч", set(), {"Отчёт Москва.txt"}),
            ("волна *.jpg", {"волна #1.jpg"}, {"ёлка.JPG"}),
            ("москва *.jpg", set(), {"Отчёт Москва.txt"}),
        ]
        for query, finds, misses in searches:
            walker, text = dump(browser, url + "#q=" + urllib.parse.quote(query), profile)
            labels = set(walker.names)
            check(finds <= labels, f"{query!r} did not find {finds - labels}: {labels}")
            check(not (misses & labels), f"{query!r} found {misses & labels}")
            if not finds:
                check('data-found="0"' in text, f"{query!r} found something: {labels}")
            check(re.search(r'data-ms="[0-9.]+"', text), "no search time in the page")
            check(walker.tags <= ALLOWED_TAGS and walker.attrs <= ALLOWED_ATTRS, "search results brought markup")
        walker, text = dump(browser, url + "#q=" + urllib.parse.quote("волна"), profile)
        shown_path = "Лето &lt;b&gt;&amp;amp;/море%20" if WINE is None else "Лето [b]&amp;amp;/море%20"
        check(shown_path in text, "the folder path of a search result is not shown")
        test_page_in_use(browser, url, profile)
        test_accessibility(browser, url, profile)
        if WINE is None:
            test_totals_and_exports(browser, page, root, profile)
    if WINE is None:
        test_links_from_elsewhere(browser, exe, root, want)
    print("browser: links resolve, names stay text, the search finds Cyrillic names")
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--orvista-map", required=True)
    ap.add_argument("--wine", help="run the Windows build of the command with this")
    ap.add_argument("part", choices=["data", "browser", "lookup"])
    args = ap.parse_args()
    global WINE
    WINE = args.wine
    with tempfile.TemporaryDirectory(prefix="orvista-catalogue-") as root:
        make_fixture(root)
        try:
            status = {"data": test_data, "browser": test_browser, "lookup": test_looking_up}[args.part](args.orvista_map, root)
        except AssertionError as e:
            print(f"FAILED: {e}")
            return 1
    return status or 0


if __name__ == "__main__":
    sys.exit(main())
