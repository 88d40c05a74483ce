// What the page's scripts share: text made safe to write into the page's
// markup, and identifiers written and read as the survey writes them.
//   contactSheet.common.escapeHtml(text)     text for an element's content or a quoted attribute
//   contactSheet.common.hexId(value, digits)  "0x" and upper-case hexadecimal digits, zero-padded
//                                            to `digits` (8 by default): 0x08000123, a landblock 0x7F3A
//   contactSheet.common.idValue(id)           the number an identifier names: idValue("0x0800000A") = 0x0800000A
(() => {
  'use strict';
  const sheet = (globalThis.contactSheet ??= {});

  // The characters that could open a tag or an entity, or end an attribute
  // value in either quotes, become numeric references: the browser shows
  // the text exactly as it came.
  const escapeHtml = text => String(text).replace(/[&<>"']/g, c => `&#${c.charCodeAt(0)};`);

  const hexId = (value, digits = 8) => `0x${value.toString(16).toUpperCase().padStart(digits, '0')}`;
  const idValue = id => parseInt(id, 16);

  sheet.common = { escapeHtml, hexId, idValue };
})();
