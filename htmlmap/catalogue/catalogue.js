// The catalogue page's script. Names come only from the JSON data block and reach the document only through
// textContent and setAttribute: nothing here ever parses markup.
(function () {
  'use strict';
  var RH = 24;            // row height in px, as in the style sheet
  var MAXH = 8000000;     // browsers cap an element's height: taller lists scroll proportionally
  var byId = function (id) { return document.getElementById(id); };
  var view = byId('view'), spacer = byId('spacer'), rowsEl = byId('rows'), q = byId('q'), status = byId('status');
  var cols = byId('cols');

  var data = JSON.parse(byId('orvista-folders').textContent);
  document.body.setAttribute('data-parse-ms', performance.now().toFixed(1));
  var recs = data.d, made = data.made, nF = recs.length, nFiles = 0, f, k, i, r, id, p;
  for (f = 0; f < nF; f++) nFiles += recs[f][4];
  var N = nF + nFiles;

  // Entries 0 .. nF-1 are the folders in walk order (0 the catalogued folder), then the files folder by
  // folder. The files of the other folders arrive with the second data block, after the first paint.
  var names = new Array(N), parent = new Int32Array(N), size = new Float64Array(N), mtime = new Float64Array(N);
  var count = new Float64Array(nF), listed = new Uint8Array(nF), depth = new Int32Array(nF);
  var fileStart = new Int32Array(nF + 1), subStart = new Int32Array(nF + 1), subList = new Int32Array(nF);
  id = nF;
  for (f = 0; f < nF; f++) {
    r = recs[f];
    parent[f] = r[0]; names[f] = r[1]; mtime[f] = made - r[2]; listed[f] = r[3];
    fileStart[f] = id; id += r[4];
    count[f] = r[4]; size[f] = r[5];
  }
  fileStart[nF] = id;
  // A symbolic link's text, by entry; a folder's reason for not being read to its end, by folder.
  var linkText = {}, unreadReason = {};
  for (f = 0; f < nF; f++) {
    var extra = recs[f][6];
    if (extra && extra.link !== undefined) linkText[f] = extra.link;
    if (extra && extra.unread !== undefined) unreadReason[f] = extra.unread;
  }
  function takeFiles(g, list) {
    for (var j = 0, e = fileStart[g]; j < list.length; j += 3, e++) {
      var name = list[j];
      if (typeof name !== 'string') { linkText[e] = name[1]; name = name[0]; }
      names[e] = name; parent[e] = g; size[e] = list[j + 1]; mtime[e] = made - list[j + 2];
    }
  }
  takeFiles(0, data.root);
  recs = data = null;
  // Parents come before their children: totals add up from the end, depths and subfolder lists from the start.
  for (f = nF - 1; f > 0; f--) { p = parent[f]; size[p] += size[f]; count[p] += count[f] + 1; }
  for (f = 1; f < nF; f++) subStart[parent[f] + 1]++;
  for (f = 0; f < nF; f++) subStart[f + 1] += subStart[f];
  var fill = subStart.slice(0, nF);
  for (f = 1; f < nF; f++) { depth[f] = depth[parent[f]] + 1; subList[fill[parent[f]]++] = f; }
  fill = null;
  document.body.setAttribute('data-model-ms', performance.now().toFixed(1));
  var filesReady = nF === 1;

  // ---- names: link targets and visible text ----
  var HEX = '0123456789ABCDEF';
  function pct(b) { return '%' + HEX[b >> 4] + HEX[b & 15]; }
  // The name's real bytes, percent-encoded: a lone U+DC80..U+DCFF stands for a byte that is not UTF-8.
  function enc(s) {
    var out = '', n = s.length;
    for (var j = 0; j < n; j++) {
      var c = s.charCodeAt(j);
      if (c < 0x80) {
        if ((c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c === 45 || c === 46 || c === 95 || c === 126) out += s[j];
        else out += pct(c);
      } else if (c < 0x800) {
        out += pct(0xC0 | (c >> 6)) + pct(0x80 | (c & 63));
      } else if (c >= 0xD800 && c <= 0xDBFF && j + 1 < n && (s.charCodeAt(j + 1) & 0xFC00) === 0xDC00) {
        var cp = 0x10000 + ((c - 0xD800) << 10) + (s.charCodeAt(++j) - 0xDC00);
        out += pct(0xF0 | (cp >> 18)) + pct(0x80 | ((cp >> 12) & 63)) + pct(0x80 | ((cp >> 6) & 63)) + pct(0x80 | (cp & 63));
      } else if (c >= 0xDC80 && c <= 0xDCFF) {
        out += pct(c - 0xDC00);
      } else {
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        out += pct(0xE0 | (c >> 12)) + pct(0x80 | ((c >> 6) & 63)) + pct(0x80 | (c & 63));
      }
    }
    return out;
  }
  var ODD = /[\r\n\u2028\u2029\uD800-\uDFFF]/;
  // What the user sees: line breaks as "&#N;" text, a byte that is not UTF-8 as U+FFFD.
  function shown(s) {
    if (!ODD.test(s)) return s;
    var out = '';
    for (var j = 0; j < s.length; j++) {
      var c = s.charCodeAt(j);
      if (c === 13 || c === 10 || c === 0x2028 || c === 0x2029) out += '&#' + c + ';';
      else if (c >= 0xD800 && c <= 0xDBFF && j + 1 < s.length && (s.charCodeAt(j + 1) & 0xFC00) === 0xDC00) out += s[j] + s[++j];
      else if (c >= 0xD800 && c <= 0xDFFF) out += '\uFFFD';
      else out += s[j];
    }
    return out;
  }
  var folderHref = new Array(nF);
  folderHref[0] = '';
  function hrefOfFolder(g) {
    if (folderHref[g] === undefined) folderHref[g] = hrefOfFolder(parent[g]) + enc(names[g]) + '/';
    return folderHref[g];
  }
  function href(e) {
    if (e < nF) { var h = hrefOfFolder(e); return h === '' ? '.' : h.slice(0, -1); }
    return hrefOfFolder(parent[e]) + enc(names[e]);
  }
  function pathShown(g) {
    var parts = [];
    for (; g > 0; g = parent[g]) parts.push(shown(names[g]));
    return parts.length ? parts.reverse().join('/') : '.';
  }

  // ---- numbers, sizes and dates in Russian ----
  function grouped(n) { return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, '\u00A0'); }
  var UNITS = ['Б', 'КБ', 'МБ', 'ГБ', 'ТБ', 'ПБ', 'ЭБ'];
  function human(b) {
    if (b < 0) return '—';
    if (b < 1024) return b + '\u00A0Б';
    var u = 0;
    while (b >= 1024 && u < 6) { b /= 1024; u++; }
    return (b < 10 ? b.toFixed(1) : b.toFixed(0)).replace('.', ',') + '\u00A0' + UNITS[u];
  }
  function two(n) { return n < 10 ? '0' + n : '' + n; }
  function date(t) {
    var d = new Date(t * 1000);
    return two(d.getDate()) + '.' + two(d.getMonth() + 1) + '.' + d.getFullYear() + ' ' + two(d.getHours()) + ':' + two(d.getMinutes());
  }
  function plural(n, one, few, many) {
    var t = n % 100, u = n % 10;
    return (t >= 11 && t <= 14) ? many : u === 1 ? one : (u >= 2 && u <= 4) ? few : many;
  }

  // ---- order: folders first, then by the chosen key; the data already holds our name order ----
  var sortKey = 'name', sortDir = 1, cache = {};
  function ordered(a) {
    if (sortKey === 'name') { if (sortDir < 0) a.reverse(); return a; }
    var v = sortKey === 'size' ? size : mtime, d = sortDir;
    return a.sort(function (x, y) { return (v[x] - v[y]) * d || x - y; });
  }
  function children(g) {
    var c = filesReady || g === 0 ? cache[g] : null;
    if (c) return c;
    var subs = [], files = [], j;
    for (j = subStart[g]; j < subStart[g + 1]; j++) subs.push(subList[j]);
    if (filesReady || g === 0) for (j = fileStart[g]; j < fileStart[g + 1]; j++) files.push(j);
    c = ordered(subs).concat(ordered(files));
    if (filesReady || g === 0) cache[g] = c;
    return c;
  }

  // ---- the rows: the open part of the tree, or the search results ----
  var expanded = new Uint8Array(nF);
  var rows = [], sel = 0, results = null;
  function rowDepth(e) { return e < nF ? depth[e] : depth[parent[e]] + 1; }
  function collect(g, out) {
    var c = children(g);
    for (var j = 0; j < c.length; j++) {
      out.push(c[j]);
      if (c[j] < nF && expanded[c[j]]) collect(c[j], out);
    }
    return out;
  }
  function setRows(a) {
    rows = a;
    if (sel >= rows.length) sel = Math.max(0, rows.length - 1);
  }
  function toggle(at, open) {
    var e = rows[at];
    if (results || e >= nF || !listed[e] || (subStart[e] === subStart[e + 1] && fileStart[e] === fileStart[e + 1])) return;
    if (open === undefined) open = !expanded[e];
    if (open === !!expanded[e]) return;
    expanded[e] = open ? 1 : 0;
    if (open) {
      setRows(rows.slice(0, at + 1).concat(collect(e, []), rows.slice(at + 1)));
    } else {
      var end = at + 1, dp = depth[e];
      while (end < rows.length && rowDepth(rows[end]) > dp) end++;
      setRows(rows.slice(0, at + 1).concat(rows.slice(end)));
    }
    render();
  }

  var pool = [];
  function makeRow() {
    var row = document.createElement('div');
    row.className = 'r g';
    var nm = document.createElement('div'); nm.className = 'nm';
    var t = document.createElement('span'); t.className = 't';
    var ic = document.createElement('span');
    var a = document.createElement('a');
    var pth = document.createElement('span'); pth.className = 'p';
    nm.appendChild(t); nm.appendChild(ic); nm.appendChild(a); nm.appendChild(pth);
    var s = document.createElement('span'); s.className = 's';
    var c = document.createElement('span'); c.className = 'c';
    var d = document.createElement('span'); d.className = 'd';
    row.appendChild(nm); row.appendChild(s); row.appendChild(c); row.appendChild(d);
    row.parts = { nm: nm, t: t, ic: ic, a: a, p: pth, s: s, c: c, d: d };
    row.entry = -1;
    rowsEl.appendChild(row);
    return row;
  }
  function fillRow(row, e, at) {
    var x = row.parts, isFolder = e < nF;
    row.at = at;
    var state = (results ? 'r' : !isFolder ? 'f' : expanded[e] ? 'o' : 'c') + sortKey + sortDir;
    if (row.entry !== e || row.state !== state) {
      row.entry = e; row.state = state;
      var canOpen = !results && isFolder && listed[e] && (subStart[e] !== subStart[e + 1] || fileStart[e] !== fileStart[e + 1]);
      x.t.textContent = canOpen ? (expanded[e] ? '▾' : '▸') : '';
      x.nm.style.paddingLeft = results ? '0' : (rowDepth(e) - 1) * 18 + 'px';
      var target = linkText[e];
      x.ic.className = target !== undefined ? 'i k' : isFolder ? 'i f' : 'i l';
      x.a.textContent = shown(names[e]);
      x.a.setAttribute('href', href(e));
      var note = results ? pathShown(parent[e]) : '';
      if (target !== undefined) note = '→ ' + shown(target) + (note ? ' · ' + note : '');
      if (unreadReason[e] !== undefined) note = '⚠ ' + unreadReason[e] + (note ? ' · ' + note : '');
      x.p.textContent = note;
      if (target !== undefined) {
        x.s.textContent = human(size[e]);
        x.s.setAttribute('title', 'символическая ссылка: ' + grouped(size[e]) + ' ' + plural(size[e], 'байт', 'байта', 'байт'));
        x.c.textContent = 'ссылка';
        x.c.setAttribute('title', 'символическая ссылка на ' + shown(target) + '; не раскрывается');
      } else if (isFolder && !listed[e]) {
        x.s.textContent = ''; x.s.removeAttribute('title');
        x.c.textContent = '—'; x.c.setAttribute('title', 'содержимое не просматривалось');
      } else if (isFolder && !(listed[e] & 1)) {
        x.s.textContent = ''; x.s.removeAttribute('title');
        x.c.textContent = grouped(count[e]) + '\u00A0' + plural(count[e], 'папка', 'папки', 'папок');
        x.c.setAttribute('title', 'файлы не просматривались');
      } else {
        x.s.textContent = human(size[e]);
        x.s.setAttribute('title', size[e] < 0 ? 'размер неизвестен' : grouped(size[e]) + ' ' + plural(size[e], 'байт', 'байта', 'байт'));
        if (isFolder) {
          x.c.textContent = grouped(count[e]) + '\u00A0' + plural(count[e], 'объект', 'объекта', 'объектов');
          x.c.removeAttribute('title');
        } else {
          x.c.textContent = ''; x.c.removeAttribute('title');
        }
      }
      x.d.textContent = date(mtime[e]);
    }
    var selected = at === sel;
    if (row.selected !== selected) { row.selected = selected; row.className = selected ? 'r g sel' : 'r g'; }
  }
  var scaled = false, barWidth = -1;
  function firstRow() {
    var n = rows.length, vh = view.clientHeight, st = view.scrollTop;
    if (!scaled) return { first: Math.floor(st / RH), top: Math.floor(st / RH) * RH };
    var ex = st / Math.max(1, MAXH - vh) * Math.max(0, n - vh / RH), first = Math.floor(ex);
    return { first: first, top: st - (ex - first) * RH };
  }
  function render() {
    var n = rows.length, vh = view.clientHeight || 600;
    scaled = n * RH > MAXH;
    spacer.style.height = (scaled ? MAXH : n * RH) + 'px';
    var w = firstRow(), want = Math.ceil(vh / RH) + 2;
    // The column heads stand over the columns whether or not the list has a scroll bar.
    var bar = view.offsetWidth - view.clientWidth;
    if (bar !== barWidth) { barWidth = bar; cols.style.paddingRight = 8 + bar + 'px'; }
    while (pool.length < want) pool.push(makeRow());
    rowsEl.style.top = w.top + 'px';
    for (var j = 0; j < pool.length; j++) {
      var at = w.first + j, row = pool[j];
      if (j >= want || at >= n) { if (!row.hidden) { row.hidden = true; row.entry = -1; } continue; }
      if (row.hidden) row.hidden = false;
      fillRow(row, rows[at], at);
    }
  }
  function reveal(at) {
    var vh = view.clientHeight, n = rows.length;
    if (!scaled) {
      if (at * RH < view.scrollTop) view.scrollTop = at * RH;
      else if ((at + 1) * RH > view.scrollTop + vh) view.scrollTop = (at + 1) * RH - vh;
    } else {
      view.scrollTop = at / Math.max(1, n - vh / RH) * (MAXH - vh);
    }
  }
  function select(at) {
    if (!rows.length) return;
    sel = Math.max(0, Math.min(rows.length - 1, at));
    reveal(sel);
    render();
  }

  // ---- search: one lower-cased text of all names, searched with indexOf ----
  var low = null, starts = null;
  // Lower-cased as one text when that keeps every length (nearly always); name by name when a character
  // changes its length in lower case, so that positions still map back to names.
  var indexMs = null;
  function buildIndex() {
    var t0 = performance.now(), j, pos = 0;
    starts = new Float64Array(N + 1);
    var whole = names.join('\u0000'), lowered = whole.toLowerCase();
    if (lowered.length === whole.length) {
      for (j = 0; j < N; j++) { starts[j] = pos; pos += names[j].length + 1; }
    } else {
      var parts = new Array(N);
      for (j = 0; j < N; j++) { parts[j] = names[j].toLowerCase(); starts[j] = pos; pos += parts[j].length + 1; }
      lowered = parts.join('\u0000');
    }
    starts[N] = pos;
    low = lowered;
    indexMs = performance.now() - t0;
    document.body.setAttribute('data-index-ms', indexMs.toFixed(1));
  }
  function entryAt(pos) {
    var lo = 0, hi = N - 1;
    while (lo < hi) {
      var mid = (lo + hi + 1) >> 1;
      if (starts[mid] <= pos) lo = mid; else hi = mid - 1;
    }
    return lo;
  }
  var treeRows = null, treeSel = 0, searchPending = false;
  function search(text) {
    var t0 = performance.now();
    var query = text.toLowerCase();
    if (!query) {
      if (results) { results = null; setRows(treeRows || collect(0, [])); sel = treeSel; treeRows = null; }
      status.textContent = ''; status.removeAttribute('data-ms');
      view.scrollTop = 0; reveal(sel); render();
      return;
    }
    if (!filesReady) { status.textContent = 'Загрузка имён…'; searchPending = true; return; }
    if (!results) { treeRows = rows; treeSel = sel; }
    if (low === null) buildIndex();
    var found = [], pos = low.indexOf(query);
    while (pos >= 0) {
      var e = entryAt(pos);
      found.push(e);
      pos = low.indexOf(query, starts[e + 1]);
    }
    if (sortKey !== 'name' || sortDir < 0) {
      var fo = [], fi = [];
      for (var j = 0; j < found.length; j++) (found[j] < nF ? fo : fi).push(found[j]);
      found = ordered(fo).concat(ordered(fi));
    }
    results = found; sel = 0; setRows(found);
    view.scrollTop = 0;
    render();
    var ms = performance.now() - t0;
    status.textContent = 'Найдено: ' + grouped(found.length) + ' (' + ms.toFixed(1).replace('.', ',') + '\u00A0мс)';
    status.setAttribute('data-ms', ms.toFixed(2));
    status.setAttribute('data-found', String(found.length));
  }

  // ---- sorting ----
  function sortBy(key) {
    if (key === sortKey) sortDir = -sortDir;
    else { sortKey = key; sortDir = key === 'name' ? 1 : -1; }
    var bs = cols.getElementsByTagName('button');
    for (var j = 0; j < bs.length; j++) {
      var on = bs[j].getAttribute('data-k') === sortKey;
      bs[j].className = (bs[j].getAttribute('data-k') === 'size' ? 's ' : '') + (on ? 'on' + (sortDir > 0 ? ' up' : '') : '');
    }
    var keep = rows[sel];
    cache = {};
    if (results) { search(q.value); return; }
    setRows(collect(0, []));
    var at = rows.indexOf(keep);
    select(at < 0 ? 0 : at);
  }
  cols.addEventListener('click', function (ev) {
    var k2 = ev.target.getAttribute && ev.target.getAttribute('data-k');
    if (k2) sortBy(k2);
  });

  // ---- mouse and keyboard ----
  function rowOf(node) {
    while (node && node !== rowsEl) { if (node.parts) return node; node = node.parentNode; }
    return null;
  }
  rowsEl.addEventListener('click', function (ev) {
    var row = rowOf(ev.target);
    if (!row) return;
    sel = row.at;
    if (ev.target === row.parts.t) toggle(row.at); else render();
  });
  rowsEl.addEventListener('dblclick', function (ev) {
    var row = rowOf(ev.target);
    if (row && ev.target.tagName !== 'A') toggle(row.at);
  });
  view.addEventListener('scroll', render);
  window.addEventListener('resize', render);
  if (window.ResizeObserver) new ResizeObserver(function () { render(); }).observe(view);
  function openSelected() {
    for (var j = 0; j < pool.length; j++) if (!pool[j].hidden && pool[j].at === sel) { pool[j].parts.a.click(); return; }
  }
  document.addEventListener('keydown', function (ev) {
    if (ev.target === q) {
      if (ev.key === 'ArrowDown' || ev.key === 'Enter') { ev.preventDefault(); view.focus(); select(0); }
      else if (ev.key === 'Escape') { q.value = ''; search(''); view.focus(); }
      return;
    }
    if (ev.ctrlKey || ev.altKey || ev.metaKey) return;
    var page = Math.max(1, Math.floor(view.clientHeight / RH) - 1), e = rows[sel];
    switch (ev.key) {
      case '/': q.focus(); q.select(); break;
      case 'ArrowDown': select(sel + 1); break;
      case 'ArrowUp': select(sel - 1); break;
      case 'PageDown': select(sel + page); break;
      case 'PageUp': select(sel - page); break;
      case 'Home': select(0); break;
      case 'End': select(rows.length - 1); break;
      case 'ArrowRight':
        if (e < nF && !results) { if (!expanded[e]) toggle(sel, true); else select(sel + 1); }
        break;
      case 'ArrowLeft':
        if (results || e === undefined) break;
        if (e < nF && expanded[e]) { toggle(sel, false); break; }
        var pa = parent[e];
        for (var j = sel - 1; j >= 0; j--) if (rows[j] === pa) { select(j); break; }
        break;
      case 'Enter': openSelected(); break;
      case 'Escape': if (results) { q.value = ''; search(''); } break;
      default: return;
    }
    ev.preventDefault();
  });
  q.addEventListener('input', function () { search(q.value); });

  // ---- start: the catalogued folder open; "#q=text" searches, "#open=N" opens N levels ----
  expanded[0] = 1;
  setRows(collect(0, []));
  var hash = location.hash.slice(1).split('&'), want = null, levels = 0;
  for (i = 0; i < hash.length; i++) {
    var kv = hash[i].split('=');
    try {
      if (kv[0] === 'q') want = decodeURIComponent(kv.slice(1).join('='));
      if (kv[0] === 'open') levels = parseInt(kv[1], 10) || 0;
    } catch (err) { /* a malformed fragment searches nothing */ }
  }
  if (levels > 0) {
    for (f = 1; f < nF; f++) if (depth[f] <= levels && listed[f]) expanded[f] = 1;
    setRows(collect(0, []));
  }
  if (!rows.length) {
    var none = document.createElement('p');
    none.className = 'empty';
    none.textContent = 'Папка пуста.';
    view.appendChild(none);
  }
  render();
  document.body.setAttribute('data-tree-ms', performance.now().toFixed(1));
  requestAnimationFrame(function () {
    setTimeout(function () {
      document.body.setAttribute('data-paint-ms', performance.now().toFixed(1));
      render();
    }, 0);
  });

  // The files of the other folders: read once the browser has parsed their block. The open folders get their
  // files, and a search given in the fragment (a link to a search, the benchmark) runs then, its time
  // measured without the index's, as the user's typing would meet a ready index.
  function loadFiles() {
    var list = JSON.parse(byId('orvista-files').textContent);
    for (var g = 1; g < nF; g++) takeFiles(g, list[g]);
    list = null;
    filesReady = true;
    cache = {};
    if (!results) {
      var keep = rows[sel];
      setRows(collect(0, []));
      var at = rows.indexOf(keep);
      sel = at < 0 ? 0 : at;
    }
    render();
    document.body.setAttribute('data-files-ms', performance.now().toFixed(1));
    buildIndex();
    if (want !== null && q.value === '') q.value = want;
    if (q.value !== '' || searchPending) {
      void view.offsetHeight;  // layout outside the search's time
      search(q.value);
    }
  }
  if (filesReady) {
    buildIndex();
    if (want !== null) { q.value = want; void view.offsetHeight; search(want); }
  } else if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', loadFiles);
  } else {
    loadFiles();
  }
})();
