// Drives a contact sheet in headless Chromium and times what a reviewer
// waits for, beside a floor page measured in the same run:
//   - first paint and the first frame with the cards drawn, from the start
//     of navigation;
//   - how many thumbnails the page fetched in its first two seconds;
//   - keystrokes in the filter box, a change of the state filter, and the
//     review keys (move, pick, accept, undo, clear): from the event to the
//     frame after it (requestAnimationFrame, then a task), which is when the
//     answer is on screen.
// The floor page has the same header controls, a handful of cards and
// handlers that do nothing: what the browser itself costs per navigation
// and per frame.
//
// usage: node bench/sheet_page.mjs SHEET.html FLOOR.html [runs]
import { pathToFileURL } from 'node:url';
import { launchChromium } from '../tests/browser/chromium.mjs';

const [sheetPath, floorPath, runsText = '5'] = process.argv.slice(2);
if (!sheetPath || !floorPath) {
  console.error('usage: node bench/sheet_page.mjs SHEET.html FLOOR.html [runs]');
  process.exit(2);
}
const runs = Number(runsText);

// Runs in the page before its own scripts.
function probe() {
  const bench = (window.sheetBench = { latencies: [], drawn: null });
  const afterNextFrame = record => requestAnimationFrame(() => setTimeout(record, 0));
  const measure = (kind, event) => {
    const start = event.timeStamp;
    afterNextFrame(() => bench.latencies.push({ kind, ms: performance.now() - start }));
  };
  addEventListener('keydown', event => {
    measure(event.target.id === 'filter' ? 'filter' : 'review key', event);
  }, true);
  addEventListener('input', event => {
    if (event.target.tagName === 'SELECT') measure('state filter', event);
  }, true);
  new PerformanceObserver(list => {
    for (const mark of list.getEntries()) {
      if (mark.name === 'contact-sheet-drawn') afterNextFrame(() => { bench.drawn = performance.now(); });
    }
  }).observe({ type: 'mark', buffered: true });
}

async function measurePage(browser, path) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await page.addInitScript(probe);
  await page.goto(pathToFileURL(path).href, { waitUntil: 'load' });
  await page.waitForTimeout(2000);
  const opened = await page.evaluate(() => ({
    paint: performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? null,
    drawn: window.sheetBench.drawn,
    load: performance.getEntriesByType('navigation')[0].loadEventEnd,
    fetched: performance.getEntriesByType('resource').filter(r => r.name.endsWith('.png')).length,
    thumbnails: document.querySelectorAll('.card img').length,
  }));

  await page.click('#filter');
  await page.keyboard.type('generic', { delay: 60 });
  for (const key of ['Control+A', 'Backspace']) await page.keyboard.press(key, { delay: 60 });
  for (const state of ['suggestion', 'edited', '']) {
    await page.selectOption('#state', state);
    await page.waitForTimeout(60);
  }
  await page.keyboard.press('Escape');
  const reviewKeys = ['j', 'j', 'j', 'ArrowRight', 'ArrowDown', 'ArrowDown', 'ArrowUp', '3', 'u', '0', 'c', 'k', 'a'];
  for (const key of reviewKeys) {
    await page.keyboard.press(key);
    await page.waitForTimeout(60);
  }
  await page.waitForTimeout(200);
  const latencies = await page.evaluate(() => window.sheetBench.latencies);
  await context.close();
  return { ...opened, latencies };
}

const median = values => {
  const sorted = values.filter(v => v !== null).sort((a, b) => a - b);
  if (sorted.length === 0) return null;
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const ms = value => (value === null ? '-' : `${value.toFixed(0)} ms`);
const ratio = (a, b) => (a === null || b === null || b === 0 ? '-' : `${(a / b).toFixed(2)}x`);

const browser = await launchChromium();
const sheet = [];
const floor = [];
// One warm-up of each, then the two pages in turn so that drift hits both.
await measurePage(browser, sheetPath);
await measurePage(browser, floorPath);
for (let i = 0; i < runs; ++i) {
  sheet.push(await measurePage(browser, sheetPath));
  floor.push(await measurePage(browser, floorPath));
}
await browser.close();

const rows = [];
const add = (what, pick) => {
  const a = median(sheet.flatMap(pick));
  const b = median(floor.flatMap(pick));
  rows.push([what, ms(a), ms(b), ratio(a, b)]);
};
add('first contentful paint', r => [r.paint]);
add('cards drawn (next frame)', r => [r.drawn ?? r.paint]);
add('load event', r => [r.load]);
for (const kind of ['filter', 'state filter', 'review key']) {
  add(`${kind}: median`, r => r.latencies.filter(l => l.kind === kind).map(l => l.ms));
  add(`${kind}: slowest`, r => [Math.max(...r.latencies.filter(l => l.kind === kind).map(l => l.ms))]);
}
const widths = [0, 1, 2, 3].map(c => Math.max(...[['', 'sheet', 'floor', 'ratio'], ...rows].map(r => r[c].length)));
const line = r => r.map((cell, c) => (c === 0 ? cell.padEnd(widths[c]) : cell.padStart(widths[c]))).join('   ');
console.log(`medians of ${runs} runs (slowest: the median over runs of each run's slowest event)`);
console.log(line(['', 'sheet', 'floor', 'ratio']));
for (const row of rows) console.log(line(row));
const first = sheet[0];
console.log(`thumbnails fetched in the first 2 s: ${median(sheet.map(r => r.fetched))} of ${first.thumbnails}`);
