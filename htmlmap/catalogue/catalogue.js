// The catalogue page's script. Names come only from the JSON data blocks and reach the document only through
// textContent and setAttribute: nothing here ever parses markup. Texts and search rules: CatalogueText.
(function () {
  'use strict';
  var text = CatalogueText;
  var ROW_HEIGHT = 24;  // px, as in the style sheet
  // Browsers cap an element's height: a taller list scrolls proportionally.
  var MAX_SCROLL_HEIGHT = 8000000;
  var INDENT = 18;  // px per level
  var LEVEL_WIDTH = 30;  // px, the written level of a row past the indentation's cap
  // The room a name keeps at any depth: about eight characters, besides the arrow, icon and folder link.
  var NAME_ROOM = 8 * 8 + 24 + 20 + 24;

  function byId(id) {
    return document.getElementById(id);
  }
  var view = byId('view');
  var spacer = byId('spacer');
  var rowsElement = byId('rows');
  var queryBox = byId('q');
  var statusLine = byId('status');
  var columnHeads = byId('cols');
  var pathLine = byId('path');
  var pathText = byId('path-text');
  var printNote = byId('print-note');
  var summaryLine = byId('summary');

  var data = JSON.parse(byId('orvista-folders').textContent);
  document.body.setAttribute('data-parse-ms', performance.now().toFixed(1));
  var records = data.d;
  var madeAt = data.made;
  var separator = data.sep;
  // The hidden entries left out, [number, their own sizes], and the links that lead nowhere.
  var hiddenLeft = data.hidden || [0, 0];
  var danglingLink = {};
  var folderCount = records.length;
  var fileCount = 0;
  var folder;
  for (folder = 0; folder < folderCount; folder++) {
    fileCount += records[folder][4];
  }
  var entryCount = folderCount + fileCount;

  // Entries 0 .. folderCount-1 are the folders in walk order, then the files folder by folder. The files of
  // every folder but the first arrive with the second data block, after the first paint.
  var names = new Array(entryCount);
  var parent = new Int32Array(entryCount);
  var size = new Float64Array(entryCount);
  var mtime = new Float64Array(entryCount);
  var entriesInside = new Float64Array(folderCount);
  var listed = new Uint8Array(folderCount);
  var depth = new Int32Array(folderCount);
  var fileStart = new Int32Array(folderCount + 1);
  var subfolderStart = new Int32Array(folderCount + 1);
  var subfolderList = new Int32Array(folderCount);
  // A symbolic link's text by entry; a folder's reason for not being read to its end; the catalogued
  // folders (parent -1) with their paths and links.
  var linkText = {};
  var unreadReason = {};
  // Entries a list names that are not on the disk, and what a list's catalogue counts apart.
  var missing = {};
  var missingFolders = 0;
  var missingFiles = data.missing || 0;
  var linesOutside = data.outside || 0;
  var listEmpty = data.emptyList === 1;
  var tops = [];
  var topPath = {};
  var topHref = {};
  // The facts of each catalogued folder (its disk, when it was read, what was left out), as a line of text,
  // and what else a search finds it by.
  var topFacts = {};
  var firstTopFacts = '';
  // An archive's own size by entry; for each folder the archive it lies in (itself for an archive), or -1.
  var archiveSize = {};
  var archiveOf = new Int32Array(folderCount);
  var topSearched = {};
  var nextFile = folderCount;
  for (folder = 0; folder < folderCount; folder++) {
    var record = records[folder];
    parent[folder] = record[0];
    names[folder] = record[1];
    mtime[folder] = madeAt - record[2];
    listed[folder] = record[3];
    fileStart[folder] = nextFile;
    nextFile += record[4];
    entriesInside[folder] = record[4];
    size[folder] = record[5];
    var extra = record[6];
    if (extra && extra.link !== undefined) {
      linkText[folder] = extra.link;
    }
    if (extra && extra.unread !== undefined) {
      unreadReason[folder] = extra.unread;
    }
    if (extra && extra.missing) {
      missing[folder] = 1;
      missingFolders++;
    }
    if (extra && extra.arc !== undefined) {
      archiveSize[folder] = extra.arc;
    }
    if (record[0] < 0) {
      tops.push(folder);
      topPath[folder] = extra.path;
      topHref[folder] = extra.href;
      names[folder] = extra.path;
      var own = data.tops ? data.tops[tops.length - 1] : null;
      topFacts[folder] = CatalogueDisks.facts(own, text);
      // The summary of one folder read by the run that made the page says the date once, as "каталог составлен".
      if (tops.length === 1) {
        firstTopFacts = CatalogueDisks.facts(own && own.read === madeAt ? { vol: own.vol, excl: own.excl } : own, text);
      }
      topSearched[folder] = CatalogueDisks.searchedText(own);
    }
  }
  fileStart[folderCount] = nextFile;
  var singleTop = tops.length === 1;

  function takeFiles(owner, list) {
    var entry = fileStart[owner];
    for (var index = 0; index < list.length; index += 3) {
      var name = list[index];
      if (typeof name !== 'string') {
        if (name.length > 1) {
          linkText[entry] = name[1];
          if (name[2]) {
            danglingLink[entry] = true;
          }
        } else {
          missing[entry] = 1;
        }
        name = name[0];
      }
      names[entry] = name;
      parent[entry] = owner;
      size[entry] = list[index + 1];
      mtime[entry] = madeAt - list[index + 2];
      entry++;
    }
  }
  takeFiles(0, data.root);
  // The parsed block goes before the model is built beside it: this frame lives on until the tree is drawn.
  // eslint-disable-next-line no-useless-assignment
  records = data = null;

  // Parents come before their children: totals add up from the end, depths and subfolder lists from the
  // start. A folder's total is what is listed below it, links counted as themselves.
  for (folder = folderCount - 1; folder >= 0; folder--) {
    var owner = parent[folder];
    var isArchive = archiveSize[folder] !== undefined;
    // An archive counts on its disk as the file it is: its own size, one entry.
    if (isArchive) {
      size[folder] = archiveSize[folder];
    }
    if (owner >= 0) {
      size[owner] += size[folder];
      entriesInside[owner] += (isArchive ? 0 : entriesInside[folder]) + 1;
    }
  }
  for (folder = 0; folder < folderCount; folder++) {
    if (parent[folder] >= 0) {
      subfolderStart[parent[folder] + 1]++;
    }
  }
  for (folder = 0; folder < folderCount; folder++) {
    subfolderStart[folder + 1] += subfolderStart[folder];
  }
  var fillAt = subfolderStart.slice(0, folderCount);
  var archivedFolders = 0;
  var archivedFiles = 0;
  for (folder = 0; folder < folderCount; folder++) {
    archiveOf[folder] = archiveSize[folder] !== undefined ? folder : parent[folder] >= 0 ? archiveOf[parent[folder]] : -1;
    if (archiveOf[folder] >= 0) {
      archivedFolders++;
      archivedFiles += fileStart[folder + 1] - fileStart[folder];
    }
    if (parent[folder] >= 0) {
      depth[folder] = depth[parent[folder]] + 1;
      subfolderList[fillAt[parent[folder]]++] = folder;
    }
  }
  document.body.setAttribute('data-model-ms', performance.now().toFixed(1));
  var filesReady = folderCount === 1;

  function filesKnown(owner) {
    return filesReady || owner === 0;
  }

  // ---- the summary line ----
  function writeSummary() {
    var quoted = tops.map(function (top) { return '«' + text.shownName(topPath[top]) + '»'; }).join(', ');
    var parts = [(singleTop ? 'Папка ' : 'Папки ') + quoted, 'каталог составлен ' + text.dateText(madeAt)];
    // What lies inside archives is told apart; an archive is a file of its folder.
    var archives = Object.keys(archiveSize).length;
    var folders = folderCount - tops.length - archivedFolders - missingFolders;
    parts.push(text.countText(folders, ['папка', 'папки', 'папок']) + ', ' +
               text.countText(fileCount - archivedFiles + archives - missingFiles, ['файл', 'файла', 'файлов']));
    if (archives > 0) {
      parts.push('в архивах: ' + text.countText(archivedFolders - archives + archivedFiles, ['объект', 'объекта', 'объектов']));
    }
    var filesListed = false;
    var total = 0;
    tops.forEach(function (top) {
      total += size[top];
      if (listed[top] & 1) {
        filesListed = true;
      }
    });
    if (filesListed) {
      parts.push('всего ' + text.humanSize(total));
    }
    if (singleTop && firstTopFacts) {
      parts.push(firstTopFacts);
    }
    var unread = Object.keys(unreadReason).length;
    if (unread > 0) {
      parts.push('не прочитано: ' + text.countText(unread, ['папка', 'папки', 'папок']));
    }
    if (hiddenLeft[0] > 0) {
      parts.push('скрытые не показаны: ' + text.groupedNumber(hiddenLeft[0]) + ', ' + text.humanSize(hiddenLeft[1]));
    }
    var gone = [];
    if (missingFiles > 0) {
      gone.push(text.countText(missingFiles, ['файл', 'файла', 'файлов']));
    }
    if (missingFolders > 0) {
      gone.push(text.countText(missingFolders, ['папка', 'папки', 'папок']));
    }
    if (gone.length > 0) {
      parts.push('нет на диске: ' + gone.join(', '));
    }
    if (linesOutside > 0) {
      parts.push('вне папки, не включено: ' +
                 text.countText(linesOutside, ['строка списка', 'строки списка', 'строк списка']));
    }
    summaryLine.textContent = parts.join(' · ');
    // One line, so that the tree keeps the screen; what does not fit is on hover.
    summaryLine.setAttribute('title', parts.join(' · ') + (filesListed ? '\n' + text.exactSize(total) : ''));
  }
  writeSummary();

  // ---- names: links, paths ----
  var folderHref = new Array(folderCount);
  function hrefOfFolder(owner) {
    if (folderHref[owner] === undefined) {
      folderHref[owner] = parent[owner] < 0 ? topHref[owner]
        : hrefOfFolder(parent[owner]) + text.percentEncoded(names[owner]) + '/';
    }
    return folderHref[owner];
  }
  function href(entry) {
    // What lies in an archive has no place of its own on the disk: it leads to the archive.
    var archive = archiveOf[entry < folderCount ? entry : parent[entry]];
    if (archive >= 0) {
      return hrefOfFolder(parent[archive]) + text.percentEncoded(names[archive]);
    }
    if (entry < folderCount) {
      var own = hrefOfFolder(entry);
      return own === '' ? '.' : own.slice(0, -1);
    }
    return hrefOfFolder(parent[entry]) + text.percentEncoded(names[entry]);
  }
  function folderPathShown(owner) {
    var parts = [];
    for (; parent[owner] >= 0; owner = parent[owner]) {
      parts.push(text.shownName(names[owner]));
    }
    if (!singleTop) {
      parts.push(text.shownName(topPath[owner]));
    }
    return parts.length ? parts.reverse().join('/') : '.';
  }
  // The entry's full path in the system's own form, from its catalogued folder.
  function fullPath(entry) {
    var parts = [];
    var at = entry;
    for (; at >= folderCount || parent[at] >= 0; at = parent[at]) {
      parts.push(text.shownName(names[at]));
    }
    var top = topPath[at];
    if (parts.length === 0) {
      return top;
    }
    var joint = top.charAt(top.length - 1) === separator ? '' : separator;
    return top + joint + parts.reverse().join(separator);
  }

  // ---- order: by name as a Russian reader expects (folders first), by size one list of folders and files
  // together, as disk-usage tools show what takes the room, by date folders first ----
  var sortKey = 'name';
  var sortDirection = 1;
  var childrenCache = {};
  // The entries of `list` in the name order, `direction` 1 or -1. The data's own order is nearly this one,
  // which the sort's runs take in nearly one pass.
  function byNameKey(list, direction) {
    var keyed = new Array(list.length);
    var index;
    for (index = 0; index < list.length; index++) {
      keyed[index] = { key: text.orderKey(names[list[index]]), entry: list[index] };
    }
    keyed.sort(function (a, b) {
      return (a.key < b.key ? -1 : a.key > b.key ? 1 : a.entry - b.entry) * (direction || 1);
    });
    for (index = 0; index < list.length; index++) {
      list[index] = keyed[index].entry;
    }
    return list;
  }
  function ordered(list) {
    if (sortKey === 'name') {
      return byNameKey(list, sortDirection);
    }
    var values = sortKey === 'size' ? size : mtime;
    return list.sort(function (a, b) { return (values[a] - values[b]) * sortDirection || a - b; });
  }
  // Folders first, but in the size order, where one list shows what takes the room.
  function orderedTogether(folders, files) {
    return sortKey === 'size' ? ordered(folders.concat(files)) : ordered(folders).concat(ordered(files));
  }
  function children(owner) {
    var cached = filesKnown(owner) ? childrenCache[owner] : null;
    if (cached) {
      return cached;
    }
    var subfolders = [];
    var files = [];
    var index;
    for (index = subfolderStart[owner]; index < subfolderStart[owner + 1]; index++) {
      subfolders.push(subfolderList[index]);
    }
    if (filesKnown(owner)) {
      for (index = fileStart[owner]; index < fileStart[owner + 1]; index++) {
        files.push(index);
      }
    }
    var list = orderedTogether(subfolders, files);
    if (filesKnown(owner)) {
      childrenCache[owner] = list;
    }
    return list;
  }
  function canOpen(entry) {
    var hasContent = subfolderStart[entry] !== subfolderStart[entry + 1] || fileStart[entry] !== fileStart[entry + 1];
    return entry < folderCount && listed[entry] !== 0 && hasContent;
  }

  // ---- the rows: the open part of the tree, or the search results ----
  var expanded = new Uint8Array(folderCount);
  var rows = [];
  var selected = 0;
  var results = null;
  var baseDepth = singleTop ? 1 : 0;
  function rowDepth(entry) {
    return entry < folderCount ? depth[entry] : depth[parent[entry]] + 1;
  }
  function collect(owner, out) {
    var list = children(owner);
    for (var index = 0; index < list.length; index++) {
      out.push(list[index]);
      if (list[index] < folderCount && expanded[list[index]]) {
        collect(list[index], out);
      }
    }
    return out;
  }
  function treeRows() {
    if (singleTop) {
      return collect(tops[0], []);
    }
    var out = [];
    tops.forEach(function (top) {
      out.push(top);
      if (expanded[top]) {
        collect(top, out);
      }
    });
    return out;
  }
  function setRows(list) {
    rows = list;
    if (selected >= rows.length) {
      selected = Math.max(0, rows.length - 1);
    }
  }
  function toggle(at, open) {
    var entry = rows[at];
    if (results || !canOpen(entry)) {
      return;
    }
    if (open === undefined) {
      open = !expanded[entry];
    }
    if (open === !!expanded[entry]) {
      return;
    }
    expanded[entry] = open ? 1 : 0;
    allOpen = allOpen && open;
    if (open) {
      setRows(rows.slice(0, at + 1).concat(collect(entry, []), rows.slice(at + 1)));
    } else {
      var end = at + 1;
      var ownDepth = rowDepth(entry);
      while (end < rows.length && rowDepth(rows[end]) > ownDepth) {
        end++;
      }
      setRows(rows.slice(0, at + 1).concat(rows.slice(end)));
    }
    render();
  }
  // Every folder open, or every one closed (but a single catalogued folder, whose entries are the list).
  function expandAll(open) {
    if (results) {
      return;
    }
    var keep = rows[selected];
    allOpen = open;
    for (var index = 0; index < folderCount; index++) {
      expanded[index] = open && canOpen(index) ? 1 : 0;
    }
    if (singleTop) {
      expanded[tops[0]] = 1;
    }
    setRows(treeRows());
    var at = rows.indexOf(keep);
    select(at < 0 ? 0 : at);
  }

  // The position of a row among its siblings, for a screen reader.
  function siblingsOf(entry) {
    if (results) {
      return results;
    }
    var owner = parent[entry];
    return owner < 0 ? tops : children(owner);
  }

  var pool = [];
  function makeRow() {
    var row = document.createElement('div');
    row.className = 'r g';
    row.setAttribute('role', 'treeitem');
    var nameCell = document.createElement('div');
    nameCell.className = 'nm';
    // The level of a row deeper than the indentation goes, in place of the rest of its indentation.
    var level = document.createElement('span');
    level.className = 'lv';
    var twisty = document.createElement('span');
    twisty.className = 't';
    twisty.setAttribute('aria-hidden', 'true');
    var icon = document.createElement('span');
    icon.setAttribute('aria-hidden', 'true');
    // A file's name is a link to it; a folder's name opens the folder here, and the folder itself has a small
    // link of its own after the name.
    var link = document.createElement('a');
    link.className = 'n';
    link.setAttribute('tabindex', '-1');
    var folderLink = document.createElement('a');
    folderLink.className = 'x';
    folderLink.setAttribute('tabindex', '-1');
    folderLink.textContent = '\u2197';
    // The path of a found entry gives way to its name, cut at its start.
    var note = document.createElement('span');
    note.className = 'p';
    var noteText = document.createElement('span');
    note.appendChild(noteText);
    nameCell.appendChild(level);
    nameCell.appendChild(twisty);
    nameCell.appendChild(icon);
    nameCell.appendChild(link);
    nameCell.appendChild(folderLink);
    nameCell.appendChild(note);
    var sizeCell = document.createElement('span');
    sizeCell.className = 's';
    var insideCell = document.createElement('span');
    insideCell.className = 'c';
    var dateCell = document.createElement('span');
    dateCell.className = 'd';
    row.appendChild(nameCell);
    row.appendChild(sizeCell);
    row.appendChild(insideCell);
    row.appendChild(dateCell);
    row.parts = { name: nameCell, level: level, twisty: twisty, icon: icon, link: link, folderLink: folderLink,
                  note: note, noteText: noteText, size: sizeCell, inside: insideCell, date: dateCell };
    row.entry = -1;
    rowsElement.appendChild(row);
    return row;
  }
  function setTitle(element, title) {
    if (title) {
      element.setAttribute('title', title);
    } else {
      element.removeAttribute('title');
    }
  }
  function fillCells(parts, entry) {
    var isFolder = entry < folderCount;
    var target = linkText[entry];
    if (target !== undefined) {
      parts.size.textContent = text.humanSize(size[entry]);
      setTitle(parts.size, 'символическая ссылка: ' + text.exactSize(size[entry]));
      parts.inside.textContent = 'ссылка';
      setTitle(parts.inside, 'символическая ссылка на ' + text.shownName(target) + '; не раскрывается');
    } else if (isFolder && !listed[entry]) {
      parts.size.textContent = '';
      setTitle(parts.size, '');
      parts.inside.textContent = '—';
      setTitle(parts.inside, 'содержимое не просматривалось');
    } else if (isFolder && !(listed[entry] & 1)) {
      parts.size.textContent = '';
      setTitle(parts.size, '');
      parts.inside.textContent = text.countText(entriesInside[entry], ['папка', 'папки', 'папок']);
      setTitle(parts.inside, 'файлы не просматривались');
    } else {
      parts.size.textContent = text.humanSize(size[entry]);
      setTitle(parts.size, size[entry] < 0 ? 'размер неизвестен' : text.exactSize(size[entry]));
      parts.inside.textContent = isFolder ? text.countText(entriesInside[entry], ['объект', 'объекта', 'объектов']) : '';
      setTitle(parts.inside, '');
    }
    parts.date.textContent = missing[entry] ? '—' : text.dateText(mtime[entry]);
  }
  function fillRow(row, entry, at) {
    var parts = row.parts;
    var isFolder = entry < folderCount;
    row.at = at;
    var state = (results ? 'r' : !isFolder ? 'f' : expanded[entry] ? 'o' : 'c') + sortKey + sortDirection + indentCap;
    if (row.entry !== entry || row.state !== state) {
      row.entry = entry;
      row.state = state;
      var openable = !results && canOpen(entry);
      parts.twisty.textContent = openable ? (expanded[entry] ? '▾' : '▸') : '';
      var level = results ? 1 : rowDepth(entry) - baseDepth + 1;
      // Past the cap the indentation stops and the level is written instead, so that a name keeps its room.
      var capped = level - 1 > indentCap;
      parts.name.style.paddingLeft = (capped ? Math.max(0, indentCap * INDENT - LEVEL_WIDTH) : (level - 1) * INDENT) + 'px';
      parts.level.textContent = capped ? String(level) : '';
      parts.level.className = capped ? 'lv on' : 'lv';
      setTitle(parts.level, capped ? 'уровень ' + level : '');
      var target = linkText[entry];
      var archive = archiveOf[isFolder ? entry : parent[entry]];
      parts.icon.className = target !== undefined ? 'i k' : archive === entry ? 'i a' : isFolder ? 'i f' : 'i l';
      parts.link.textContent = text.shownName(names[entry]);
      parts.link.setAttribute('title', fullPath(entry));
      if (isFolder) {
        parts.link.removeAttribute('href');
        parts.folderLink.setAttribute('href', href(entry));
        parts.folderLink.setAttribute('title', 'Открыть саму папку');
        parts.folderLink.setAttribute('aria-label', 'Открыть саму папку ' + text.shownName(names[entry]));
        parts.folderLink.className = 'x on';
      } else {
        parts.link.setAttribute('href', href(entry));
        parts.folderLink.removeAttribute('href');
        parts.folderLink.className = 'x';
      }
      var note = results && parent[entry] >= 0 ? folderPathShown(parent[entry]) : '';
      if (target !== undefined) {
        note = '→ ' + text.shownName(target) + (danglingLink[entry] ? ' (никуда не ведёт)' : '') +
               (note ? ' · ' + note : '');
      }
      if (unreadReason[entry] !== undefined) {
        note = '⚠ ' + unreadReason[entry] + (note ? ' · ' + note : '');
      }
      if (missing[entry]) {
        note = '⚠ нет на диске' + (note ? ' · ' + note : '');
      }
      if (archive >= 0) {
        note = (archive === entry ? 'архив' : 'в архиве') + (note ? ' · ' + note : '');
      }
      if (isFolder && parent[entry] < 0 && topFacts[entry]) {
        note = topFacts[entry] + (note ? ' · ' + note : '');
      }
      parts.noteText.textContent = note;
      fillCells(parts, entry);
      row.setAttribute('aria-level', String(level));
      var siblings = siblingsOf(entry);
      row.setAttribute('aria-setsize', String(siblings.length));
      row.setAttribute('aria-posinset', String(results ? at + 1 : siblings.indexOf(entry) + 1));
      if (openable) {
        row.setAttribute('aria-expanded', expanded[entry] ? 'true' : 'false');
      } else {
        row.removeAttribute('aria-expanded');
      }
    }
    var isSelected = at === selected;
    if (row.selected !== isSelected) {
      row.selected = isSelected;
      row.className = isSelected ? 'r g sel' : 'r g';
      row.setAttribute('aria-selected', isSelected ? 'true' : 'false');
      if (isSelected) {
        row.id = 'current';
      } else if (row.id === 'current') {
        row.removeAttribute('id');
      }
    }
  }
  var scaled = false;
  var scrollBarWidth = -1;
  // A print is a table of the open rows (its heads repeat on every page), up to a bound that keeps the
  // browser alive; the print says how many rows it left out.
  var PRINTED_ROWS = 20000;
  function firstRow() {
    var viewHeight = view.clientHeight;
    var scrollTop = view.scrollTop;
    if (!scaled) {
      var first = Math.floor(scrollTop / ROW_HEIGHT);
      return { first: first, top: first * ROW_HEIGHT };
    }
    var exact = scrollTop / Math.max(1, MAX_SCROLL_HEIGHT - viewHeight) * Math.max(0, rows.length - viewHeight / ROW_HEIGHT);
    var whole = Math.floor(exact);
    return { first: whole, top: scrollTop - (exact - whole) * ROW_HEIGHT };
  }
  function showPath() {
    var entry = rows[selected];
    var path = entry === undefined ? '' : fullPath(entry);
    pathText.textContent = path;
    setTitle(pathLine, path);
  }
  // How many levels the rows are indented at most, from the name column's width.
  var indentCap = 1000;
  function measureIndentCap() {
    var width = columnHeads.firstElementChild.getBoundingClientRect().width;
    if (width > 0) {
      indentCap = Math.max(1, Math.floor((width - NAME_ROOM) / INDENT));
    }
  }
  function writePrintNote() {
    var parts = [];
    if (results) {
      parts.push('Поиск: «' + queryBox.value + '», найдено: ' + text.groupedNumber(results.length));
    }
    if (rows.length > PRINTED_ROWS) {
      parts.push('напечатаны первые ' + text.groupedNumber(PRINTED_ROWS) + ' строк из ' + text.groupedNumber(rows.length) +
                 '; остальные ' + text.groupedNumber(rows.length - PRINTED_ROWS) + ' не напечатаны');
    }
    printNote.textContent = parts.join(' · ');
  }
  var measuredWidth = -1;
  function render() {
    var count = rows.length;
    if (view.clientWidth !== measuredWidth) {
      measuredWidth = view.clientWidth;
      measureIndentCap();
    }
    writePrintNote();
    var viewHeight = view.clientHeight || 600;
    scaled = count * ROW_HEIGHT > MAX_SCROLL_HEIGHT;
    spacer.style.height = (scaled ? MAX_SCROLL_HEIGHT : count * ROW_HEIGHT) + 'px';
    var visible = firstRow();
    var wanted = Math.ceil(viewHeight / ROW_HEIGHT) + 2;
    // The column heads stand over the columns whether or not the list has a scroll bar.
    var barWidth = view.offsetWidth - view.clientWidth;
    if (barWidth !== scrollBarWidth) {
      scrollBarWidth = barWidth;
      columnHeads.style.paddingRight = 8 + barWidth + 'px';
    }
    while (pool.length < wanted) {
      pool.push(makeRow());
    }
    rowsElement.style.top = visible.top + 'px';
    var selectedShown = false;
    for (var index = 0; index < pool.length; index++) {
      var at = visible.first + index;
      var row = pool[index];
      if (index >= wanted || at >= count) {
        if (!row.hidden) {
          row.hidden = true;
          row.entry = -1;
          // Nothing of an entry stays behind in a row no longer shown.
          row.parts.link.textContent = '';
          row.parts.link.removeAttribute('href');
          row.parts.link.removeAttribute('title');
          row.parts.folderLink.removeAttribute('href');
          row.parts.folderLink.removeAttribute('aria-label');
          row.parts.noteText.textContent = '';
          row.selected = false;
          row.className = 'r g';
          row.removeAttribute('id');
        }
        continue;
      }
      if (row.hidden) {
        row.hidden = false;
      }
      fillRow(row, rows[at], at);
      selectedShown = selectedShown || at === selected;
    }
    if (selectedShown) {
      view.setAttribute('aria-activedescendant', 'current');
    } else {
      view.removeAttribute('aria-activedescendant');
    }
    showPath();
    saveViewSoon();
  }
  function reveal(at) {
    var viewHeight = view.clientHeight;
    if (!scaled) {
      if (at * ROW_HEIGHT < view.scrollTop) {
        view.scrollTop = at * ROW_HEIGHT;
      } else if ((at + 1) * ROW_HEIGHT > view.scrollTop + viewHeight) {
        view.scrollTop = (at + 1) * ROW_HEIGHT - viewHeight;
      }
    } else {
      view.scrollTop = at / Math.max(1, rows.length - viewHeight / ROW_HEIGHT) * (MAX_SCROLL_HEIGHT - viewHeight);
    }
  }
  function select(at) {
    if (!rows.length) {
      render();
      return;
    }
    selected = Math.max(0, Math.min(rows.length - 1, at));
    reveal(selected);
    render();
  }

  // ---- search: one folded text of all names, "\0" around each, searched with indexOf ----
  var foldedNames = null;
  var nameStarts = null;
  // Folded as one text when that keeps every length (nearly always); name by name when a character changes
  // its length in lower case, so that positions still map back to names.
  function buildIndex() {
    var started = performance.now();
    var position = 1;
    var index;
    nameStarts = new Float64Array(entryCount + 1);
    // A catalogued folder is found by its disk's label too.
    var searched = names.slice();
    tops.forEach(function (top) {
      searched[top] = topSearched[top] ? names[top] + ' ' + topSearched[top] : names[top];
    });
    var whole = '\u0000' + searched.join('\u0000') + '\u0000';
    var lowered = text.folded(whole);
    if (lowered.length === whole.length) {
      for (index = 0; index < entryCount; index++) {
        nameStarts[index] = position;
        position += searched[index].length + 1;
      }
    } else {
      var parts = new Array(entryCount);
      for (index = 0; index < entryCount; index++) {
        parts[index] = text.folded(searched[index]);
        nameStarts[index] = position;
        position += parts[index].length + 1;
      }
      lowered = '\u0000' + parts.join('\u0000') + '\u0000';
    }
    nameStarts[entryCount] = position;
    foldedNames = lowered;
    document.body.setAttribute('data-index-ms', (performance.now() - started).toFixed(1));
  }
  // The entry whose name holds `position`, searched from `low` on (a name at or before it): in strides that
  // double, then by halves, so that places found in order cost little however close together they are.
  function entryFrom(low, position) {
    var stride = 1;
    while (low + stride < entryCount && nameStarts[low + stride] <= position) {
      low += stride;
      stride += stride;
    }
    var high = Math.min(low + stride, entryCount) - 1;
    while (low < high) {
      var middle = (low + high + 1) >> 1;
      if (nameStarts[middle] <= position) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    return low;
  }
  function foldedName(entry) {
    return foldedNames.substring(nameStarts[entry], nameStarts[entry + 1] - 1);
  }
  var foldedFolderPaths = {};
  function foldedFolderPath(owner) {
    var known = foldedFolderPaths[owner];
    if (known === undefined) {
      if (parent[owner] < 0) {
        // A catalogued folder stands in the path by its last name, as the reader knows it.
        var path = text.folded(topPath[owner]).replace(/\\/g, '/').replace(/\/+$/, '');
        known = path.slice(path.lastIndexOf('/') + 1);
      } else {
        known = foldedFolderPath(parent[owner]) + '/' + foldedName(owner);
      }
      foldedFolderPaths[owner] = known;
    }
    return known;
  }
  // The entries in whose names `seek` occurs, once each and in order, by indexOf over the text of all names.
  function entriesHolding(seek) {
    var found = [];
    var startsName = seek.charAt(0) === '\u0000';
    var entry = 0;
    var position = foldedNames.indexOf(seek);
    while (position >= 0) {
      entry = entryFrom(entry, startsName ? position + 1 : position);
      found.push(entry);
      position = foldedNames.indexOf(seek, nameStarts[entry + 1] - 1);
    }
    return found;
  }
  // The candidates (in order) in whose names `seek` occurs, its "\u0000" marks included. The place found
  // from one name on is the first from every later name up to it, so the text of all names is read at most
  // once, and by no more searches than there are candidates.
  function narrowed(candidates, seek) {
    var kept = [];
    var found = -1;
    for (var index = 0; index < candidates.length; index++) {
      var entry = candidates[index];
      var start = nameStarts[entry] - 1;
      if (found < start) {
        found = foldedNames.indexOf(seek, start);
        if (found < 0) {
          break;
        }
      }
      if (found + seek.length <= nameStarts[entry + 1]) {
        kept.push(entry);
      }
    }
    return kept;
  }
  // The entry being tried and its folded name, for the path asked of it only when a word needs it.
  var tried = 0;
  var triedName = '';
  function triedPath() {
    return tried < folderCount ? foldedFolderPath(tried) : foldedFolderPath(parent[tried]) + '/' + triedName;
  }
  // Every entry all the query's words match, in the data's order. The longest word that can be sought in
  // the text of all names gives the entries to look at; every other word that decides by its seeking alone
  // narrows them; the rest are tried entry by entry.
  function findEntries(words) {
    var seeking = null;
    var index;
    for (index = 0; index < words.length; index++) {
      var seek = words[index].seek;
      if (seek !== null && (seeking === null || seek.length > seeking.seek.length)) {
        seeking = words[index];
      }
    }
    var candidates = [];
    if (seeking === null || seeking.seek === '\u0000') {
      for (index = 0; index < entryCount; index++) {
        candidates.push(index);
      }
    } else {
      candidates = entriesHolding(seeking.seek);
    }
    var rest = [];
    for (index = 0; index < words.length; index++) {
      var word = words[index];
      if (word === seeking && word.seekDecides) {
        continue;
      }
      if (word.seekDecides && word.seek !== null) {
        candidates = narrowed(candidates, word.seek);
      } else {
        rest.push(word);
      }
    }
    if (!rest.length) {
      return candidates;
    }
    var found = [];
    for (index = 0; index < candidates.length; index++) {
      tried = candidates[index];
      triedName = foldedName(tried);
      if (text.allWordsMatch(rest, triedName, triedPath)) {
        found.push(tried);
      }
    }
    return found;
  }
  // The catalogued folders' paths as a pasted path is compared with them.
  var roots = tops.map(function (top) { return text.folded(topPath[top]).replace(/\\/g, '/'); });
  // The files found in one folder stand together, in the name order; folders keep the walk's order, which
  // is their tree's. A search finding more than this keeps the data's order, which is the program's, to
  // stay quick.
  var NAME_ORDERED_RESULTS = 50000;
  function inNameOrder(found) {
    var out = [];
    var start = 0;
    while (start < found.length) {
      var end = start + 1;
      var owner = found[start] < folderCount ? -2 : parent[found[start]];
      while (end < found.length && (found[end] < folderCount ? -2 : parent[found[end]]) === owner) {
        end++;
      }
      var run = found.slice(start, end);
      if (owner !== -2) {
        byNameKey(run);
      }
      for (var at = 0; at < run.length; at++) {
        out.push(run[at]);
      }
      start = end;
    }
    if (sortDirection < 0) {
      out.reverse();
    }
    return out;
  }
  var rowsBeforeSearch = null;
  var selectedBeforeSearch = 0;
  var searchPending = false;
  function search(query) {
    var started = performance.now();
    var words = text.compileQuery(query, roots);
    if (!words.length) {
      if (results) {
        results = null;
        setRows(rowsBeforeSearch || treeRows());
        selected = selectedBeforeSearch;
        rowsBeforeSearch = null;
      }
      statusLine.textContent = '';
      statusLine.removeAttribute('data-ms');
      nameSaveButtons();
      view.scrollTop = 0;
      reveal(selected);
      render();
      return;
    }
    if (!filesReady) {
      statusLine.textContent = 'Загрузка имён…';
      searchPending = true;
      return;
    }
    if (!results) {
      rowsBeforeSearch = rows;
      selectedBeforeSearch = selected;
    }
    if (foldedNames === null) {
      buildIndex();
    }
    var found = findEntries(words);
    if (sortKey !== 'name') {
      var folders = [];
      var files = [];
      for (var index = 0; index < found.length; index++) {
        (found[index] < folderCount ? folders : files).push(found[index]);
      }
      found = orderedTogether(folders, files);
    } else if (found.length <= NAME_ORDERED_RESULTS) {
      found = inNameOrder(found);
    }
    results = found;
    selected = 0;
    setRows(found);
    view.scrollTop = 0;
    render();
    var milliseconds = performance.now() - started;
    statusLine.textContent = 'Найдено: ' + text.groupedNumber(found.length) + ' (' +
      milliseconds.toFixed(1).replace('.', ',') + '\u00A0мс)';
    statusLine.setAttribute('data-ms', milliseconds.toFixed(2));
    statusLine.setAttribute('data-found', String(found.length));
    nameSaveButtons();
  }
  // While a search shows its results, the exports save what it found.
  function nameSaveButtons() {
    byId('save-paths').textContent = results ? 'Сохранить результаты' : 'Сохранить список путей';
    byId('save-csv').textContent = results ? 'Сохранить результаты CSV' : 'Сохранить CSV';
  }

  // ---- sorting: a new order starts at the top, the largest or newest first ----
  function sortBy(key) {
    if (key === sortKey) {
      sortDirection = -sortDirection;
    } else {
      sortKey = key;
      sortDirection = key === 'name' ? 1 : -1;
    }
    showOrder();
    childrenCache = {};
    if (results) {
      search(queryBox.value);
      return;
    }
    setRows(treeRows());
    view.scrollTop = 0;
    select(0);
  }
  // The order's buttons, over the columns and in the menu, say which is on and which way.
  function showOrder() {
    var buttons = document.querySelectorAll('button[data-k]');
    for (var index = 0; index < buttons.length; index++) {
      var button = buttons[index];
      var isOn = button.getAttribute('data-k') === sortKey;
      var ownClass = button.parentNode === columnHeads && button.getAttribute('data-k') === 'size' ? 's ' : '';
      button.className = ownClass + (isOn ? 'on' + (sortDirection > 0 ? ' up' : '') : '');
      // aria-sort belongs to column headers alone: a sort button says it is on, and which way, by its
      // pressed state and its description.
      button.setAttribute('aria-pressed', isOn ? 'true' : 'false');
      if (isOn) {
        button.title = sortDirection > 0 ? 'По возрастанию' : 'По убыванию';
      } else {
        button.removeAttribute('title');
      }
    }
  }
  function onOrderClick(event) {
    var key = event.target.getAttribute && event.target.getAttribute('data-k');
    if (key) {
      sortBy(key);
    }
  }
  columnHeads.addEventListener('click', onOrderClick);
  byId('tools').addEventListener('click', onOrderClick);

  // ---- the selected path: copied with a button or the key "c" ----
  function copyText(value) {
    var holder = document.createElement('textarea');
    holder.value = value;
    holder.setAttribute('readonly', '');
    holder.className = 'offscreen';
    document.body.appendChild(holder);
    holder.select();
    var copied = false;
    try {
      copied = document.execCommand('copy');
    } catch (error) {
      // Refused here: the clipboard interface below is tried instead.
    }
    document.body.removeChild(holder);
    if (!copied && navigator.clipboard) {
      navigator.clipboard.writeText(value);
    }
    statusLine.textContent = 'Путь скопирован';
  }
  function copySelectedPath() {
    if (rows[selected] !== undefined) {
      copyText(fullPath(rows[selected]));
    }
  }

  // ---- the catalogue, or what a search found, as text: paths, or CSV ----
  // Written in slices that leave the page free between them, each slice's text handed to a Blob at once,
  // so that two million entries take no more memory than their text and no frame waits long.
  var SLICE_MS = 25;
  // At most this many lines a slice, however the clock goes (about 30 ms of work in a slow browser).
  var SLICE_LINES = 8192;
  var realFolderPaths = null;
  // A folder's real path: its names as they are, in the system's own form, from its catalogued folder.
  function realFolderPath(owner) {
    var known = realFolderPaths[owner];
    if (known === undefined) {
      if (parent[owner] < 0) {
        known = topPath[owner];
      } else {
        var above = realFolderPath(parent[owner]);
        var joint = above.charAt(above.length - 1) === separator ? '' : separator;
        known = above + joint + text.realName(names[owner]);
      }
      realFolderPaths[owner] = known;
    }
    return known;
  }
  function realPath(entry) {
    if (entry < folderCount) {
      return realFolderPath(entry);
    }
    var above = realFolderPath(parent[entry]);
    var joint = above.charAt(above.length - 1) === separator ? '' : separator;
    return above + joint + text.realName(names[entry]);
  }
  // A CSV line: path; kind; the entry's own size (a folder's own size is not counted in the catalogue, so
  // that the column sums to the whole without counting anything twice); a folder's total; the date in UTC.
  // Every path begins with a separator or a drive, so that no cell starts with "=", "+", "-" or "@".
  function csvLine(entry) {
    var field = text.CSV_SEPARATOR;
    var isFolder = entry < folderCount;
    var isLink = linkText[entry] !== undefined;
    var kind = isLink ? 'link' : isFolder ? 'folder' : 'file';
    var own = '';
    var total = '';
    if (!isFolder || isLink) {
      own = size[entry] >= 0 ? String(size[entry]) : '';
    } else if (listed[entry] & 1) {
      total = String(size[entry]);
    }
    return text.csvField(realPath(entry)) + field + kind + field + own + field + total + field +
      // A name the list gave that is not on the disk has no date.
      (missing[entry] ? '' : text.isoDate(mtime[entry])) + '\r\n';
  }
  function pathListLine(entry) {
    return realPath(entry) + '\n';
  }
  function download(fileName, content, type) {
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob(content, { type: type }));
    link.download = fileName;
    document.body.appendChild(link);
    link.click();
    document.body.removeChild(link);
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
  }
  var exporting = false;
  // Writes every entry (in walk order: a folder, then its files), or the search's results, with `lineOf`.
  function exportEntries(fileName, type, head, lineOf) {
    if (exporting || !filesReady) {
      return;
    }
    exporting = true;
    realFolderPaths = new Array(folderCount);
    var list = results;
    var count = list ? list.length : entryCount;
    var pieces = head ? [head] : [];
    var done = 0;
    var owner = 0;
    var file = -1;  // the folder itself comes first, then its files
    var started = performance.now();
    function next() {
      if (list) {
        return list[done];
      }
      for (;;) {
        if (file < 0) {
          file = fileStart[owner];
          return owner;
        }
        if (file < fileStart[owner + 1]) {
          return file++;
        }
        owner++;
        file = -1;
      }
    }
    function slice() {
      var until = performance.now() + SLICE_MS;
      var lines = [];
      while (done < count && lines.length < SLICE_LINES) {
        lines.push(lineOf(next()));
        done++;
        if ((done & 255) === 0 && performance.now() > until) {
          break;
        }
      }
      pieces.push(new Blob([lines.join('')]));
      if (done < count) {
        statusLine.textContent = 'Сохранение: ' + Math.floor(done * 100 / count) + '\u00A0%';
        setTimeout(slice, 0);
        return;
      }
      realFolderPaths = null;
      exporting = false;
      statusLine.textContent = 'Сохранено: ' + text.countText(count, ['строка', 'строки', 'строк']);
      statusLine.setAttribute('data-export-ms', (performance.now() - started).toFixed(0));
      download(fileName, pieces, type);
    }
    statusLine.textContent = 'Сохранение: 0\u00A0%';
    setTimeout(slice, 0);
  }
  function exportPaths() {
    exportEntries(results ? 'results.txt' : 'catalogue.txt', 'text/plain;charset=utf-8', '', pathListLine);
  }
  function exportCsv() {
    // The byte order mark makes spreadsheets read the file as UTF-8.
    var field = text.CSV_SEPARATOR;
    var head = '\uFEFFpath' + field + 'kind' + field + 'size' + field + 'total' + field + 'date\r\n';
    exportEntries(results ? 'results.csv' : 'catalogue.csv', 'text/csv;charset=utf-8', head, csvLine);
  }
  byId('expand-all').addEventListener('click', function () { expandAll(true); });
  byId('collapse-all').addEventListener('click', function () { expandAll(false); });
  byId('copy-path').addEventListener('click', copySelectedPath);
  byId('save-paths').addEventListener('click', exportPaths);
  byId('save-csv').addEventListener('click', exportCsv);

  // ---- mouse and keyboard: one cursor, the selected row ----
  function rowOf(node) {
    while (node && node !== rowsElement) {
      if (node.parts) {
        return node;
      }
      node = node.parentNode;
    }
    return null;
  }
  rowsElement.addEventListener('click', function (event) {
    var row = rowOf(event.target);
    if (!row) {
      return;
    }
    selected = row.at;
    view.focus({ preventScroll: true });
    var isFolder = row.entry < folderCount;
    if (event.target === row.parts.twisty || (isFolder && event.target === row.parts.link)) {
      toggle(row.at);
    } else {
      render();
    }
  });
  rowsElement.addEventListener('dblclick', function (event) {
    var row = rowOf(event.target);
    if (row && event.target !== row.parts.twisty && event.target !== row.parts.link && event.target.tagName !== 'A') {
      toggle(row.at);
    }
  });
  view.addEventListener('scroll', render);
  var printTable = null;
  function cellOf(tableRow, className) {
    var cell = document.createElement('td');
    cell.className = className;
    tableRow.appendChild(cell);
    return cell;
  }
  function makePrintTable() {
    var table = document.createElement('table');
    table.id = 'print';
    var headRow = table.createTHead().insertRow(-1);
    ['Имя', 'Размер', 'Внутри', 'Изменён'].forEach(function (title) {
      var head = document.createElement('th');
      head.textContent = title;
      headRow.appendChild(head);
    });
    var body = document.createElement('tbody');
    var count = Math.min(rows.length, PRINTED_ROWS);
    for (var at = 0; at < count; at++) {
      var entry = rows[at];
      var tableRow = document.createElement('tr');
      var nameCell = cellOf(tableRow, 'nm');
      var level = results ? 1 : rowDepth(entry) - baseDepth + 1;
      var indent = Math.min(level - 1, 12);
      nameCell.style.paddingLeft = indent * 12 + 'px';
      var note = results && parent[entry] >= 0 ? '  ' + folderPathShown(parent[entry]) : '';
      nameCell.textContent = (level - 1 > indent ? level + ' ' : '') + text.shownName(names[entry]) +
        (entry < folderCount ? '/' : '') + note;
      fillCells({ size: cellOf(tableRow, 's'), inside: cellOf(tableRow, 'c'), date: cellOf(tableRow, 'd') }, entry);
      body.appendChild(tableRow);
    }
    table.appendChild(body);
    return table;
  }
  window.addEventListener('beforeprint', function () {
    writePrintNote();
    if (printTable === null) {
      printTable = makePrintTable();
      byId('content').appendChild(printTable);
    }
  });
  window.addEventListener('afterprint', function () {
    if (printTable !== null) {
      printTable.parentNode.removeChild(printTable);
      printTable = null;
    }
  });
  window.addEventListener('resize', render);
  if (window.ResizeObserver) {
    new ResizeObserver(function () { render(); }).observe(view);
  }
  // Enter: a file is followed, a folder opens or closes here.
  function openSelected() {
    if (rows[selected] < folderCount && !results) {
      toggle(selected);
      return;
    }
    for (var index = 0; index < pool.length; index++) {
      if (!pool[index].hidden && pool[index].at === selected) {
        var parts = pool[index].parts;
        (parts.link.hasAttribute('href') ? parts.link : parts.folderLink).click();
        return;
      }
    }
  }
  function goToParent() {
    var owner = parent[rows[selected]];
    for (var index = selected - 1; index >= 0; index--) {
      if (rows[index] === owner) {
        select(index);
        return;
      }
    }
  }
  // The keys that stand for letters and signs go by the key's place, so that they work in any layout (in
  // the Russian one "C" gives "с" and "/" gives ".").
  function onTreeKey(event) {
    var pageRows = Math.max(1, Math.floor(view.clientHeight / ROW_HEIGHT) - 1);
    var entry = rows[selected];
    var key = event.code === 'Slash' ? '/' : event.code === 'KeyC' && !event.shiftKey ? 'c' : event.key;
    switch (key) {
      case '/': queryBox.focus(); queryBox.select(); break;
      case 'ArrowDown': select(selected + 1); break;
      case 'ArrowUp': select(selected - 1); break;
      case 'PageDown': select(selected + pageRows); break;
      case 'PageUp': select(selected - pageRows); break;
      case 'Home': select(0); break;
      case 'End': select(rows.length - 1); break;
      case 'ArrowRight':
        if (entry < folderCount && !results) {
          if (!expanded[entry]) {
            toggle(selected, true);
          } else {
            select(selected + 1);
          }
        }
        break;
      case 'ArrowLeft':
        if (results || entry === undefined) {
          break;
        }
        if (entry < folderCount && expanded[entry] && canOpen(entry)) {
          toggle(selected, false);
        } else {
          goToParent();
        }
        break;
      case 'Enter': openSelected(); break;
      case 'c': copySelectedPath(); break;
      case '*': expandAll(true); break;
      case 'Escape':
        if (results) {
          queryBox.value = '';
          search('');
        }
        break;
      default: return;
    }
    event.preventDefault();
  }
  document.addEventListener('keydown', function (event) {
    if (event.target === queryBox) {
      if (event.key === 'ArrowDown' || event.key === 'Enter') {
        event.preventDefault();
        view.focus();
        select(0);
      } else if (event.key === 'Escape') {
        queryBox.value = '';
        search('');
        view.focus();
      }
      return;
    }
    if (event.ctrlKey || event.altKey || event.metaKey) {
      return;
    }
    if (event.target === view || event.target === document.body) {
      onTreeKey(event);
    }
  });
  queryBox.addEventListener('input', function () { search(queryBox.value); });

  // ---- the view in the address: "#q=text" searches, "o=size-" orders, "f=1.2.5" opens those folders (or
  // "f=all"), "s=N" selects entry N, "open=N" opens N levels. The page keeps its own view there as it
  // changes, so that Back from a followed link, a reload or the address handed on show the same view ----
  var allOpen = false;
  var MAX_SAVED_FOLDERS = 2000;
  var saveTimer = 0;
  var viewSaved = false;
  function viewFragment() {
    var parts = [];
    if (queryBox.value !== '') {
      parts.push('q=' + encodeURIComponent(queryBox.value));
    }
    if (sortKey !== 'name' || sortDirection < 0) {
      parts.push('o=' + sortKey + (sortDirection < 0 ? '-' : '+'));
    }
    if (allOpen) {
      parts.push('f=all');
    } else {
      var open = [];
      for (var index = 0; index < folderCount && open.length < MAX_SAVED_FOLDERS; index++) {
        if (expanded[index] && !(singleTop && index === tops[0])) {
          open.push(index.toString(36));
        }
      }
      if (open.length) {
        parts.push('f=' + open.join('.'));
      }
    }
    if (rows[selected] !== undefined && (selected > 0 || results)) {
      parts.push('s=' + rows[selected].toString(36));
    }
    return parts.join('&');
  }
  function saveView() {
    saveTimer = 0;
    if (!viewSaved || !window.history || !history.replaceState) {
      return;
    }
    var fragment = viewFragment();
    if (location.hash.slice(1) !== fragment) {
      try {
        history.replaceState(null, '', fragment === '' ? location.pathname + location.search : '#' + fragment);
      } catch (error) {
        // A page the browser keeps from changing its address keeps its view only while it is open.
      }
    }
  }
  // Often during typing and the keys: the address follows a moment later, in one change.
  function saveViewSoon() {
    if (!saveTimer) {
      saveTimer = setTimeout(saveView, 300);
    }
  }

  // ---- start: the catalogued folder open, then the view the address gives ----
  if (singleTop) {
    expanded[tops[0]] = 1;
  }
  var fragment = location.hash.slice(1).split('&');
  var wantedQuery = null;
  var wantedEntry = -1;
  var levels = 0;
  for (var part = 0; part < fragment.length; part++) {
    var pair = fragment[part].split('=');
    var value = pair.slice(1).join('=');
    try {
      if (pair[0] === 'q') {
        wantedQuery = decodeURIComponent(value);
      } else if (pair[0] === 'open') {
        levels = parseInt(value, 10) || 0;
      } else if (pair[0] === 'o' && /^(name|size|date)[+-]$/.test(value)) {
        sortKey = value.slice(0, -1);
        sortDirection = value.slice(-1) === '-' ? -1 : 1;
        showOrder();
      } else if (pair[0] === 'f' && value === 'all') {
        allOpen = true;
        for (folder = 0; folder < folderCount; folder++) {
          expanded[folder] = canOpen(folder) ? 1 : 0;
        }
      } else if (pair[0] === 'f') {
        value.split('.').forEach(function (number) {
          var at = parseInt(number, 36);
          if (at >= 0 && at < folderCount && listed[at]) {
            expanded[at] = 1;
          }
        });
      } else if (pair[0] === 's') {
        var entryWanted = parseInt(value, 36);
        wantedEntry = entryWanted >= 0 && entryWanted < entryCount ? entryWanted : -1;
      }
    } catch (error) {
      // A malformed fragment searches nothing.
    }
  }
  if (levels > 0) {
    for (folder = 0; folder < folderCount; folder++) {
      if (depth[folder] < levels + baseDepth && listed[folder]) {
        expanded[folder] = 1;
      }
    }
  }
  // The selected entry of the address, once its rows are there.
  function selectWanted() {
    if (wantedEntry >= 0) {
      var at = rows.indexOf(wantedEntry);
      wantedEntry = -1;
      if (at >= 0) {
        selected = at;
        reveal(at);
        render();
      }
    }
    viewSaved = true;
  }
  setRows(treeRows());
  if (!rows.length) {
    var none = document.createElement('p');
    none.className = 'empty';
    none.textContent = listEmpty ? 'Каталог составлен по пустому списку.' : 'Папка пуста.';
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
  // The parsed block is this function's alone, so that it goes before the index is built beside it.
  function takeOtherFiles() {
    var list = JSON.parse(byId('orvista-files').textContent);
    for (var owner = 1; owner < folderCount; owner++) {
      takeFiles(owner, list[owner]);
    }
  }
  function loadFiles() {
    takeOtherFiles();
    filesReady = true;
    childrenCache = {};
    if (!results) {
      var keep = rows[selected];
      setRows(treeRows());
      var at = rows.indexOf(keep);
      selected = at < 0 ? 0 : at;
    }
    render();
    document.body.setAttribute('data-files-ms', performance.now().toFixed(1));
    buildIndex();
    if (wantedQuery !== null && queryBox.value === '') {
      queryBox.value = wantedQuery;
    }
    if (queryBox.value !== '' || searchPending) {
      void view.offsetHeight;  // layout outside the search's time
      search(queryBox.value);
    }
    selectWanted();
  }
  if (filesReady) {
    buildIndex();
    if (wantedQuery !== null) {
      queryBox.value = wantedQuery;
      void view.offsetHeight;
      search(wantedQuery);
    }
    selectWanted();
  } else if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', loadFiles);
  } else {
    loadFiles();
  }
})();
