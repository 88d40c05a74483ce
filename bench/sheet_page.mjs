// Drives a contact sheet in headless Chromium and times what a reviewer
// waits for, beside a floor page measured in the same run:
//   - first paint, and the frame that draws the cards (the first
//     requestAnimationFrame after the page's script is done), from the start
//     of navigation;
//   - when the learning started: the look-alikes, which come after the
//     first cards, loaded and learned from;
//   - how many thumbnails the page loaded in its first two seconds;
//   - keystrokes in the filter box, in the state menu, the keys that move
//     between cards, and the decision keys (pick, accept, undo, clear, accept
//     the learned suggestion, accept every learned suggestion shown; a
//     decision also redraws the cards that learn from it): the browser's own
//     Event Timing, from the key to the next frame presented after its
//     handlers ran, and for the decision keys the time in the handlers alone.
//     The browser reports only events of 16 ms or more; a key it does not
//     report took less and is counted as 16 ms (its handlers as 0 ms). A key
//     that changes nothing on screen (no suggestion to accept) is reported up
//     to the next frame that paints, the next key's: that is waiting, not work.
// The floor page has the same header controls, two cards and handlers that
// do nothing: what the browser itself costs per navigation and per frame.
//
// usage: node bench/sheet_page.mjs SHEET.html FLOOR.html [runs]   (bench/sheet runs it)
import { pathToFileURL } from 'node:url';
import { launchChromium } from '../tests/browser/chromium.mjs';
import { measureInTurn, median, printTable, ratio } from './page_figures.mjs';

const [sheetPath, floorPath, runsText = '5'] = process.argv.slice(2);
if (!sheetPath || !floorPath) {
  console.error('usage: node bench/sheet_page.mjs SHEET.html FLOOR.html [runs]');
  process.exit(2);
}
const runs = Number(runsText);
const kReportedFrom = 16;

// Runs in the page before its own scripts.
function probe() {
  const bench = (window.sheetBench = { keys: [], events: [], drawn: null, learning: null });
  addEventListener('keydown', event => {
    const kind = event.target.id === 'filter' ? 'filter' : event.target.id === 'state' ? 'state menu'
        : /^[0-9acuLl]$/.test(event.key) ? 'decision key' : 'move key';
    bench.keys.push({ kind, start: event.timeStamp });
  }, true);
  new PerformanceObserver(list => {
    for (const entry of list.getEntries()) {
      bench.events.push({ start: entry.startTime, duration: entry.duration,
                          handlers: entry.processingEnd - entry.processingStart });
    }
  }).observe({ type: 'event', durationThreshold: 16, buffered: true });
  new PerformanceObserver(list => {
    for (const mark of list.getEntries()) {
      if (mark.name === 'contact-sheet-drawn') requestAnimationFrame(time => { bench.drawn = time; });
      if (mark.name === 'learning-started') bench.learning = mark.startTime;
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
    learning: window.sheetBench.learning,
    load: performance.getEntriesByType('navigation')[0].loadEventEnd,
    loaded: Number(document.body.dataset.thumbsLoaded ?? 0),
    thumbnails: Number(document.body.dataset.thumbsTotal ?? 0),
  }));

  await page.click('#filter');
  await page.keyboard.type('generic', { delay: 80 });
  for (const key of ['Control+A', 'Backspace']) await page.keyboard.press(key, { delay: 80 });
  await page.focus('#state');
  for (const key of ['ArrowDown', 'ArrowDown', 'ArrowUp', 'ArrowUp']) {
    await page.keyboard.press(key);
    await page.waitForTimeout(80);
  }
  // L accepts every learned suggestion the sheet shows, of any confidence
  // (the floor page has no such box).
  await page.evaluate(() => { const box = document.getElementById('review-confidence'); if (box) box.value = '0'; });
  await page.focus('#filter');
  await page.keyboard.press('Escape');
  const reviewKeys = ['j', 'j', 'j', 'ArrowRight', 'ArrowDown', 'ArrowDown', 'ArrowUp', '3', 'u', '0', 'c', 'k', 'a',
                      'j', '1', 'j', 'l', 'L', 'u'];
  for (const key of reviewKeys) {
    await page.keyboard.press(key);
    await page.waitForTimeout(80);
  }
  await page.waitForTimeout(300);
  // Each key's latency: the longest event the browser reported for it.
  const latencies = await page.evaluate(kReported => sheetBench.keys.map(({ kind, start }) => {
    const reported = sheetBench.events.filter(e => Math.abs(e.start - start) < 1);
    return { kind, ms: Math.max(kReported, ...reported.map(e => e.duration)),
             handlers: Math.max(0, ...reported.map(e => e.handlers)) };
  }), kReportedFrom);
  const states = await page.evaluate(() => document.getElementById('state').options.length);
  await context.close();
  return { ...opened, latencies, states };
}

const ms = value => (value === null ? '-' : value <= kReportedFrom ? `<=${kReportedFrom} ms` : `${value.toFixed(0)} ms`);

const browser = await launchChromium();
const [sheet, floor] = await measureInTurn(runs, () => measurePage(browser, sheetPath), () => measurePage(browser, floorPath));
await browser.close();

const rows = [];
const add = (what, pick) => {
  const a = median(sheet.flatMap(pick));
  const b = median(floor.flatMap(pick));
  rows.push([what, ms(a), ms(b), ratio(a, b)]);
};
add('first contentful paint', r => [r.paint]);
add('frame drawing the cards', r => [r.drawn ?? r.paint]);
add('load event', r => [r.load]);
rows.push(['learning started', ms(median(sheet.map(r => r.learning))), '', '']);
for (const kind of ['filter', 'state menu', 'move key', 'decision key']) {
  add(`${kind}: median`, r => r.latencies.filter(l => l.kind === kind).map(l => l.ms));
  add(`${kind}: slowest`, r => {
    const times = r.latencies.filter(l => l.kind === kind).map(l => l.ms);
    return times.length > 0 ? [Math.max(...times)] : [];
  });
}
const handlers = pick => median(sheet.flatMap(pick));
const decisions = r => r.latencies.filter(l => l.kind === 'decision key');
rows.push(['decision key: handlers, median', `${handlers(r => decisions(r).map(l => l.handlers)).toFixed(1)} ms`, '', '']);
rows.push(['decision key: handlers, slowest', `${handlers(r => [Math.max(...decisions(r).map(l => l.handlers))]).toFixed(1)} ms`, '', '']);
console.log(`medians of ${runs} runs (slowest: the median over runs of each run's slowest event)`);
printTable(['', 'sheet', 'floor', 'ratio'], rows);
console.log(`thumbnails loaded in the first 2 s: ${median(sheet.map(r => r.loaded))} of ${sheet[0].thumbnails}`);
