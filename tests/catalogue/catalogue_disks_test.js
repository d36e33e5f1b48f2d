// Unit tests of what the catalogue page says of each catalogued folder (htmlmap/catalogue/catalogue-disks.js):
// node catalogue_disks_test.js PATH-TO-catalogue-text.js PATH-TO-catalogue-disks.js (dates in UTC).
'use strict';
const assert = require('assert');
const text = require(process.argv[2]);
const disks = require(process.argv[3]);

const GB = 2 ** 30;
const read = Date.UTC(2026, 11, 18, 10, 30) / 1000;
const table = [
  ['a whole labelled disk', { read, vol: { size: 931 * GB, free: 120 * GB, whole: 1, label: 'Фото', type: 'ext4', mount: '/media/foto' } },
    '«Фото» · ext4 · свободно 120\u00A0ГБ из 931\u00A0ГБ · весь диск · прочитан 18.12.2026 10:30'],
  ['a folder on a disk without a label', { read, vol: { size: 10 * GB, free: 1.5 * GB, type: 'tmpfs' } },
    'tmpfs · свободно 1,5\u00A0ГБ из 10\u00A0ГБ · прочитан 18.12.2026 10:30'],
  ['a Windows drive', { read, vol: { size: 4 * GB, free: 0, whole: 1, label: 'USB', type: 'FAT32', serial: '1234-ABCD', drive: 'removable' } },
    '«USB» · съёмный диск · FAT32 · свободно 0\u00A0Б из 4,0\u00A0ГБ · весь диск · серийный номер 1234-ABCD · прочитан 18.12.2026 10:30'],
  ['what was left out', { read, excl: { n: 1234, p: ['*.tmp', 'build/'] } },
    'прочитан 18.12.2026 10:30 · исключено: 1\u00A0234 (*.tmp, build/)'],
  ['a label holding a stray byte', { vol: { size: 0, free: 0, label: 'a\udcffb' } }, '«a\uFFFDb»'],
  ['a page saved by the windows: no facts', {}, ''],
  ['no record at all', undefined, ''],
];
const failures = [];
for (const [name, own, shown] of table) {
  try {
    assert.strictEqual(disks.facts(own, text), shown);
  } catch (error) {
    failures.push(name + ': ' + error.message);
  }
}
try {
  assert.strictEqual(disks.searchedText({ vol: { label: 'Архив 2020', size: 1, free: 1 } }), 'Архив 2020');
  assert.strictEqual(disks.searchedText({ vol: { size: 1, free: 1 } }), '');
  assert.strictEqual(disks.searchedText(undefined), '');
} catch (error) {
  failures.push('searched text: ' + error.message);
}
if (failures.length) {
  console.log('FAILED:\n  ' + failures.join('\n  '));
  process.exit(1);
}
console.log('catalogue disks: labels, free space, whole disks, read dates and exclusions as the page says them');
