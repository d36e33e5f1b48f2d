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

check('CSV fields: RFC 4180 with ";" between them, the names\' own text', () => {
  const table = [['plain', 'plain'], ['a,b', '"a,b"'], ['a;b', '"a;b"'], ['say "hi"', '"say ""hi"""'],
    ['a\nb', '"a\nb"'], ['cr\rlf', '"cr\rlf"'], ['x\u2028y', 'x\u2028y'], ['/=1+1', '/=1+1']];
  for (const [value, field] of table) {
    assert.strictEqual(text.csvField(value), field, JSON.stringify(value));
  }
  assert.strictEqual(text.CSV_SEPARATOR, ';');
  assert.strictEqual(text.realName('line\nbreak'), 'line\nbreak');
  assert.strictEqual(text.realName('caf\uDCE9 😀'), 'caf\uFFFD 😀');
});

check('order: as the Russian collator with numbers by value, in a key plain comparison orders', () => {
  const names = ['Ёж', 'ёлка', 'архив', 'Ель', 'IMG 10', 'IMG 2', 'img 1.jpg', 'файл 9', 'Файл 10', 'файл 100',
    'Яблоко', 'ель 3', 'ель 20', 'а', 'Б', 'v1.10', 'v1.9', 'x-1', 'x 1', '2020', '10 дней', '9 дней', 'отчёт 007',
    'отчет 8'];
  const collator = new Intl.Collator('ru', { numeric: true });
  // Within one script: the collator puts Cyrillic before Latin, the key (as the system's listings) Latin first.
  for (const script of [/[а-яё]/i, /^[^а-яё]*$/i]) {
    const group = names.filter((name) => script.test(name));
    const byKey = group.slice().sort((a, b) => {
      const ka = text.orderKey(a);
      const kb = text.orderKey(b);
      return ka < kb ? -1 : ka > kb ? 1 : 0;
    });
    // Names the collator tells apart only by case or ё keep any order between them.
    const ties = (a, b) => text.folded(a) === text.folded(b);
    const expected = group.slice().sort(collator.compare);
    for (let index = 0; index < group.length; index++) {
      assert.ok(byKey[index] === expected[index] || ties(byKey[index], expected[index]),
        byKey.join(' | ') + '\n != ' + expected.join(' | '));
    }
  }
});

check('query words: spaces split, quotes hold a phrase together', () => {
  const table = [['a b', ['a', 'b']], ['"Новая папка"', ['Новая папка']], ['«на дне» x', ['на дне', 'x']],
    ['“a b” "c', ['a b', 'c']], ['  ', []], ['"уровень 79/на дне"', ['уровень 79/на дне']]];
  for (const [query, words] of table) {
    assert.deepStrictEqual(text.queryWords(query), words, query);
  }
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

check('search: phrases in quotes, pasted paths, decomposed names', () => {
  // Paths as the page gives them: the catalogued folder by its last name.
  const entries = {
    'на дне': 'архив/уровень 79/на дне',
    'Новая папка': 'архив/Новая папка',
    'папка Новая': 'архив/d/папка Новая',
    'новая.txt': 'архив/Новая папка/новая.txt',
    'йогурт.txt': 'архив/йогурт.txt',
    // As macOS writes them: й as и and a breve, ё as е and a diaeresis.
    'и\u0306огурт2.txt': 'архив/и\u0306огурт2.txt',
    'е\u0308лка': 'архив/е\u0308лка',
  };
  const roots = [text.folded('/media/Диск/Архив')];
  function found(query) {
    const words = text.compileQuery(query, roots);
    return Object.keys(entries).filter((name) =>
      text.allWordsMatch(words, text.folded(name), () => text.folded(entries[name]))).sort();
  }
  assert.deepStrictEqual(found('"Новая папка"'), ['Новая папка']);
  assert.deepStrictEqual(found('Новая папка'), ['Новая папка', 'папка Новая'].sort());
  assert.deepStrictEqual(found('"уровень 79/на дне"'), ['на дне']);
  assert.deepStrictEqual(found('/media/Диск/Архив/Новая папка'), ['Новая папка']);
  assert.deepStrictEqual(found('/media/Диск/Архив/Новая папка/'), ['Новая папка']);
  assert.deepStrictEqual(found('\\media\\диск\\архив\\новая папка\\новая.txt'), ['новая.txt']);
  assert.deepStrictEqual(found('"/media/Диск/Архив/уровень 79/на дне"'), ['на дне']);
  assert.deepStrictEqual(found('йогурт'), ['йогурт.txt', 'и\u0306огурт2.txt'].sort());
  assert.deepStrictEqual(found('елка'), ['е\u0308лка']);
  assert.deepStrictEqual(found('ёлка'), ['е\u0308лка']);
});

if (failures.length) {
  console.log('FAILED:\n  ' + failures.join('\n  '));
  process.exit(1);
}
console.log('catalogue texts: plurals, sizes, dates, links, names, CSV and search rules hold');
