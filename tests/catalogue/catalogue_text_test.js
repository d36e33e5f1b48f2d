// Unit tests of the catalogue page's texts and search rules (htmlmap/catalogue/catalogue-text.js), run by
// node without any package: node catalogue_text_test.js PATH-TO-catalogue-text.js
'use strict';
const assert = require('assert');
const text = require(process.argv[2]);

const failures = [];
function check(name, body) {
  try {
    body();
  } catch (error) {
    failures.push(name + ': ' + error.message);
  }
}

check('plural forms of a count', () => {
  const table = [[1, 'файл'], [2, 'файла'], [5, 'файлов'], [11, 'файлов'], [12, 'файлов'], [14, 'файлов'],
    [21, 'файл'], [22, 'файла'], [25, 'файлов'], [111, 'файлов'], [0, 'файлов'], [101, 'файл'], [1004, 'файла']];
  for (const [count, form] of table) {
    assert.strictEqual(text.pluralForm(count, 'файл', 'файла', 'файлов'), form, String(count));
  }
  assert.strictEqual(text.countText(1234567, ['файл', 'файла', 'файлов']), '1\u00A0234\u00A0567\u00A0файлов');
});

check('sizes in Russian units, one rounding for the summary and the rows', () => {
  const table = [[-1, '—'], [0, '0\u00A0Б'], [1023, '1023\u00A0Б'], [1024, '1,0\u00A0КБ'], [1280, '1,3\u00A0КБ'],
    [1536, '1,5\u00A0КБ'], [10752, '11\u00A0КБ'], [1048575, '1,0\u00A0МБ'], [5000000, '4,8\u00A0МБ'],
    [123 * 2 ** 30, '123\u00A0ГБ']];
  for (const [bytes, shown] of table) {
    assert.strictEqual(text.humanSize(bytes), shown, String(bytes));
  }
  assert.strictEqual(text.exactSize(1536), '1\u00A0536\u00A0байт');
  assert.strictEqual(text.exactSize(2), '2\u00A0байта');
});

check('dates, local and ISO 8601', () => {
  // The tests run with TZ=UTC.
  assert.strictEqual(text.dateText(1600000000), '13.09.2020 12:26');
  assert.strictEqual(text.isoDate(1600000000), '2020-09-13T12:26:40Z');
});

check('link targets are the names\' bytes, percent-encoded', () => {
  const table = [['a#1.txt', 'a%231.txt'], ['Фото', '%D0%A4%D0%BE%D1%82%D0%BE'], ['a b~_.-', 'a%20b~_.-'],
    ['日本', '%E6%97%A5%E6%9C%AC'], ['😀', '%F0%9F%98%80'], ['caf\uDCE9', 'caf%E9'], ['\uD800x', '%EF%BF%BDx'],
    ['100%', '100%25'], ['a/b', 'a%2Fb']];
  for (const [name, encoded] of table) {
    assert.strictEqual(text.percentEncoded(name), encoded, name);
  }
});

check('names as the reader sees them', () => {
  assert.strictEqual(text.shownName('line\nbreak'), 'line&#10;break');
  assert.strictEqual(text.shownName('x\u2028y\r'), 'x&#8232;y&#13;');
  assert.strictEqual(text.shownName('caf\uDCE9'), 'caf\uFFFD');
  assert.strictEqual(text.shownName('😀'), '😀');
});

check('CSV fields', () => {
  assert.strictEqual(text.csvField('plain'), 'plain');
  assert.strictEqual(text.csvField('a,b'), '"a,b"');
  assert.strictEqual(text.csvField('say "hi"'), '"say ""hi"""');
  assert.strictEqual(text.csvField('a\nb'), '"a\nb"');
});

check('search: case and ё folded both ways, paths, several words, masks', () => {
  const entries = {
    'Ёлка.txt': 'd1/Ёлка.txt',
    'елка.jpg': 'd1/елка.jpg',
    'sub': 'd1/sub',
    'inner.txt': 'd1/sub/inner.txt',
    'Отчёт Москва.txt': 'Отчёт Москва.txt',
    'a?b.txt': 'a?b.txt',
  };
  function found(query) {
    const words = text.compileQuery(query);
    return Object.keys(entries).filter((name) => {
      const folded = text.folded(name);
      return text.allWordsMatch(words, folded, () => text.folded(entries[name]));
    }).sort();
  }
  assert.deepStrictEqual(found('елка'), ['Ёлка.txt', 'елка.jpg']);
  assert.deepStrictEqual(found('ЁЛКА'), ['Ёлка.txt', 'елка.jpg']);
  assert.deepStrictEqual(found('d1/sub'), ['sub']);
  assert.deepStrictEqual(found('d1\\su'), ['sub']);
  assert.deepStrictEqual(found('sub/'), ['inner.txt']);
  assert.deepStrictEqual(found('отчет москва'), ['Отчёт Москва.txt']);
  assert.deepStrictEqual(found('отчёт париж'), []);
  assert.deepStrictEqual(found('*.TXT'), ['a?b.txt', 'inner.txt', 'Ёлка.txt', 'Отчёт Москва.txt'].sort());
  assert.deepStrictEqual(found('?лка.*'), ['Ёлка.txt', 'елка.jpg']);
  assert.deepStrictEqual(found('d1/*.jpg'), ['елка.jpg']);
  // A mask matches the whole name, as in the filter box.
  assert.deepStrictEqual(found('a?b'), []);
  assert.deepStrictEqual(found('a?b.txt'), ['a?b.txt']);
  assert.deepStrictEqual(found('   '), Object.keys(entries).sort());
});

if (failures.length) {
  console.log('FAILED:\n  ' + failures.join('\n  '));
  process.exit(1);
}
console.log('catalogue texts: plurals, sizes, dates, links, names, CSV and search rules hold');
