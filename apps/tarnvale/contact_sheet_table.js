// The override table as the contact sheet writes it back: category names
// checked by the rules the table's reader applies, records quoted as RFC 4180
// asks, and the merged table (the given table's lines with the review's edits).
// Nothing here touches the page, so that it can be tested on its own.
(() => {
  'use strict';
  const sheet = (globalThis.contactSheet ??= {});

  const kMaxNameLength = 64;

  // Why a name cannot be a category, or null when it can. A name that differs
  // from a known one only in letter case is refused with the known spelling,
  // so that one class does not end up under two names.
  function categoryProblem(name, known) {
    if (name.length === 0) return 'a category needs a name';
    if (name.length > kMaxNameLength) return `a category has at most ${kMaxNameLength} characters`;
    if (!/^[A-Za-z]/.test(name)) return 'a category starts with a letter';
    if (!/^[A-Za-z0-9 _-]*$/.test(name)) return 'a category has only letters, digits, blanks, - and _';
    const lower = name.toLowerCase();
    const spelled = known.find(k => k !== name && k.toLowerCase() === lower);
    if (spelled) return `"${name}" is spelled "${spelled}"`;
    return null;
  }

  // A field is quoted when it holds a comma, a quote or a line break.
  function quoteField(text) {
    return /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
  }

  // One record in the table's column order.
  function formatRecord(columns, entry) {
    return columns.map(column => quoteField(column === 'did' ? entry.did
                                           : column === 'category' ? entry.category
                                           : entry.note ?? '')).join(',');
  }

  const kNewTableColumns = ['did', 'category', 'note'];

  // The table with the edits merged in: the given lines in their order
  // (comments and blank lines too), an edited override rewritten in place with
  // its note, a cleared one dropped, then the new overrides in identifier
  // order. noteFor(did, category) gives a new line's note. Every line ends in
  // a line feed.
  //   table: {columns: [...], lines: [{text, did?, category?, note?}]}
  //   edits: {did: {category} | {clear: true}}
  function mergedTable(table, edits, noteFor) {
    const lines = [];
    const listed = new Set();
    for (const line of table.lines) {
      const edit = line.did && edits[line.did];
      if (line.did) listed.add(line.did);
      if (!edit) lines.push(line.text);
      else if (edit.category) lines.push(formatRecord(table.columns, { ...line, category: edit.category }));
    }
    const added = Object.keys(edits).filter(did => !listed.has(did) && edits[did].category).sort();
    let columns = table.columns;
    if (columns.length === 0 && added.length > 0) {
      columns = kNewTableColumns;
      lines.push(columns.join(','));
    }
    for (const did of added) {
      const category = edits[did].category;
      lines.push(formatRecord(columns, { did, category, note: noteFor(did, category) }));
    }
    return lines.map(line => line + '\n').join('');
  }

  sheet.table = { categoryProblem, formatRecord, mergedTable };
})();
