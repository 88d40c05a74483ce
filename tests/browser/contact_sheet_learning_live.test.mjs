// Learning from the review on the contact sheet, in a real browser, on an
// archive with groups of identical pictures and look-alikes
// (look_alike_archive): a group's card and its decision, which the download
// writes for every member; an opened group whose member is decided apart; a decision
// that reaches its look-alikes' cards in the next frame; the learned
// suggestions accepted at once and undone at once; the detail view's
// look-alikes; and, for the same decisions, the very learned suggestions
// that `tarnvale survey --overrides` writes, with the material model's prior
// and without. The tests of the look-alikes' votes survey without a model,
// so that only the decisions speak.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium } from './chromium.mjs';
import { learnedFor, run, surveyInto } from './survey_runs.mjs';

const tarnvale = process.env.TARNVALE;
const archiveProgram = process.env.LOOK_ALIKE_ARCHIVE;

let dir;
let browser;
let portal;
function survey(out, overrides, extra = ['--no-model']) {
  return surveyInto(tarnvale, portal, join(dir, out), overrides, extra);
}

before(async () => {
  assert.ok(tarnvale && archiveProgram, 'TARNVALE and LOOK_ALIKE_ARCHIVE name the programs (ctest sets them)');
  dir = mkdtempSync(join(tmpdir(), 'sheet-learning-'));
  portal = join(dir, 'portal.dat');
  run(archiveProgram, [portal]);
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

// Tall enough that every card of the small archive is drawn.
async function openSheet(url) {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1400, height: 4000 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  await page.goto(url);
  await page.waitForFunction(() => globalThis.contactSheet?.live !== undefined);
  page.errors = errors;
  return page;
}

async function select(page, did) {
  await page.evaluate(target => contactSheet.focusCard(target), did);
}

async function download(page, file) {
  const [saved] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  await saved.saveAs(file);
  return readFileSync(file, 'utf8');
}

const tableLines = text => new Map(text.trim().split('\n').slice(1).map(line => line.split(',')).map(([did, category]) => [did, category]));
const edits = page => page.evaluate(() => JSON.parse(JSON.stringify(contactSheet.edits.all())));
const shownDids = page => page.evaluate(() => contactSheet.shownCards().map(card => card.did));
// What the page has learned for every surface, as surfaces.jsonl writes it.
const pageLearned = page => page.evaluate(() => Object.fromEntries(contactSheet.cards.map(card => {
  const learned = contactSheet.live.learnedOf(card.did);
  return [card.did, learned ? [learned.category, learned.confidence, learned.from] : [null, null, null]];
})));

function groups(rows) {
  const members = new Map();
  for (const row of rows) if (row.group) members.set(row.group, [...(members.get(row.group) ?? []), row.did]);
  return [...members.values()].filter(list => list.length > 1).sort((a, b) => b.length - a.length);
}

test('a group is one card; its decision sets every member, and its look-alikes learn it in the next frame', async () => {
  const first = survey('first');
  const [big, , other] = groups(first.rows);
  assert.ok(big.length >= 4 && other, 'the archive has groups of identical pictures');
  const page = await openSheet(first.page);

  // One card per group, with its size; the members are not shown.
  const shown = await shownDids(page);
  assert.ok(shown.includes(big[0]));
  for (const member of big.slice(1)) assert.ok(!shown.includes(member), member);
  assert.match(await page.locator(`figure.card[data-did="${big[0]}"] .group`).textContent(), new RegExp(`×${big.length} identical`));
  assert.equal(shown.length, first.rows.length - groups(first.rows).reduce((n, g) => n + g.length - 1, 0));

  // Metal on the group's card, by its key: in the frame after the key, every
  // card that lists a member among its look-alikes shows what the rule
  // learns from it (nothing when the vote is too weak).
  const listing = first.rows.filter(row => !big.includes(row.did) && row.similar?.some(s => big.includes(s.did)) &&
                                           (row.group_size === 1 || row.group === row.did));
  const constants = await page.evaluate(() => contactSheet.data.learning);
  const decided = new Map(big.map(did => [did, 'Metal']));
  const expected = listing.map(row => {
    const learned = learnedFor(row.did, [row.did], row.similar, decided, constants);
    return learned && `learned ${learned.category} ${learned.confidence.toFixed(2)} from ${learned.from}`;
  });
  assert.ok(expected.filter(Boolean).length >= 3, 'the group has look-alikes that learn from it');
  await select(page, big[0]);
  await page.keyboard.press('3');
  const seen = await page.evaluate(dids => new Promise(resolve => requestAnimationFrame(() => resolve(
      dids.map(did => document.querySelector(`figure.card[data-did="${did}"] .learned`)?.textContent ?? null)))),
      listing.map(row => row.did));
  assert.deepEqual(seen, expected);
  for (const text of seen.filter(Boolean)) assert.ok(big.includes(text.split(' ').at(-1)), 'from a member of the group');
  assert.deepEqual(Object.keys(await edits(page)).sort(), [...big].sort());

  // The download has a line per member.
  let table = tableLines(await download(page, join(dir, 'group.csv')));
  assert.deepEqual([...table.entries()].sort(), big.map(did => [did, 'Metal']).sort());

  // Opened, the group shows its members; one decided apart.
  await page.keyboard.press('g');
  for (const member of big) assert.ok((await shownDids(page)).includes(member), member);
  await select(page, big[2]);
  await page.keyboard.press('4');
  table = tableLines(await download(page, join(dir, 'apart.csv')));
  assert.deepEqual([...table.entries()].sort(), big.map(did => [did, did === big[2] ? 'Sand' : 'Metal']).sort());
  // Closed again, the group's card tells that its members differ.
  await page.keyboard.press('g');
  assert.ok(!(await shownDids(page)).includes(big[2]));
  assert.match(await page.locator(`figure.card[data-did="${big[0]}"] .group`).textContent(), /members differ/);

  // An undecided member of a decided group learns its decision, with confidence 1.
  await select(page, other[1]);
  await page.keyboard.press('6');  // Water on one member of the other group
  for (const member of other.filter(did => did !== other[1])) {
    assert.match(await page.locator(`figure.card[data-did="${member}"] .learned`).textContent(),
                 new RegExp(`^learned Water 1.00 from ${other[1]}$`));
  }
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('learned suggestions accepted at once among the shown cards, and one undo', async () => {
  const first = survey('batch');
  const page = await openSheet(first.page);
  const [big] = groups(first.rows);
  // Two decisions teach their families.
  await select(page, big[0]);
  await page.keyboard.press('1');
  const loner = first.rows.find(row => row.group_size === 1 && !big.includes(row.similar[0].did));
  await select(page, loner.did);
  await page.keyboard.press('7');
  const before = await edits(page);
  assert.equal(Object.keys(before).length, big.length + 1);

  // Narrowed to the cards with a learned suggestion in the category of the
  // first of them, at 0.5 or more: exactly those cards (a group's card for
  // its members).
  await page.selectOption('#state', 'learned');
  const narrowed = await page.evaluate(() => contactSheet.shownCards()[0].row.category);
  await page.fill('#filter', narrowed);
  await page.fill('#review-confidence', '0.5');
  const expected = await page.evaluate(() => {
    const out = {};
    for (const card of contactSheet.shownCards()) {
      const learned = contactSheet.live.learnedOf(card.did);
      if (!learned || learned.confidence < 0.5) continue;
      for (const did of contactSheet.targets(card)) if (contactSheet.live.decidedOf(did) === null) out[did] = learned.category;
    }
    return out;
  });
  const hidden = await page.evaluate(() => contactSheet.cards.filter(card => !card.shown && !card.lead &&
      contactSheet.live.learnedOf(card.did)).map(card => card.did));
  assert.ok(Object.keys(expected).length >= 1 && hidden.length >= 1, 'cards on both sides of the filter');
  await page.locator('#review-confidence').press('Escape');
  await page.keyboard.press('L');
  const after = await edits(page);
  for (const [did, category] of Object.entries(expected)) {
    assert.equal(after[did]?.category, category, did);
    assert.match(after[did].note, /^learned \d\.\d\d from 0x08[0-9A-F]{6}$/);
  }
  for (const did of hidden) assert.equal(after[did], undefined, `${did} is not shown`);
  assert.equal(Object.keys(after).length, Object.keys(before).length + Object.keys(expected).length);

  // One undo takes the whole step back, and the next the decision before it.
  await page.keyboard.press('u');
  assert.deepEqual(await edits(page), before);
  await page.keyboard.press('u');
  assert.equal(Object.keys(await edits(page)).length, big.length);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('"Most likely wrong first" puts learned suggestions against the heuristic first and decided cards last', async () => {
  const first = survey('order');
  const page = await openSheet(first.page);
  const [big] = groups(first.rows);
  await select(page, big[0]);
  const against = first.rows.find(row => row.group === big[0]).category === 'Metal' ? '5' : '3';  // Lava or Metal
  await page.keyboard.press(against);
  await page.selectOption('#order', 'wrong');
  const order = await shownDids(page);
  const learners = await page.evaluate(() => contactSheet.cards.filter(card => !card.lead &&
      contactSheet.live.learnedOf(card.did) && contactSheet.live.learnedOf(card.did).category !== card.row.category)
      .map(card => card.did));
  assert.ok(learners.length >= 3);
  assert.deepEqual(order.slice(0, learners.length).sort(), learners.sort());
  assert.equal(order.at(-1), big[0]);
  assert.equal(new Set(order).size, order.length);
  assert.equal(order.length, first.rows.length - groups(first.rows).reduce((n, g) => n + g.length - 1, 0));
  assert.equal(await page.locator('#section-order').isVisible(), true);
  assert.equal(await page.locator('section[data-category]:not(.hidden)').count(), 0, 'the sections make way');
  // Opened, a group's members follow its card, each once.
  await select(page, order[0]);
  await page.evaluate(did => contactSheet.toggleGroup(contactSheet.card(did)), big[0]);
  const opened = await shownDids(page);
  assert.deepEqual(opened.slice(-big.length), big);
  assert.equal(new Set(opened).size, opened.length);
  // The order is kept in the address.
  await page.reload();
  await page.waitForFunction(() => globalThis.contactSheet?.live !== undefined);
  assert.equal(await page.inputValue('#order'), 'wrong');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// With the built-in model: a card shows the model's category as its proposal
// while nothing is learned; the first decision lets every prior vote, and
// the cards show what it teaches in the next frame; "Most certain first"
// puts the surest proposals first and the decided card last.
test('the model proposes, a decision moves its proposals, and "Most certain first" walks the surest first', async () => {
  const first = survey('model', undefined, []);
  const page = await openSheet(first.page);
  const leads = first.rows.filter(row => !row.group || row.group === row.did);
  const proposing = leads.filter(row => row.model && row.model !== row.category).map(row => row.did).sort();
  assert.ok(proposing.length >= 1, 'the model differs from the heuristic somewhere');
  const shownProposals = () => page.evaluate(() => [...document.querySelectorAll('figure.card')]
      .filter(card => card.querySelector('.model-proposal')).map(card => card.dataset.did).sort());
  assert.deepEqual(await shownProposals(), proposing);

  const decided = leads.find(row => row.model);
  await select(page, decided.did);
  await page.keyboard.press('9');
  await page.evaluate(() => new Promise(requestAnimationFrame));
  const fromTheModel = await page.evaluate(() => contactSheet.cards.filter(card =>
      contactSheet.live.learnedOf(card.did)?.from === null).map(card => card.did));
  assert.ok(fromTheModel.length >= 1, 'the priors vote once something is decided');
  const cardText = await page.locator(`figure.card[data-did="${fromTheModel[0]}"]`).textContent();
  assert.match(cardText, /learned \S+ [01]\.\d\d\s*from the model/);

  await page.selectOption('#order', 'certain');
  assert.equal(await page.locator('#section-order h2').textContent().then(text => text.startsWith('Most certain first')), true);
  const order = await shownDids(page);
  const certainty = await page.evaluate(dids => dids.map(did => {
    const card = contactSheet.card(did);
    return contactSheet.live.learnedOf(did)?.confidence ?? card.row.model_confidence ?? 0;
  }), order);
  assert.equal(order.at(-1), decided.did);
  for (let i = 1; i < order.length - 1; ++i) assert.ok(certainty[i - 1] >= certainty[i], `${order[i - 1]} before ${order[i]}`);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('the detail view shows the look-alikes, and a click opens one', async () => {
  const first = survey('detail');
  const page = await openSheet(first.page);
  const row = first.rows.find(r => r.group_size === 1 && r.similar.length >= 3);
  await page.dblclick(`figure.card[data-did="${row.did}"]`);
  const thumbs = page.locator('#detail .similar-list button.similar');
  assert.deepEqual(await thumbs.evaluateAll(buttons => buttons.map(b => b.dataset.did)), row.similar.map(s => s.did));
  assert.equal(await thumbs.first().locator('img').getAttribute('src'), `thumbs/${row.similar[0].did}.png`);
  await thumbs.nth(1).click();
  assert.equal(await page.getAttribute('#detail', 'data-did'), row.similar[1].did);
  assert.equal(await page.evaluate(() => contactSheet.current().did), row.similar[1].did);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

for (const [name, extra] of [['without a model', ['--no-model']], ['with the built-in model', []]]) test(
    `for the same decisions, the page learns what survey --overrides learns, ${name}`, async () => {
  const first = survey(`agree ${name}`, undefined, extra);
  const page = await openSheet(first.page);
  const [big, second] = groups(first.rows);
  // A group decision, singles, a learned suggestion accepted, a pick apart in a group.
  await select(page, big[0]);
  await page.keyboard.press('2');
  const singles = first.rows.filter(row => row.group_size === 1);
  for (const [index, row] of singles.slice(0, 12).entries()) {
    if (index % 3 !== 0) continue;
    await select(page, row.did);
    await page.keyboard.press(String((index % 9) + 1));
  }
  const learner = await page.evaluate(() => contactSheet.cards.find(card => card.shown && !card.lead &&
      contactSheet.live.learnedOf(card.did) && contactSheet.live.learnedOf(card.did).confidence < 1)?.did);
  await select(page, learner);
  await page.keyboard.press('l');
  await select(page, second[1]);  // opens the group
  await page.keyboard.press('9');
  const learnedOnPage = await pageLearned(page);
  const decisions = Object.keys(await edits(page)).length;
  assert.ok(decisions >= big.length + 5);

  const table = join(dir, 'agree.csv');
  await download(page, table);
  const next = survey(`agree-next ${name}`, table, extra);
  let learnedCount = 0, fromTheModel = 0;
  for (const row of next.rows) {
    assert.deepEqual(learnedOnPage[row.did], [row.learned, row.learned_confidence, row.learned_from], row.did);
    if (row.learned) ++learnedCount;
    if (row.learned && row.learned_from === null) ++fromTheModel;
  }
  assert.ok(learnedCount >= 8, `${learnedCount} surfaces learned something`);
  // Without a model every suggestion follows a decided surface; with one,
  // the calibrated prior carries some alone.
  if (extra.length) assert.equal(fromTheModel, 0);
  else assert.ok(fromTheModel >= 1 && fromTheModel < learnedCount, `${fromTheModel} of ${learnedCount} from the model`);
  assert.equal(next.rows.filter(row => row.override).length, decisions);

  // The next survey's sheet, given that table, learns the same at once.
  const nextPage = await openSheet(next.page);
  assert.deepEqual(await pageLearned(nextPage), learnedOnPage);
  assert.deepEqual([...page.errors, ...nextPage.errors], []);
  await page.context().close();
  await nextPage.context().close();
});
