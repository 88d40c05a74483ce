// The look-alikes and the learning that come after the first cards
// (look-alikes.js beside the page), in a real browser on an archive with
// groups of identical pictures and look-alikes (look_alike_archive): a
// decision taken while the file is held back is learned from once it comes;
// without the file, or with another survey's, the page learns from identical
// twins alone and says why. And the script the page's parts share: escaping
// and identifiers, in the page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium } from './chromium.mjs';
import { learnedFor, run, surveyInto } from './survey_runs.mjs';

const tarnvale = process.env.TARNVALE;
const archiveProgram = process.env.LOOK_ALIKE_ARCHIVE;

let dir;
let browser;
let portal;
// Without a model: only the decisions speak, as learnedFor is given them.
function survey(out, overrides) {
  return surveyInto(tarnvale, portal, join(dir, out), overrides, ['--no-model']);
}

before(async () => {
  assert.ok(tarnvale && archiveProgram, 'TARNVALE and LOOK_ALIKE_ARCHIVE name the programs (ctest sets them)');
  dir = mkdtempSync(join(tmpdir(), 'sheet-look-alikes-'));
  portal = join(dir, 'portal.dat');
  run(archiveProgram, [portal]);
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

// Tall enough that every card of the small archive is drawn. `hold`, when
// given, answers the request for look-alikes.js.
async function openSheet(url, hold) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 4000 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  if (hold) await page.route('**/look-alikes.js', hold);
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => globalThis.contactSheet?.cards?.some(card => card.element?.isConnected));
  page.errors = errors;
  return page;
}

function groups(rows) {
  const members = new Map();
  for (const row of rows) if (row.group) members.set(row.group, [...(members.get(row.group) ?? []), row.did]);
  return [...members.values()].filter(list => list.length > 1).sort((a, b) => b.length - a.length);
}

// What every surface learns from the decisions, by the rule run in Node:
// did -> "learned C 0.00 from 0x...", for those that learn anything.
function expectedLearned(rows, decided, constants, { twinsOnly = false } = {}) {
  const members = new Map();
  for (const row of rows) members.set(row.group ?? row.did, [...(members.get(row.group ?? row.did) ?? []), row.did]);
  const out = {};
  for (const row of rows) {
    const similar = twinsOnly ? [] : row.similar;
    const learned = learnedFor(row.did, members.get(row.group ?? row.did), similar, decided, constants);
    if (learned) out[row.did] = `learned ${learned.category} ${learned.confidence.toFixed(2)} from ${learned.from}`;
  }
  return out;
}

const shownCount = page => page.evaluate(() => contactSheet.shownCards().length);

// What the page learns, in the same form, and what the drawn cards show.
const pageLearned = page => page.evaluate(() => {
  const out = {};
  for (const card of contactSheet.cards) {
    const learned = contactSheet.learnedOf(card.did);
    if (learned) out[card.did] = `learned ${learned.category} ${learned.confidence.toFixed(2)} from ${learned.from}`;
  }
  return out;
});
const cardsShowing = page => page.evaluate(() => Object.fromEntries(
    [...document.querySelectorAll('figure.card')].filter(card => card.querySelector('.learned'))
        .map(card => [card.dataset.did, card.querySelector('.learned').textContent])));

test('a decision taken before the look-alikes are loaded is learned from once they are', async () => {
  const first = survey('held');
  const [big] = groups(first.rows);
  assert.ok(big.length >= 2, 'the archive has a group of identical pictures');
  let requested;
  const asked = new Promise(resolve => { requested = resolve; });
  let release;
  const released = new Promise(resolve => { release = resolve; });
  const page = await openSheet(first.page, async route => {
    requested();
    await released;
    await route.continue();
  });

  // The cards are drawn and the page asks for the file, which is held back:
  // no learning yet. The group's card takes a decision.
  await asked;
  assert.equal(await page.evaluate(() => contactSheet.live), undefined);
  await page.evaluate(did => contactSheet.focusCard(did), big[0]);
  await page.keyboard.press('3');  // Metal, on every member of the group
  assert.deepEqual(await page.evaluate(() => Object.keys(contactSheet.edits.all()).sort()), [...big].sort());
  assert.deepEqual(await pageLearned(page), {});
  assert.deepEqual(await cardsShowing(page), {});

  // The file comes: every surface learns from the decision, as the rule
  // says, and every card drawn shows it.
  release();
  await page.waitForFunction(() => contactSheet.live !== undefined);
  const constants = await page.evaluate(() => contactSheet.data.learning);
  const expected = expectedLearned(first.rows, new Map(big.map(did => [did, 'Metal'])), constants);
  const fromLookAlikes = Object.keys(expected).filter(did => !big.includes(did));
  assert.ok(fromLookAlikes.length >= 3, 'surfaces outside the group learn from its look-alikes');
  assert.deepEqual(await pageLearned(page), expected);
  const shown = await cardsShowing(page);
  for (const did of fromLookAlikes) {
    if (await page.evaluate(d => contactSheet.card(d).lead === undefined, did)) assert.equal(shown[did], expected[did], did);
  }
  assert.equal(await page.textContent('#status'), `${await shownCount(page)} of ${first.rows.length} surfaces shown`);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('without its own look-alikes the page learns from identical twins alone, and says why', async () => {
  const plain = survey('plain');
  const loner = plain.rows.find(row => row.group_size === 1);
  const table = join(dir, 'table.csv');
  writeFileSync(table, `did,category,note\n${loner.did},Stone,\n`);
  const missing = survey('missing');
  rmSync(join(missing.dir, 'look-alikes.js'));
  // Another survey's file: the same archive's, without the table (another key).
  const foreign = survey('foreign', table);
  copyFileSync(join(plain.dir, 'look-alikes.js'), join(foreign.dir, 'look-alikes.js'));

  const cases = [
    { name: 'missing', sheet: missing, why: 'look-alikes.js could not be loaded: learning from identical twins only' },
    { name: "another survey's", sheet: foreign, why: "look-alikes.js is not this survey's: learning from identical twins only" },
  ];
  for (const { name, sheet, why } of cases) {
    const page = await openSheet(sheet.page);
    await page.waitForFunction(() => contactSheet.live !== undefined);
    assert.equal(await page.textContent('#status'),
                 `${await shownCount(page)} of ${sheet.rows.length} surfaces shown; ${why}`, name);
    // One member of the group decided apart: its twins learn it, nothing else learns anything.
    const [big] = groups(sheet.rows);
    await page.evaluate(did => contactSheet.focusCard(did), big[1]);
    await page.keyboard.press('3');
    const constants = await page.evaluate(() => contactSheet.data.learning);
    const decided = new Map([[big[1], 'Metal']]);
    if (sheet === foreign) decided.set(loner.did, 'Stone');
    const expected = expectedLearned(sheet.rows, decided, constants, { twinsOnly: true });
    assert.deepEqual(Object.keys(expected).sort(), big.filter(did => did !== big[1]).sort(), name);
    assert.deepEqual(await pageLearned(page), expected, name);
    assert.deepEqual(page.errors, [], name);
    await page.context().close();
  }
});

test('the shared script escapes what could end a text or an attribute, and writes identifiers as the survey does', async () => {
  const page = await openSheet(survey('common').page);
  // Each character that matters alone, then all of them in one text. Written
  // into an element, a double-quoted and a single-quoted attribute, the text
  // reads back as it was, and no markup of its own comes alive.
  const texts = ['&', '<', '>', '"', "'", '&amp;', `<img src="x" onerror="globalThis.injected = 1">'"&lt;</span>`];
  const seen = await page.evaluate(async texts => {
    const { escapeHtml } = contactSheet.common;
    const out = texts.map(text => {
      const holder = document.createElement('div');
      holder.innerHTML = `<span title="${escapeHtml(text)}" data-single='${escapeHtml(text)}'>${escapeHtml(text)}</span>`;
      const span = holder.firstElementChild;
      return { elements: holder.querySelectorAll('*').length, text: span.textContent, title: span.title,
               single: span.dataset.single, raw: /[&<>"']/.test(escapeHtml(text).replace(/&#\d+;/g, '')) };
    });
    await new Promise(resolve => setTimeout(resolve, 100));  // time for an image to fail, were there one
    return { out, injected: globalThis.injected ?? null };
  }, texts);
  seen.out.forEach((s, i) => {
    assert.deepEqual(s, { elements: 1, text: texts[i], title: texts[i], single: texts[i], raw: false }, texts[i]);
  });
  assert.equal(seen.injected, null);

  const ids = await page.evaluate(() => {
    const { hexId, idValue } = contactSheet.common;
    return {
      written: [[0x08000123], [0xFFFFFFFF], [0], [0x7F3A, 4], [0xA, 4]].map(args => hexId(...args)),
      read: idValue('0x0800000A'),
      // Every identifier on the page, as the survey wrote it, reads and writes back the same.
      mismatched: contactSheet.cards.map(card => card.did).filter(did => hexId(idValue(did)) !== did),
      cards: contactSheet.cards.length,
    };
  });
  assert.deepEqual(ids.written, ['0x08000123', '0xFFFFFFFF', '0x00000000', '0x7F3A', '0x000A']);
  assert.equal(ids.read, 0x0800000A);
  assert.ok(ids.cards > 0);
  assert.deepEqual(ids.mismatched, []);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
