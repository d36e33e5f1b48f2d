// What the catalogue page says of each catalogued folder beside its tree: the disk it was read from (label,
// file system, free space, whether it was the whole disk), when it was read, and what was left out by
// choice. Pure texts from a folder's facts, used by the page and by the node unit tests
// (tests/catalogue/catalogue_disks_test.js).
var CatalogueDisks = (function () {
  'use strict';

  var DRIVE_TYPES = { removable: 'съёмный диск', fixed: 'локальный диск', network: 'сетевой диск',
                      cdrom: 'компакт-диск', ram: 'RAM-диск' };

  // The facts of a folder as a line of parts: "«Фото» · ext4 · свободно 120 ГБ из 931 ГБ · весь диск ·
  // прочитан 05.03.2021 14:07 · исключено: 3 (*.tmp, build/)". `text` is CatalogueText.
  function facts(own, text) {
    var parts = [];
    var volume = own && own.vol;
    if (volume) {
      if (volume.label) {
        parts.push('«' + text.shownName(volume.label) + '»');
      }
      if (volume.drive && DRIVE_TYPES[volume.drive]) {
        parts.push(DRIVE_TYPES[volume.drive]);
      }
      if (volume.type) {
        parts.push(volume.type);
      }
      if (volume.size > 0) {
        parts.push('свободно ' + text.humanSize(volume.free) + ' из ' + text.humanSize(volume.size));
      }
      if (volume.whole) {
        parts.push('весь диск');
      }
      if (volume.serial) {
        parts.push('серийный номер ' + volume.serial);
      }
    }
    if (own && own.read !== undefined) {
      parts.push('прочитан ' + text.dateText(own.read));
    }
    var excluded = own && own.excl;
    if (excluded) {
      parts.push('исключено: ' + text.groupedNumber(excluded.n) + ' (' +
                 excluded.p.map(function (pattern) { return text.shownName(pattern); }).join(', ') + ')');
    }
    return parts.join(' · ');
  }

  // What a search over names also finds a catalogued folder by: its disk's label.
  function searchedText(own) {
    return own && own.vol && own.vol.label ? own.vol.label : '';
  }

  return { facts: facts, searchedText: searchedText };
})();

if (typeof module === 'object' && module.exports) {
  module.exports = CatalogueDisks;
}
