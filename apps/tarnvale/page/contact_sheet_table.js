// The override table as the contact sheet writes it back: category names
// checked by the rules of the table's reader, records quoted as the table's
// writer quotes them, and the merged table (the given table's lines with the
// review's edits). Nothing here touches the page, so that it can be tested on
// its own.
(() => {
  'use strict';
  const sheet = (globalThis.contactSheet ??= {});

  const kMaxNameLength = 64;

  // Why a name cannot be a category, or null when it can: 1 to 64 ASCII
  // letters, digits, blanks, '-' and '_', starting with a letter and not
  // ending with a blank. A name that differs from a known one only in letter
  // case is refused with the known spelling, so that one class never ends up
  // under two names.
  function categoryProblem(name, known) {
    if (name.length === 0) return 'the category is empty';
    const length = [...name].length;
    if (length > kMaxNameLength) {
      return `the category is ${length} characters long; at most ${kMaxNameLength} are allowed`;
    }
    if (!/^[A-Za-z]/.test(name)) return `the category "${name}" does not start with a letter`;
    const bad = name.match(/[^A-Za-z0-9 _-]/u);
    if (bad) {
      const shown = /^[\x21-\x7e]$/.test(bad[0]) ? `'${bad[0]}'` : 'another character';
      return `the category "${name}" holds ${shown}; a category holds only letters, digits, blanks, '-' and '_'`;
    }
    if (name.endsWith(' ')) return `the category "${name}" ends with a blank`;
    const lower = name.toLowerCase();
    const spelled = known.find(k => k !== name && k.toLowerCase() === lower);
    if (spelled) return `the category "${name}" is spelled "${spelled}"`;
    return null;
  }

  // A field is quoted when it holds a comma, a quote or a line break, or
  // starts with '#' (so that a record never reads back as a comment).
  function quoteField(text) {
    return /[",\r\n]/.test(text) || text.startsWith('#') ? `"${text.replaceAll('"', '""')}"` : text;
  }

  // One record in the table's column order, without its line ending.
  function formatRecord(columns, entry) {
    return columns.map(column => (column === 'did' ? entry.did
                                  : quoteField(column === 'category' ? entry.category : entry.note ?? ''))).join(',');
  }

  // The table with the edits merged in: the given lines in their order
  // (comments and blank lines too) with their own line endings, an edited
  // override rewritten in place keeping its note, a cleared one dropped, then
  // the new overrides in identifier order on lines of their own, ending as
  // the table's header does. noteFor(did, category) gives a new line's note.
  //   table: {columns, ending, lines: [{text, ending, did?, category?, note?}]}
  //   edits: {did: {category} | {clear: true}}
  function mergedTable(table, edits, noteFor) {
    const lines = [];
    const listed = new Set();
    for (const line of table.lines) {
      const edit = line.did && edits[line.did];
      if (line.did) listed.add(line.did);
      if (!edit) lines.push({ text: line.text, ending: line.ending });
      else if (edit.category) lines.push({ text: formatRecord(table.columns, { ...line, category: edit.category }), ending: line.ending });
    }
    const added = Object.keys(edits).filter(did => !listed.has(did) && edits[did].category).sort();
    if (added.length > 0 && lines.length > 0 && lines.at(-1).ending === '') lines.at(-1).ending = table.ending;
    for (const did of added) {
      const category = edits[did].category;
      lines.push({ text: formatRecord(table.columns, { did, category, note: noteFor(did, category) }), ending: table.ending });
    }
    return lines.map(line => line.text + line.ending).join('');
  }

  sheet.table = { categoryProblem, formatRecord, mergedTable };
})();
