// The contact sheet's detail view with its world maps and the two decision
// plots, in Debian's Chromium driven by Playwright, on a survey of the
// generated demo pair with --cell-dat. What the page shows is checked against
// what the survey and tarnvale uses wrote: surfaces.jsonl, by_landblock.csv
// and the cell archive's directory.
//
// Needs TARNVALE and TARNVALE_GEN, the programs' paths (ctest sets them).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium } from './chromium.mjs';

const tarnvale = process.env.TARNVALE;
const generator = process.env.TARNVALE_GEN;
const dir = mkdtempSync(join(tmpdir(), 'tarnvale-world-maps-'));
const run = (program, args) => execFileSync(program, args, { stdio: ['ignore', 'pipe', 'pipe'] }).toString();

let browser, page;
const pageErrors = [];
let rows = [];         // surfaces.jsonl
const uses = new Map();  // surface -> Map(landblock -> refs), from by_landblock.csv
const totals = new Map();  // landblock -> refs of every surface
const held = new Set();  // landblocks the cell archive has any record for

before(async () => {
  run(generator, ['--out', dir]);
  const portal = join(dir, 'client_portal.dat'), cell = join(dir, 'client_cell_1.dat');
  run(tarnvale, ['survey', '--portal-dat', portal, '--cell-dat', cell, '--out', join(dir, 'survey')]);
  run(tarnvale, ['survey', '--portal-dat', portal, '--out', join(dir, 'plain')]);
  run(tarnvale, ['uses', '--portal-dat', portal, '--cell-dat', cell, '--out', join(dir, 'uses')]);
  rows = readFileSync(join(dir, 'survey', 'surfaces.jsonl'), 'utf8').trim().split('\n').map(line => JSON.parse(line));
  for (const line of readFileSync(join(dir, 'uses', 'by_landblock.csv'), 'utf8').trim().split('\n').slice(1)) {
    const [landblock, surface, refs] = line.split(',');
    if (!uses.has(surface)) uses.set(surface, new Map());
    uses.get(surface).set(Number(landblock), Number(refs));
    totals.set(Number(landblock), (totals.get(Number(landblock)) ?? 0) + Number(refs));
  }
  for (const line of run(tarnvale, ['ls', '--dat', cell, '--json']).trim().split('\n')) {
    const entry = JSON.parse(line);
    if (entry.id) held.add(Number(entry.id) >>> 16);
  }

  browser = await launchChromium();
  page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  page.on('pageerror', error => pageErrors.push(String(error)));
  // The plots start closed, so that the cards keep the first screen.
  assert.equal(await openSheet(join(dir, 'survey', 'index.html')), false);
});

after(async () => {
  await browser?.close();
  rmSync(dir, { recursive: true, force: true });
});

// The sheet with its plots opened, as a reader opens them; whether they
// were open already.
async function openSheet(path) {
  await page.goto(pathToFileURL(path).href, { waitUntil: 'load' });
  const wasOpen = await page.locator('#decision-space').evaluate(block => block.open);
  if (!wasOpen) await page.click('#decision-space summary');
  await nextFrame();
  return wasOpen;
}

// After the next frame the page has drawn what the last event asked for; the
// plots follow the sheet a frame later.
const nextFrame = () => page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => setTimeout(resolve, 0))));
const plotsRedrawn = async () => { await nextFrame(); await nextFrame(); };

const decoded = () => rows.filter(row => row.error === null);
const dotsOf = plot => page.evaluate(index => contactSheet.plots.dots(index), plot);

// Dots with no other dot within 12 pixels: the pointer can only mean them.
function isolated(dots) {
  return dots.filter(dot => dots.every(other => other === dot || Math.hypot(other.x - dot.x, other.y - dot.y) > 12));
}

test('each plot has one dot per decoded row, coloured by its category and ringed for a suggestion', async () => {
  const expected = new Map(decoded().map(row => [row.did, row]));
  assert.ok(expected.size > 20);
  for (const plot of [0, 1]) {
    const dots = await dotsOf(plot);
    assert.equal(dots.length, expected.size, `plot ${plot}`);
    assert.deepEqual(new Set(dots.map(dot => dot.did)), new Set(expected.keys()));
    for (const dot of dots) {
      assert.equal(dot.category, expected.get(dot.did).category, dot.did);
      assert.equal(dot.ringed, expected.get(dot.did).suggested !== null, dot.did);
    }
  }
});

test('hovering a dot names its surface and category; off the dots nothing is named', async () => {
  const category = new Map(rows.map(row => [row.did, row.category]));
  let hovered = 0;
  for (const plot of [0, 1]) {
    for (const dot of isolated(await dotsOf(plot)).slice(0, 6)) {
      await page.mouse.move(dot.x, dot.y);
      await nextFrame();
      const tip = await page.locator('.plot-tip');
      assert.ok(await tip.isVisible(), dot.did);
      assert.ok((await tip.textContent()).startsWith(`${dot.did} · ${category.get(dot.did)}`), await tip.textContent());
      ++hovered;
    }
  }
  assert.ok(hovered >= 6, `only ${hovered} isolated dots`);
  // The top right of the hue plot: hue 360 and saturation 1 (no demo surface is there).
  const box = await page.locator('canvas[data-plot="0"]').boundingBox();
  await page.mouse.move(box.x + box.width - 20, box.y + 14);
  await nextFrame();
  assert.equal(await page.evaluate(() => contactSheet.plots.hovered()), null);
  assert.equal(await page.locator('.plot-tip').isVisible(), false);
});

test('clicking a dot selects its card and opens its details', async () => {
  const alone = isolated(await dotsOf(1));
  for (const did of [alone[0].did, alone.at(-1).did]) {
    // Where the dot is now: the plots narrow once the details are open.
    const dot = (await dotsOf(1)).find(d => d.did === did);
    await page.mouse.click(dot.x, dot.y);
    await nextFrame();
    assert.equal(await page.evaluate(() => contactSheet.current()?.did), dot.did);
    assert.equal(await page.locator('#detail').getAttribute('data-did'), dot.did);
    assert.ok(await page.locator('#detail').isVisible());
  }
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('#detail').isVisible(), false);
});

// The landblocks a map canvas lights (opaque and not the empty colour) and
// those it holds (opaque), read back from its pixels: pixel (x, y) is
// landblock x << 8 | (255 - y).
async function readMap(which) {
  return page.evaluate(map => {
    const canvas = document.querySelector(`#detail canvas[data-map="${map}"]`);
    const pixels = canvas.getContext('2d').getImageData(0, 0, 256, 256).data;
    const empty = [1, 3, 5].map(at => parseInt(globalThis.tarnvaleWorld.empty.slice(at, at + 2), 16));
    const lit = [], held = [], colours = {};
    for (let y = 0; y < 256; ++y) {
      for (let x = 0; x < 256; ++x) {
        const at = (y * 256 + x) * 4;
        if (pixels[at + 3] !== 255) continue;
        const landblock = (x << 8) | (255 - y);
        held.push(landblock);
        const rgb = [pixels[at], pixels[at + 1], pixels[at + 2]];
        if (rgb.some((c, i) => c !== empty[i])) {
          lit.push(landblock);
          colours[landblock] = '#' + rgb.map(c => c.toString(16).padStart(2, '0')).join('');
        }
      }
    }
    return { lit, held, colours, top: globalThis.tarnvaleWorld.colours.at(-1) };
  }, which);
}

test("the detail view's maps light exactly the surface's landblocks and the world's", async () => {
  const bySurface = [...uses].sort((a, b) => b[1].size - a[1].size);
  // The surface used in the most landblocks and one used in the fewest.
  for (const [surface, landblocks] of [bySurface[0], bySurface.at(-1)]) {
    // As a user opens it: select the card, then Enter.
    await page.evaluate(did => contactSheet.focusCard(did), surface);
    await page.keyboard.press('Enter');
    await page.waitForFunction(did => document.querySelector('#detail')?.dataset.did === did &&
                                      document.querySelector('#detail').dataset.world === 'loaded', surface);
    const map = await readMap('surface');
    assert.deepEqual(new Set(map.lit), new Set(landblocks.keys()), surface);
    assert.deepEqual(new Set(map.held), held, surface);
    // Its busiest landblock (the lowest on a tie) has the colour map's top colour.
    const most = Math.max(...landblocks.values());
    const busiest = Math.min(...[...landblocks].filter(([, refs]) => refs === most).map(([landblock]) => landblock));
    assert.equal(map.colours[busiest], map.top);

    // The five that use it most, most references first.
    const top = [...landblocks].sort((a, b) => b[1] - a[1] || a[0] - b[0]).slice(0, 5)
        .map(([landblock, refs]) => `0x${landblock.toString(16).toUpperCase().padStart(4, '0')} ${refs} ${refs === 1 ? 'ref' : 'refs'}`);
    assert.deepEqual(await page.locator('#detail .top-landblocks li').allTextContents(), top);

    const world = await readMap('world');
    assert.deepEqual(new Set(world.lit), new Set(totals.keys()));
    assert.deepEqual(new Set(world.held), held);
  }
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => contactSheet.detail.shown()), null);
});

test('the filter dims exactly the dots of the cards it hides', async () => {
  await page.fill('#filter', 'snow');
  await plotsRedrawn();
  const matches = row => row.did.toLowerCase().includes('snow') || row.category.toLowerCase().includes('snow');
  const dots = await dotsOf(1);
  const kept = decoded().filter(matches).map(row => row.did);
  assert.ok(kept.length > 0 && kept.length < decoded().length);
  assert.deepEqual(new Set(dots.filter(dot => !dot.dimmed).map(dot => dot.did)), new Set(kept));

  // On the canvas: a dimmed dot is faint, a kept one solid (the variance plot has no shaded zones).
  const alphaAt = dot => page.evaluate(({ x, y }) => {
    const canvas = document.querySelector('canvas[data-plot="1"]');
    const box = canvas.getBoundingClientRect();
    const scale = canvas.width / box.width;
    return canvas.getContext('2d').getImageData(Math.round((x - box.left) * scale), Math.round((y - box.top) * scale), 1, 1).data[3];
  }, dot);
  const alone = isolated(dots);
  const dimmed = alone.find(dot => dot.dimmed), shown = alone.find(dot => !dot.dimmed);
  assert.ok(dimmed && shown);
  assert.ok(await alphaAt(dimmed) < 80, `dimmed ${dimmed.did}`);
  assert.ok(await alphaAt(shown) > 200, `shown ${shown.did}`);

  await page.fill('#filter', '');
  await plotsRedrawn();
  assert.ok((await dotsOf(1)).every(dot => !dot.dimmed));
});

test('without use counts the details say so, the plots stay open once opened, and nothing fails', async () => {
  assert.equal(await openSheet(join(dir, 'plain', 'index.html')), true);
  const did = decoded()[0].did;
  await page.evaluate(d => contactSheet.focusCard(d), did);
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('#detail').getAttribute('data-world'), 'absent');
  assert.equal(await page.locator('#detail canvas').count(), 0);
  assert.match(await page.locator('#detail').textContent(), /--cell-dat/);
  assert.equal((await dotsOf(0)).length, decoded().length);
  assert.deepEqual(pageErrors, []);
});
