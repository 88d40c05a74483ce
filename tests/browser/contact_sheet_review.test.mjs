// A review on the demo survey's contact sheet in a real browser, from the
// survey to the checked table and back: cards reviewed with the mouse and
// with the keyboard alone, edits kept over a reload, the merged table
// downloaded, checked by `tarnvale overrides check`, given to a new survey
// whose finals are the ones picked; then, on that survey's sheet, an
// override cleared and one changed in place, the state filters, and the
// discarding of edits.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium } from './chromium.mjs';

const tarnvale = process.env.TARNVALE;
const generator = process.env.TARNVALE_GEN;

function run(program, args) {
  const result = spawnSync(program, args, { encoding: 'utf8' });
  if (result.error) throw result.error;
  return result;
}

function survey(dir, out, overrides) {
  const args = ['survey', '--portal-dat', join(dir, 'demo', 'client_portal.dat'), '--out', join(dir, out)];
  if (overrides) args.push('--overrides', overrides);
  const result = run(tarnvale, args);
  assert.equal(result.status, 0, result.stderr);
  const rows = readFileSync(join(dir, out, 'surfaces.jsonl'), 'utf8').trim().split('\n').map(line => JSON.parse(line));
  return { rows, page: pathToFileURL(join(dir, out, 'index.html')).href };
}

let dir;
let browser;
before(async () => {
  assert.ok(tarnvale && generator, 'TARNVALE and TARNVALE_GEN name the programs (ctest sets them)');
  dir = mkdtempSync(join(tmpdir(), 'sheet-review-'));
  assert.equal(run(generator, ['--out', join(dir, 'demo')]).status, 0);
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

async function openSheet(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  page.on('dialog', dialog => dialog.accept());
  await page.goto(url);
  await page.waitForFunction(() => globalThis.contactSheet?.edits !== undefined);
  page.errors = errors;
  return page;
}

const pending = page => page.evaluate(() => Number(document.body.dataset.pendingEdits));
const edits = page => page.evaluate(() => JSON.parse(JSON.stringify(contactSheet.edits.all())));
const current = page => page.evaluate(() => contactSheet.current()?.did ?? null);
const shown = page => page.evaluate(() => contactSheet.shownCards().map(card => card.did));
// The cards drawn at the top of the sheet, once the next frame is drawn.
async function drawnAtTop(page, selector) {
  await page.evaluate(() => new Promise(resolve => { scrollTo(0, 0); requestAnimationFrame(resolve); }));
  return page.locator(selector).count();
}

// The mouse: narrow the sheet to the card by its identifier, click it.
async function clickCard(page, did) {
  await page.fill('#filter', did);
  await page.click(`figure.card[data-did="${did}"]`);
}

async function download(page, file) {
  const [saved] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  await saved.saveAs(file);
  return readFileSync(file, 'utf8');
}

test('a review from survey to checked table, and its edits on the next survey', async () => {
  const first = survey(dir, 'first');
  const byDid = new Map(first.rows.map(row => [row.did, row]));
  const suggested = first.rows.filter(row => row.suggested);
  assert.ok(suggested.length >= 3, 'the demo has suggestions to accept');
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 900 } });
  let page = await openSheet(context, first.page);
  assert.equal(await pending(page), 0);
  const expected = {};  // did -> category picked

  // The mouse: accept a suggestion, pick one of the ten, type a class of the
  // renderer's own after a refused spelling.
  await clickCard(page, suggested[0].did);
  await page.click('#review-accept');
  expected[suggested[0].did] = suggested[0].suggested;
  const stone = first.rows.find(row => row.category === 'Stone');
  await clickCard(page, stone.did);
  await page.click('#review-categories button[data-category="Metal"]');
  expected[stone.did] = 'Metal';
  const wood = first.rows.find(row => row.category === 'Wood');
  await clickCard(page, wood.did);
  for (const [typed, message] of [['metal', 'the category "metal" is spelled "Metal"'],
                                  ['9 lives', 'the category "9 lives" does not start with a letter']]) {
    await page.fill('#review-name', typed);
    await page.click('#review-set');
    assert.equal(await page.textContent('#review-message'), message);
  }
  await page.fill('#review-name', 'Wet Bark');
  await page.click('#review-set');
  expected[wood.did] = 'Wet Bark';
  assert.deepEqual(await edits(page), Object.fromEntries(Object.entries(expected).map(([d, c]) => [d, { category: c }])));

  // The keyboard alone: filter, leave the box for the first card shown,
  // accept; move with the arrows and j/k; pick each of the ten.
  await page.keyboard.press('/');
  await page.keyboard.press('Control+A');
  await page.keyboard.type(suggested[1].did);
  await page.keyboard.press('Escape');
  assert.equal(await current(page), suggested[1].did);
  await page.keyboard.press('a');
  expected[suggested[1].did] = suggested[1].suggested;

  await page.keyboard.press('/');
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Escape');
  const order = await shown(page);
  assert.equal(order.length, first.rows.length);
  const perRow = await page.evaluate(() => {
    const tops = contactSheet.shownCards().slice(0, 20).map(card => card.element?.getBoundingClientRect().top);
    return tops.findIndex(top => top !== tops[0]);
  });
  await page.keyboard.press('/');
  await page.keyboard.press('Escape');  // the selected card is shown: back to it
  assert.equal(await current(page), suggested[1].did);
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.keyboard.press('/');
  await page.keyboard.type('Stone');
  await page.keyboard.press('Escape');
  const stones = await shown(page);
  assert.equal(await current(page), stones[0]);
  await page.keyboard.press('ArrowDown');
  assert.equal(await current(page), stones[perRow], 'down: the same column of the next row');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('j');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('k');
  assert.equal(await current(page), stones[1]);
  const categories = await page.evaluate(() => contactSheet.data.categories);
  assert.deepEqual(categories, ['Stone', 'Wood', 'Metal', 'Sand', 'Lava', 'Water', 'Foliage', 'Dirt', 'Snow', 'Generic']);
  const keyed = stones[1];
  for (const [index, category] of categories.entries()) {
    await page.keyboard.press(index === 9 ? '0' : String(index + 1));
    // Every pick is a decision, the heuristic's own category too (it confirms the card).
    assert.deepEqual((await edits(page))[keyed], { category }, category);
    assert.equal(await page.getAttribute(`#review-categories button[data-category="${category}"]`, 'aria-pressed'), 'true');
  }
  expected[keyed] = 'Generic';
  // A pick cleared again leaves nothing behind.
  await page.keyboard.press('j');
  await page.keyboard.press('7');
  await page.keyboard.press('c');
  assert.equal((await edits(page))[stones[2]], undefined);

  const count = Object.keys(expected).length;
  assert.equal(await pending(page), count);
  assert.equal(await page.textContent('#pending'), `${count} pending edits`);

  // A reload keeps the edits, and the filter in the address; the state
  // filter finds the edits.
  await page.reload();
  await page.waitForFunction(() => globalThis.contactSheet?.edits !== undefined);
  assert.equal(await pending(page), count);
  assert.equal(await page.inputValue('#filter'), 'Stone');
  await page.fill('#filter', '');
  await page.selectOption('#state', 'edited');
  assert.deepEqual((await shown(page)).sort(), Object.keys(expected).sort());
  assert.equal(await drawnAtTop(page, 'figure.card.edited'), count);
  await page.selectOption('#state', 'suggestion');
  assert.deepEqual((await shown(page)).sort(), suggested.map(row => row.did).sort());
  await page.selectOption('#state', '');

  // The download: a new table, the lines in identifier order; an accepted
  // suggestion keeps its text as the note.
  const table = join(dir, 'reviewed.csv');
  const text = await download(page, table);
  const lines = Object.keys(expected).sort().map(did => {
    const row = byDid.get(did);
    const note = row.suggested === expected[did] ? `"${row.suggestion.replaceAll('"', '""')}"` : '';
    return `${did},${expected[did]},${note}`;
  });
  assert.equal(text, ['did,category,note', ...lines].join('\n') + '\n');
  const check = run(tarnvale, ['overrides', 'check', table, '--portal-dat', join(dir, 'demo', 'client_portal.dat')]);
  assert.equal(check.status, 0, check.stdout + check.stderr);
  assert.match(check.stdout, new RegExp(`^Checked ${count} overrides against .*: 0 errors, 0 warnings\n$`));
  assert.deepEqual(page.errors, []);
  await page.close();

  // The next survey with the table: the finals are the ones picked.
  const second = survey(dir, 'second', table);
  for (const row of second.rows) {
    assert.equal(row.override, expected[row.did] ?? null, row.did);
    if (expected[row.did]) assert.equal(row.final, expected[row.did], row.did);
  }

  // Its sheet: a new survey, so no pending edits; sections follow the final
  // category and an overridden card says so.
  page = await openSheet(context, second.page);
  assert.equal(await pending(page), 0);
  for (const [did, category] of Object.entries(expected)) {
    const card = page.locator(`figure.card[data-did="${did}"]`);
    await page.fill('#filter', did);
    assert.equal(await card.getAttribute('data-category'), category, did);
    assert.match(await card.getAttribute('class'), /\boverridden\b/);
    assert.match(await card.locator('.verdict').textContent(), new RegExp(`${byDid.get(did).category} → ${category}`));
  }
  await page.fill('#filter', '');
  await page.selectOption('#state', 'overridden');
  assert.deepEqual((await shown(page)).sort(), Object.keys(expected).sort());
  await page.selectOption('#state', '');

  // Clear one override with the mouse, change another with the keyboard:
  // the download drops the one and changes the other in place, note kept.
  const [cleared, changed] = Object.keys(expected).sort();
  await clickCard(page, cleared);
  await page.click('#review-clear');
  await page.keyboard.press('/');
  await page.keyboard.press('Control+A');
  await page.keyboard.type(changed);
  await page.keyboard.press('Escape');
  await page.keyboard.press('4');
  const merged = await download(page, join(dir, 'merged.csv'));
  const given = readFileSync(table, 'utf8').split('\n');
  const changedLine = given.findIndex(line => line.startsWith(changed));
  given[changedLine] = given[changedLine].replace(`,${expected[changed]},`, ',Sand,');
  assert.equal(merged, given.filter(line => !line.startsWith(cleared)).join('\n'));

  // Discarding: asked, then every edit is gone, also after a reload.
  assert.equal(await pending(page), 2);
  await page.click('#discard');
  assert.equal(await pending(page), 0);
  await page.reload();
  await page.waitForFunction(() => globalThis.contactSheet?.edits !== undefined);
  assert.equal(await pending(page), 0);
  assert.equal(await drawnAtTop(page, 'figure.card.edited'), 0);
  assert.deepEqual(page.errors, []);
  await context.close();
});
