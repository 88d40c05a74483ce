// The contact sheet's table and edit store, run in Node on their own: the
// category rules, the records and the merged table, and how edits are kept.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

// The page's scripts share one global object, as they do in the page.
function loadScripts(...names) {
  const context = vm.createContext({});
  for (const name of names) {
    const url = new URL(`../../apps/tarnvale/page/${name}`, import.meta.url);
    vm.runInContext(readFileSync(url, 'utf8'), context, { filename: url.pathname });
  }
  return context.contactSheet;
}

const { table, EditStore } = loadScripts('contact_sheet_table.js', 'contact_sheet_edits.js');
// Objects made in the scripts' context, compared as plain data.
const plain = value => JSON.parse(JSON.stringify(value));
const kPrinted = ['Stone', 'Wood', 'Metal', 'Sand', 'Lava', 'Water', 'Foliage', 'Cloth', 'Dirt', 'Snow', 'Brick', 'Tile',
                  'Generic'];

test('category names follow the table reader\'s rules', () => {
  const cases = [
    ['Stone', null],
    ['Hot Lava-2_b', null],
    ['x'.repeat(64), null],
    ['Wet Moss', null],
    ['', 'the category is empty'],
    ['x'.repeat(65), 'the category is 65 characters long; at most 64 are allowed'],
    ['9lives', 'the category "9lives" does not start with a letter'],
    [' Stone', 'the category " Stone" does not start with a letter'],
    ['Lava!', 'the category "Lava!" holds \'!\'; a category holds only letters, digits, blanks, \'-\' and \'_\''],
    ['Sté', 'the category "Sté" holds another character; a category holds only letters, digits, blanks, \'-\' and \'_\''],
    ['Stone ', 'the category "Stone " ends with a blank'],
    ['stone', 'the category "stone" is spelled "Stone"'],
    ['CLOTH', 'the category "CLOTH" is spelled "Cloth"'],
    ['wet moss', 'the category "wet moss" is spelled "Wet Moss"'],
  ];
  for (const [name, problem] of cases) {
    assert.equal(table.categoryProblem(name, [...kPrinted, 'Wet Moss']), problem, name);
  }
});

test('records are quoted where a field would otherwise split or read as a comment', () => {
  const columns = ['did', 'category', 'note'];
  const cases = [
    ['plain', 'plain'],
    ['a, b', '"a, b"'],
    ['say "grey"', '"say ""grey"""'],
    ['two\nlines', '"two\nlines"'],
    ['#not a comment', '"#not a comment"'],
    ['', ''],
  ];
  for (const [note, field] of cases) {
    assert.equal(table.formatRecord(columns, { did: '0x08000001', category: 'Stone', note }), `0x08000001,Stone,${field}`);
  }
  assert.equal(table.formatRecord(['category', 'did'], { did: '0x08000002', category: 'Cloth', note: 'dropped' }),
               'Cloth,0x08000002');
});

// A table as the page receives it, from its text: every line with its ending
// and, for an override, its fields (these fixtures have no quoted fields).
function tableOf(text, columns) {
  const lines = [];
  for (const [, body, ending] of text.matchAll(/([^\r\n]*)(\r?\n|$)/g)) {
    if (body === '' && ending === '') break;
    const line = { text: body, ending };
    const fields = body.split(',');
    if (/^0x/.test(body) || (columns[0] !== 'did' && /,0x/.test(body))) {
      columns.forEach((column, i) => { line[column] = fields[i] ?? ''; });
    }
    lines.push(line);
  }
  return { columns, ending: text.includes('\r\n') ? '\r\n' : '\n', lines };
}

test('the merged table keeps the given lines, edits in place, drops the cleared and appends the new in order', () => {
  const noteFor = (did, category) => `${category} for ${did}`;
  const given = '# kept by hand\r\n\r\ndid,category,note\r\n0x08000009,Cloth,red banner\r\n0x08000003,Stone,cliff\r\n' +
                '# end\r\n0x08000005,Tile,floor\r\n';
  const cases = [
    {
      what: 'no table given: a new one',
      table: tableOf('did,category,note\n', ['did', 'category', 'note']),
      edits: { '0x0800000B': { category: 'Dirt' }, '0x08000002': { category: 'Cloth' } },
      expected: 'did,category,note\n0x08000002,Cloth,Cloth for 0x08000002\n0x0800000B,Dirt,Dirt for 0x0800000B\n',
    },
    {
      what: 'no edits: the table unchanged',
      table: tableOf(given, ['did', 'category', 'note']),
      edits: {},
      expected: given,
    },
    {
      what: 'edited in place with its note, cleared dropped, new after, CR LF kept',
      table: tableOf(given, ['did', 'category', 'note']),
      edits: { '0x08000003': { category: 'Metal' }, '0x08000005': { clear: true }, '0x08000004': { category: 'Sand' },
               '0x08000001': { category: 'Wet Moss' } },
      expected: '# kept by hand\r\n\r\ndid,category,note\r\n0x08000009,Cloth,red banner\r\n0x08000003,Metal,cliff\r\n' +
                '# end\r\n0x08000001,Wet Moss,Wet Moss for 0x08000001\r\n0x08000004,Sand,Sand for 0x08000004\r\n',
    },
    {
      what: 'the table\'s column order, no note column',
      table: tableOf('category,did\nCloth,0x08000009\n', ['category', 'did']),
      edits: { '0x08000009': { category: 'Brick' }, '0x08000001': { category: 'Stone' } },
      expected: 'category,did\nBrick,0x08000009\nStone,0x08000001\n',
    },
    {
      what: 'a last line without its ending gets one before the new lines',
      table: tableOf('did,category\n0x08000009,Cloth', ['did', 'category']),
      edits: { '0x08000001': { category: 'Stone' } },
      expected: 'did,category\n0x08000009,Cloth\n0x08000001,Stone\n',
    },
    {
      what: 'a last line without its ending stays so when nothing is added',
      table: tableOf('did,category\n0x08000009,Cloth', ['did', 'category']),
      edits: { '0x08000009': { category: 'Tile' } },
      expected: 'did,category\n0x08000009,Tile',
    },
    {
      what: 'clearing what the table does not hold changes nothing',
      table: tableOf('did,category,note\n', ['did', 'category', 'note']),
      edits: { '0x08000001': { clear: true } },
      expected: 'did,category,note\n',
    },
  ];
  for (const { what, table: given, edits, expected } of cases) {
    assert.equal(table.mergedTable(given, edits, noteFor), expected, what);
  }
});

// A Web Storage in memory; refuses writes when told to.
class MemoryStorage {
  constructor() { this.items = new Map(); this.full = false; }
  getItem(key) { return this.items.has(key) ? this.items.get(key) : null; }
  setItem(key, value) {
    if (this.full) throw new Error('QuotaExceededError');
    this.items.set(key, String(value));
  }
  removeItem(key) { this.items.delete(key); }
}

test('edits: the table\'s category is no edit, any other pick is, clearing drops the line or forgets a pick', () => {
  const overrides = { '0x08000009': 'Cloth' };
  const store = new EditStore(null, 'k', overrides, () => true);
  store.set('0x08000009', 'Cloth');
  assert.equal(store.count, 0);
  store.set('0x08000009', 'Brick');
  assert.deepEqual(plain(store.get('0x08000009')), { category: 'Brick' });
  store.clear('0x08000009');
  assert.deepEqual(plain(store.get('0x08000009')), { clear: true });
  // The heuristic's own category (Generic here) is a decision too: it confirms the card.
  store.set('0x08000009', 'Generic');
  assert.deepEqual(plain(store.get('0x08000009')), { category: 'Generic' });
  store.set('0x08000001', 'Stone');
  store.clear('0x08000001');
  assert.equal(store.get('0x08000001'), undefined);
  store.set('0x08000001', 'Stone', 'learned 0.93 from 0x08000045');
  assert.deepEqual(plain(store.get('0x08000001')), { category: 'Stone', note: 'learned 0.93 from 0x08000045' });
  store.revert('0x08000009');
  assert.deepEqual(plain(store.all()), { '0x08000001': { category: 'Stone', note: 'learned 0.93 from 0x08000045' } });
  store.restore('0x08000001', undefined);
  store.restore('0x08000009', { clear: true });
  assert.deepEqual(plain(store.all()), { '0x08000009': { clear: true } });
  store.discard();
  assert.equal(store.count, 0);
});

test('edits: kept per survey key, read back checked, and a refused write is told', () => {
  const storage = new MemoryStorage();
  const first = new EditStore(storage, 'survey-a', {}, () => true);
  first.set('0x08000001', 'Stone');
  first.set('0x08000002', 'Wood');
  assert.ok(first.kept);

  const again = new EditStore(storage, 'survey-a', {}, did => did !== '0x08000002');
  assert.deepEqual(plain(again.all()), { '0x08000001': { category: 'Stone' } });
  assert.equal(new EditStore(storage, 'survey-b', {}, () => true).count, 0);

  storage.setItem('tarnvale.review.broken', '{not json');
  assert.equal(new EditStore(storage, 'broken', {}, () => true).count, 0);

  // Many changes at once are written once, when they are all made.
  let writes = 0;
  const counted = { getItem: key => storage.getItem(key), removeItem: key => storage.removeItem(key),
                    setItem: (key, value) => { ++writes; storage.setItem(key, value); } };
  const batch = new EditStore(counted, 'survey-c', {}, () => true);
  batch.hold(() => { for (let i = 0; i < 50; ++i) batch.set(`0x080001${i.toString(16).padStart(2, '0')}`, 'Wood', 'learned 0.90 from 0x08000001'); });
  assert.equal(writes, 1);
  assert.equal(new EditStore(storage, 'survey-c', {}, () => true).count, 50);
  assert.equal(new EditStore(storage, 'survey-c', {}, () => true).get('0x08000100').note, 'learned 0.90 from 0x08000001');

  storage.full = true;
  again.set('0x08000003', 'Sand');
  assert.equal(again.kept, false);
  assert.equal(again.count, 2);
  storage.full = false;
  again.discard();
  assert.equal(storage.getItem('tarnvale.review.survey-a'), null);
});
