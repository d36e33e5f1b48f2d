// The catalogue page's texts and search rules, apart from the document: how a name becomes a link and a
// visible text, how sizes, counts and dates are written in Russian, and what a query finds. The page and the
// node unit tests (tests/catalogue/catalogue_text_test.js) use this one copy.
var CatalogueText = (function () {
  'use strict';

  var HEX_DIGITS = '0123456789ABCDEF';

  function percentByte(byte) {
    return '%' + HEX_DIGITS[byte >> 4] + HEX_DIGITS[byte & 15];
  }

  function isUnreservedAscii(code) {
    var isDigit = code >= 48 && code <= 57;
    var isUpper = code >= 65 && code <= 90;
    var isLower = code >= 97 && code <= 122;
    return isDigit || isUpper || isLower || code === 45 || code === 46 || code === 95 || code === 126;
  }

  // A name's real bytes as a link path segment: every byte of its UTF-8 form outside A-Z a-z 0-9 - . _ ~
  // percent-encoded. A lone U+DC80..U+DCFF stands for a byte that is not UTF-8 and becomes that byte.
  function percentEncoded(name) {
    var out = '';
    for (var index = 0; index < name.length; index++) {
      var code = name.charCodeAt(index);
      if (code < 0x80) {
        out += isUnreservedAscii(code) ? name[index] : percentByte(code);
      } else if (code < 0x800) {
        out += percentByte(0xC0 | (code >> 6));
        out += percentByte(0x80 | (code & 63));
      } else if (code >= 0xD800 && code <= 0xDBFF && index + 1 < name.length &&
                 (name.charCodeAt(index + 1) & 0xFC00) === 0xDC00) {
        index++;
        var point = 0x10000 + ((code - 0xD800) << 10) + (name.charCodeAt(index) - 0xDC00);
        out += percentByte(0xF0 | (point >> 18));
        out += percentByte(0x80 | ((point >> 12) & 63));
        out += percentByte(0x80 | ((point >> 6) & 63));
        out += percentByte(0x80 | (point & 63));
      } else if (code >= 0xDC80 && code <= 0xDCFF) {
        out += percentByte(code - 0xDC00);
      } else {
        if (code >= 0xD800 && code <= 0xDFFF) {
          code = 0xFFFD;
        }
        out += percentByte(0xE0 | (code >> 12));
        out += percentByte(0x80 | ((code >> 6) & 63));
        out += percentByte(0x80 | (code & 63));
      }
    }
    return out;
  }

  var NEEDS_CARE = /[\r\n\u2028\u2029\uD800-\uDFFF]/;

  // What the reader sees of a name: a line break as the text "&#N;", a byte that is not UTF-8 as U+FFFD.
  function shownName(name) {
    if (!NEEDS_CARE.test(name)) {
      return name;
    }
    var out = '';
    for (var index = 0; index < name.length; index++) {
      var code = name.charCodeAt(index);
      var pairFollows = index + 1 < name.length && (name.charCodeAt(index + 1) & 0xFC00) === 0xDC00;
      if (code === 13 || code === 10 || code === 0x2028 || code === 0x2029) {
        out += '&#' + code + ';';
      } else if (code >= 0xD800 && code <= 0xDBFF && pairFollows) {
        out += name[index] + name[index + 1];
        index++;
      } else if (code >= 0xD800 && code <= 0xDFFF) {
        out += '\uFFFD';
      } else {
        out += name[index];
      }
    }
    return out;
  }

  // "1 234 567": digits in groups of three, a no-break space between.
  function groupedNumber(number) {
    return String(number).replace(/\B(?=(\d{3})+(?!\d))/g, '\u00A0');
  }

  // The Russian form of a noun after a count: 1 файл, 2 файла, 5 файлов, 11 файлов, 21 файл.
  function pluralForm(count, one, few, many) {
    var lastTwo = count % 100;
    var last = count % 10;
    if (lastTwo >= 11 && lastTwo <= 14) {
      return many;
    }
    if (last === 1) {
      return one;
    }
    if (last >= 2 && last <= 4) {
      return few;
    }
    return many;
  }

  // "1 234 файла": a count and its noun, forms given as [one, few, many].
  function countText(count, forms) {
    return groupedNumber(count) + '\u00A0' + pluralForm(count, forms[0], forms[1], forms[2]);
  }

  var SIZE_UNITS = ['Б', 'КБ', 'МБ', 'ГБ', 'ТБ', 'ПБ', 'ЭБ'];

  // "1,5 МБ": base 1024, one decimal below 10 units, a comma as the decimal mark; "—" for a size not read.
  function humanSize(bytes) {
    if (bytes < 0) {
      return '—';
    }
    if (bytes < 1024) {
      return bytes + '\u00A0' + SIZE_UNITS[0];
    }
    var value = bytes;
    var unit = 0;
    while (value >= 1024 && unit < SIZE_UNITS.length - 1) {
      value /= 1024;
      unit++;
    }
    var digits = value < 10 ? value.toFixed(1) : value.toFixed(0);
    // 1023.96 KB rounds up to "1024 КБ": written as the next unit instead.
    if (digits === '1024' && unit < SIZE_UNITS.length - 1) {
      digits = '1.0';
      unit++;
    }
    return digits.replace('.', ',') + '\u00A0' + SIZE_UNITS[unit];
  }

  // "1 536 байт": the exact size, for a size's tooltip.
  function exactSize(bytes) {
    return countText(bytes, ['байт', 'байта', 'байт']);
  }

  function twoDigits(number) {
    return number < 10 ? '0' + number : String(number);
  }

  // "05.03.2021 14:07" in the reader's local time.
  function dateText(seconds) {
    var date = new Date(seconds * 1000);
    var day = twoDigits(date.getDate()) + '.' + twoDigits(date.getMonth() + 1) + '.' + date.getFullYear();
    return day + ' ' + twoDigits(date.getHours()) + ':' + twoDigits(date.getMinutes());
  }

  // "2021-03-05T11:07:00Z": ISO 8601 in UTC, for the CSV.
  function isoDate(seconds) {
    return new Date(seconds * 1000).toISOString().replace('.000Z', 'Z');
  }

  // The CSV's field separator: ";", as a spreadsheet in a Russian locale (where "," is the decimal mark) reads
  // a file it opens.
  var CSV_SEPARATOR = ';';

  // A CSV field (RFC 4180, with ";" between fields): quoted when it holds the separator, a comma, a quote or
  // a line break, a quote doubled. The text is the name's own, line breaks and all.
  function csvField(text) {
    var value = String(text);
    if (!/[";,\r\n]/.test(value)) {
      return value;
    }
    return '"' + value.replace(/"/g, '""') + '"';
  }

  // A name's real text, for the exports: a lone U+DC80..U+DCFF (a byte that is not UTF-8) becomes U+FFFD,
  // the one text a file can hold for it; everything else, line breaks too, is the name itself.
  function realName(name) {
    return /[\uD800-\uDFFF]/.test(name) ? name.replace(/[\uD800-\uDBFF][\uDC00-\uDFFF]|[\uD800-\uDFFF]/g,
      function (unit) { return unit.length === 2 ? unit : '\uFFFD'; }) : name;
  }

  // The form a name is searched in: one Unicode normal form (a name written decomposed, as macOS writes "й",
  // is found by the composed letter typed), lower case, and "ё" as "е", so that either finds the other.
  var normalizes = typeof ''.normalize === 'function';
  var COMBINING = /[\u0300-\u036F]/;
  function folded(text) {
    var composed = normalizes && COMBINING.test(text) ? text.normalize('NFC') : text;
    return composed.toLowerCase().replace(/ё/g, 'е');
  }

  // The order a reader of Russian expects, as Intl.Collator('ru', {numeric: true}) gives it within one
  // script, in a key that plain comparison orders, since the collator itself takes seconds over a folder of
  // 300,000 names: case and ё folded as in the search, a run of digits by its value (its length, then the
  // digits), a space before punctuation before digits before letters. Latin stands before Cyrillic, as in
  // the system's own listings (the collator has it the other way round). Each step runs only on the names
  // that need it: most need none.
  var PUNCTUATION_AFTER_DIGITS = /[:;<=>?@[\\\]^_`{|}~]/;
  var PUNCTUATION_AFTER_DIGITS_ALL = /[:;<=>?@[\\\]^_`{|}~]/g;
  var DIGIT = /\d/;
  function punctuationKey(mark) {
    return String.fromCharCode(0x10 + ':;<=>?@[\\]^_`{|}~'.indexOf(mark));
  }
  function numberKey(digits) {
    var value = digits.charCodeAt(0) === 48 && digits.length > 1 ? digits.replace(/^0+(?=\d)/, '') : digits;
    return String.fromCharCode(0x30 + Math.min(value.length, 48)) + value;
  }
  function orderKey(name) {
    var key = folded(name);
    if (key.indexOf(' ') >= 0) {
      key = key.replace(/ /g, '\u0001');
    }
    if (PUNCTUATION_AFTER_DIGITS.test(key)) {
      key = key.replace(PUNCTUATION_AFTER_DIGITS_ALL, punctuationKey);
    }
    return DIGIT.test(key) ? key.replace(/\d+/g, numberKey) : key;
  }

  function wildcardPattern(word, isPath) {
    var body = word.replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.');
    return new RegExp(isPath ? '(?:^|/)' + body + '$' : '^' + body + '$');
  }

  // What to look for in the text of all names, each between "\u0000" marks, to find the entries a word may
  // match: for a name word, the word itself, or a mask's fixed part with its ends marked ("*.jpg" is
  // ".jpg\u0000"), which then decides alone; for a path word, the start of the name after its last "/".
  function seekOf(word, isPath, hasWildcard) {
    if (isPath) {
      var last = word.slice(word.lastIndexOf('/') + 1);
      return /[*?]/.test(last) ? null : '\u0000' + last;
    }
    if (!hasWildcard) {
      return word;
    }
    var ends = /^(\*?)([^*?]+)(\*?)$/.exec(word);
    if (!ends) {
      return null;
    }
    return (ends[1] ? '' : '\u0000') + ends[2] + (ends[3] ? '' : '\u0000');
  }

  // The query's words: split at spaces, but a phrase in quotes ("…", «…», “…”) is one word, spaces and all.
  function queryWords(query) {
    var words = [];
    var pattern = /["\u201C\u201D\u00AB]([^"\u201C\u201D\u00BB]*)["\u201C\u201D\u00BB]?|[^\s"\u201C\u201D\u00AB]+/g;
    var match;
    while ((match = pattern.exec(query)) !== null) {
      words.push(match[1] !== undefined ? match[1] : match[0]);
    }
    return words;
  }

  // A query as its words, every one of which must match: a word is found in the name; a word with "/" (or
  // "\") in the path, across the last separator, so that "d1/sub" finds the folder sub of d1; a word with
  // "*" or "?" matches as a file mask does, the whole name (or the path's end). A whole path pasted in (it
  // begins with the path of a catalogued folder, `roots` in their folded form with "/" between the names)
  // finds that one entry.
  function compileQuery(query, roots) {
    var whole = folded(query).replace(/\\/g, '/').replace(/^\s+|\s+$/g, '');
    // A path pasted whole keeps its spaces: it is one word.
    var words = pastedPath(whole, roots || []) !== null ? [whole] : queryWords(whole);
    var compiled = [];
    for (var index = 0; index < words.length; index++) {
      var word = words[index];
      if (word === '') {
        continue;
      }
      var exact = pastedPath(word, roots || []);
      if (exact !== null) {
        compiled.push({ text: exact, isPath: true, pattern: new RegExp('^' + escaped(exact) + '$'),
                        seek: seekOf(exact, true, false), seekDecides: false });
        continue;
      }
      var isPath = word.indexOf('/') >= 0;
      var hasWildcard = /[*?]/.test(word);
      compiled.push({
        text: word,
        isPath: isPath,
        pattern: hasWildcard ? wildcardPattern(word, isPath) : null,
        seek: seekOf(word, isPath, hasWildcard),
        seekDecides: !isPath && (!hasWildcard || /^\*?[^*?]+\*?$/.test(word))
      });
    }
    return compiled;
  }

  function escaped(text) {
    return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  }

  // A pasted path as the page's own path of its entry (the catalogued folder by its last name, then the
  // names below), or null when the word does not begin with a catalogued folder's path.
  function pastedPath(word, roots) {
    var path = word.length > 1 ? word.replace(/\/+$/, '') : word;
    for (var index = 0; index < roots.length; index++) {
      var root = roots[index].replace(/\/+$/, '');
      if (path === root || path.indexOf(root + '/') === 0) {
        var name = root.slice(root.lastIndexOf('/') + 1);
        return name + path.slice(root.length);
      }
    }
    return null;
  }

  // Whether one word matches an entry, given its folded name and a function that gives its folded path
  // (its folders and its name, "/" between, asked for only when needed).
  function wordMatches(word, name, pathOf) {
    if (!word.isPath) {
      return word.pattern ? word.pattern.test(name) : name.indexOf(word.text) >= 0;
    }
    var path = pathOf();
    if (word.pattern) {
      return word.pattern.test(path);
    }
    var lastSeparator = path.length - name.length - 1;
    if (lastSeparator < 0) {
      return false;
    }
    var found = path.indexOf(word.text, Math.max(0, lastSeparator - word.text.length + 1));
    return found >= 0 && found <= lastSeparator;
  }

  function allWordsMatch(words, name, pathOf) {
    for (var index = 0; index < words.length; index++) {
      if (!wordMatches(words[index], name, pathOf)) {
        return false;
      }
    }
    return true;
  }

  return {
    percentEncoded: percentEncoded,
    shownName: shownName,
    groupedNumber: groupedNumber,
    pluralForm: pluralForm,
    countText: countText,
    humanSize: humanSize,
    exactSize: exactSize,
    dateText: dateText,
    isoDate: isoDate,
    csvField: csvField,
    CSV_SEPARATOR: CSV_SEPARATOR,
    realName: realName,
    folded: folded,
    orderKey: orderKey,
    queryWords: queryWords,
    compileQuery: compileQuery,
    wordMatches: wordMatches,
    allWordsMatch: allWordsMatch
  };
})();

if (typeof module === 'object' && module.exports) {
  module.exports = CatalogueText;
}
