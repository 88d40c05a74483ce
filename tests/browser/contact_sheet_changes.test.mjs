// A client update on the contact sheet, in a real browser: a survey of the
// later archive with the earlier survey as its baseline (update_archives
// writes both versions). The section and the filter state "Changed since the
// baseline" come first with the new, changed and moved surfaces; their
// badges; the baseline's thumbnail beside the new one in the detail view,
// and none when the baseline's directory no longer has it; the changed cards
// first in "Most likely wrong first"; and a new surface that learns from the
// decided surfaces that stayed, as the survey's own learned column says.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium } from './chromium.mjs';

const tarnvale = process.env.TARNVALE;
const archivesProgram = process.env.UPDATE_ARCHIVES;

function run(program, args) {
  const result = spawnSync(program, args, { encoding: 'utf8' });
  if (result.error) throw result.error;
  assert.equal(result.status, 0, result.stdout + result.stderr);
  return result;
}

const kChanged = ['0x08000101', '0x08000105', '0x08000200', '0x08000201'];  // picture, picture, moved, new
const kRemovedThumb = '0x08000105';  // its baseline thumbnail is deleted before the page opens
let dir;
let browser;
let rows;
let pageUrl;

before(async () => {
  assert.ok(tarnvale && archivesProgram, 'TARNVALE and UPDATE_ARCHIVES name the programs (ctest sets them)');
  dir = mkdtempSync(join(tmpdir(), 'sheet-changes-'));
  run(archivesProgram, [join(dir, 'before.dat'), join(dir, 'after.dat')]);
  // Without a model, so that the new red surface learns from its decided look-alikes alone.
  run(tarnvale, ['survey', '--portal-dat', join(dir, 'before.dat'), '--out', join(dir, 'first'), '--no-model']);
  // The red surfaces that stay are decided; the new red one is not.
  const table = join(dir, 'overrides.csv');
  spawnSync('sh', ['-c', `printf 'did,category\\n0x08000104,Brick\\n0x08000107,Brick\\n' > '${table}'`]);
  run(tarnvale, ['survey', '--portal-dat', join(dir, 'after.dat'), '--out', join(dir, 'second'),
                 '--baseline', join(dir, 'first'), '--overrides', table, '--no-model']);
  rmSync(join(dir, 'first', 'thumbs', `${kRemovedThumb}.png`));
  rows = new Map(readFileSync(join(dir, 'second', 'surfaces.jsonl'), 'utf8').trim().split('\n')
                     .map(line => JSON.parse(line)).map(row => [row.did, row]));
  pageUrl = pathToFileURL(join(dir, 'second', 'index.html')).href;
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

async function openSheet(hash = '', url = pageUrl) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 4000 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  await page.goto(url + hash);
  await page.waitForFunction(() => globalThis.contactSheet?.live !== undefined);
  page.errors = errors;
  return page;
}

async function detailBaselinePictures(page, did) {
  await page.evaluate(target => contactSheet.detail.open(target), did);
  await page.waitForFunction(target => contactSheet.detail.shown() === target, did);
  return page.locator('#detail .baseline-picture').count();
}

const shownDids = page => page.evaluate(() => contactSheet.shownCards().map(card => card.did));

test('the changed section comes first with the new, changed and moved surfaces, and so does the filter state', async () => {
  assert.deepEqual([...rows.values()].filter(row => ['new', 'picture'].includes(row.change)).map(row => row.did).sort(),
                   [...kChanged].sort());
  const page = await openSheet();
  const first = page.locator('#sections > section:not(.order)').first();
  assert.match(await first.locator('h2').textContent(), /^Changed since the baseline 4$/);
  assert.deepEqual((await first.locator('figure.card').evaluateAll(cards => cards.map(c => c.dataset.did))).sort(),
                   [...kChanged].sort());
  assert.equal(await page.locator('#sections-nav a').first().textContent(), 'Changed since the baseline 4');

  const options = await page.locator('#state option').evaluateAll(list => list.map(o => [o.value, o.textContent]));
  assert.deepEqual(options[1], ['changed', 'Changed since the baseline']);
  await page.selectOption('#state', 'changed');
  assert.deepEqual((await shownDids(page)).sort(), [...kChanged].sort());
  assert.match(page.url(), /state=changed/);
  // The address keeps the state.
  const again = await openSheet('#state=changed');
  assert.deepEqual((await shownDids(again)).sort(), [...kChanged].sort());
  assert.deepEqual([...page.errors, ...again.errors], []);
});

test('cards carry a badge: new, changed, moved from the old identifier; the others none', async () => {
  const page = await openSheet();
  const badge = did => page.locator(`figure.card[data-did="${did}"] .change-badge`);
  assert.equal(await badge('0x08000201').textContent(), 'new');
  assert.equal(await badge('0x08000101').textContent(), 'changed');
  assert.equal(await badge('0x08000200').textContent(), 'moved from 0x08000102');
  assert.equal(await badge('0x08000106').count(), 0);  // flags only
  assert.equal(await badge('0x08000100').count(), 0);
  assert.deepEqual(page.errors, []);
});

test('the detail view shows the baseline thumbnail beside the new one while the baseline has it', async () => {
  const page = await openSheet();
  const baselineImage = async did => {
    await page.evaluate(target => contactSheet.detail.open(target), did);
    await page.waitForFunction(target => contactSheet.detail.shown() === target, did);
    const image = page.locator('#detail .baseline-picture img');
    if (await image.count() === 0) return null;
    await page.waitForFunction(() => {
      const img = document.querySelector('#detail .baseline-picture img');
      return !img || (img.complete && img.naturalWidth > 0);
    });
    if (await image.count() === 0) return null;
    return image.evaluate(img => ({ src: img.getAttribute('src'), width: img.naturalWidth,
                                    beside: img.closest('.detail-pictures')?.querySelector('.detail-picture img') !== null }));
  };
  assert.deepEqual(await baselineImage('0x08000101'), { src: '../first/thumbs/0x08000101.png', width: 16, beside: true });
  assert.deepEqual(await baselineImage('0x08000200'), { src: '../first/thumbs/0x08000102.png', width: 16, beside: true });
  assert.equal(await baselineImage(kRemovedThumb), null);  // gone from the baseline's directory
  assert.equal(await baselineImage('0x08000201'), null);   // new: nothing before it
  assert.equal(await baselineImage('0x08000100'), null);   // the same picture
  assert.deepEqual(page.errors, []);
});

test('"Most likely wrong first" ranks the changed cards ahead of the others', async () => {
  const page = await openSheet();
  await page.selectOption('#order', 'wrong');
  const order = await shownDids(page);
  assert.deepEqual(order.slice(0, kChanged.length).sort(), [...kChanged].sort());
  assert.ok(order.length > kChanged.length);
  assert.deepEqual(page.errors, []);
});

test('a new surface learns from the decided surfaces that stayed, as the survey does', async () => {
  const row = rows.get('0x08000201');
  assert.equal(row.learned, 'Brick');
  assert.ok(['0x08000104', '0x08000107'].includes(row.learned_from), row.learned_from);
  const page = await openSheet();
  const learned = await page.evaluate(() => contactSheet.live.learnedOf('0x08000201'));
  assert.equal(learned.category, 'Brick');
  assert.equal(learned.from, row.learned_from);
  assert.equal(learned.confidence.toFixed(2), row.learned_confidence.toFixed(2));
  assert.match(await page.locator('figure.card[data-did="0x08000201"]').textContent(), /Brick/);
  assert.deepEqual(page.errors, []);
});

test('a survey that replaces its own baseline shows no baseline thumbnail: they are its own now', async () => {
  cpSync(join(dir, 'first'), join(dir, 'self'), { recursive: true });
  run(tarnvale, ['survey', '--portal-dat', join(dir, 'after.dat'), '--out', join(dir, 'self'),
                 '--baseline', join(dir, 'self')]);
  const page = await openSheet('', pathToFileURL(join(dir, 'self', 'index.html')).href);
  assert.equal(await page.locator('figure.card[data-did="0x08000101"] .change-badge').textContent(), 'changed');
  assert.equal(await detailBaselinePictures(page, '0x08000101'), 0);
  assert.deepEqual(page.errors, []);
});
