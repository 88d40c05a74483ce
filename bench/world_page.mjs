// Times the contact sheet's world maps, detail view and decision plots in
// headless Chromium on a survey written with --cell-dat, beside the same
// page with the plots closed (as a reader who closed them finds it), in the
// same run:
//   - first contentful paint, and when world.js has loaded, from the start
//     of navigation;
//   - opening a detail view (a click on a card's picture), from the event to
//     the frame after it (requestAnimationFrame, then a task), beside
//     selecting a card (a click on its caption) on the closed-plots page;
//   - moving the pointer across the hue plot, each move to the frame after
//     it, beside the same moves over the cards on the closed-plots page;
//   - keystrokes in the filter box to the frame with the cards, beside the
//     closed-plots page, and to both plots drawn again (with the plots open
//     they follow a frame later).
//
// usage: node bench/world_page.mjs SURVEY/index.html [runs]
import { pathToFileURL } from 'node:url';
import { launchChromium } from '../tests/browser/chromium.mjs';
import { measureInTurn, median, percentile, printTable, ratio } from './page_figures.mjs';

const [sheetPath, runsText = '5'] = process.argv.slice(2);
if (!sheetPath) {
  console.error('usage: node bench/world_page.mjs SURVEY/index.html [runs]');
  process.exit(2);
}
const runs = Number(runsText);
const kCards = 8;
const kMoves = 120;

// Runs in the page before its own scripts.
function probe(plotsOpen) {
  localStorage.setItem('tarnvale.plots.open', String(plotsOpen));
  const bench = (window.worldBench = { latencies: [] });
  const afterNextFrame = record => requestAnimationFrame(() => setTimeout(record, 0));
  const measure = (kind, event) => {
    const start = event.timeStamp;
    afterNextFrame(() => bench.latencies.push({ kind, ms: performance.now() - start }));
  };
  addEventListener('click', event => measure(bench.clickKind, event), true);
  addEventListener('mousemove', event => { if (bench.moveKind) measure(bench.moveKind, event); }, true);
  // A key in the filter box: to the frame with the cards it keeps, and to
  // the plots drawn again (they follow a frame later).
  let filterKey = null;
  addEventListener('keydown', event => {
    if (event.target.id !== 'filter') return;
    measure('filter key', event);
    filterKey = event.timeStamp;
  }, true);
  new PerformanceObserver(list => {
    for (const mark of list.getEntries()) {
      if (mark.name === 'plots-drawn' && filterKey !== null) {
        bench.latencies.push({ kind: 'filter key to plots', ms: mark.startTime - filterKey });
        filterKey = null;
      }
    }
  }).observe({ type: 'mark' });
}

async function measurePage(browser, plotsOpen) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1000 } });
  const page = await context.newPage();
  await page.addInitScript(probe, plotsOpen);
  await page.goto(pathToFileURL(sheetPath).href, { waitUntil: 'load' });
  if (plotsOpen) await page.waitForFunction(() => performance.getEntriesByName('world-data-loaded').length > 0);
  else await page.waitForTimeout(500);
  const opened = await page.evaluate(() => ({
    paint: performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? null,
    world: performance.getEntriesByName('world-data-loaded')[0]?.startTime ?? null,
  }));

  // Clicks on cards in the first rows: on the picture (opens the details)
  // with the plots open, on the caption (selects) without.
  await page.evaluate(kind => { window.worldBench.clickKind = kind; }, plotsOpen ? 'open details' : 'select card');
  for (let i = 0; i < kCards; ++i) {
    const card = page.locator('.card').nth(i % 4);
    await card.locator(plotsOpen ? '.thumb' : 'figcaption').click();
    await page.waitForTimeout(80);
  }
  await page.keyboard.press('Escape');
  await page.waitForTimeout(100);

  // The pointer across the hue plot's diagonal, or across the cards.
  const target = plotsOpen ? page.locator('canvas[data-plot="0"]') : page.locator('#sections');
  await target.scrollIntoViewIfNeeded();
  const box = await target.boundingBox();
  const height = Math.min(box.height, 340);
  await page.mouse.move(box.x + 2, box.y + 2);
  await page.evaluate(kind => { window.worldBench.moveKind = kind; }, plotsOpen ? 'hover plot' : 'hover cards');
  for (let i = 0; i <= kMoves; ++i) {
    await page.mouse.move(box.x + (box.width * i) / kMoves, box.y + height - (height * i) / kMoves);
    await page.waitForTimeout(16);
  }
  await page.evaluate(() => { window.worldBench.moveKind = null; });

  await page.click('#filter');
  await page.keyboard.type('generic', { delay: 60 });
  for (const key of ['Control+A', 'Backspace']) await page.keyboard.press(key, { delay: 60 });
  await page.waitForTimeout(200);
  const latencies = await page.evaluate(() => window.worldBench.latencies);
  await context.close();
  return { ...opened, latencies };
}

const ms = value => (value === null ? '-' : `${value.toFixed(1)} ms`);

const browser = await launchChromium();
const [open, closed] = await measureInTurn(runs, () => measurePage(browser, true), () => measurePage(browser, false));
await browser.close();

const kinds = (results, kind) => results.flatMap(r => r.latencies.filter(l => l.kind === kind).map(l => l.ms));
const rows = [];
const add = (what, a, b) => rows.push([what, ms(a), ms(b), ratio(a, b)]);
add('first contentful paint', median(open.map(r => r.paint)), median(closed.map(r => r.paint)));
add('world.js loaded', median(open.map(r => r.world)), null);
add('open details / select card: median', median(kinds(open, 'open details')), median(kinds(closed, 'select card')));
add('open details / select card: 90th pct', percentile(kinds(open, 'open details'), 0.9),
    percentile(kinds(closed, 'select card'), 0.9));
add('hover plot / cards: median', median(kinds(open, 'hover plot')), median(kinds(closed, 'hover cards')));
add('hover plot / cards: 90th pct', percentile(kinds(open, 'hover plot'), 0.9), percentile(kinds(closed, 'hover cards'), 0.9));
add('filter key: median', median(kinds(open, 'filter key')), median(kinds(closed, 'filter key')));
add('filter key: 90th pct', percentile(kinds(open, 'filter key'), 0.9), percentile(kinds(closed, 'filter key'), 0.9));
add('filter key to plots drawn: median', median(kinds(open, 'filter key to plots')), null);
add('filter key to plots drawn: 90th pct', percentile(kinds(open, 'filter key to plots'), 0.9), null);
console.log(`medians over ${runs} runs of each page (${kCards} clicks, ${kMoves + 1} pointer moves, 9 filter keys a run)`);
printTable(['', 'plots open', 'plots closed', 'ratio'], rows);
