// Renders the README's pictures of the contact sheet's decision plots and of
// a detail view with its world maps, from a survey written with --cell-dat
// (scripts/page-screenshots makes it), in headless Chromium.
//
// usage: node scripts/page-screenshots.mjs SURVEY/index.html DOCS_DIR
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium } from '../tests/browser/chromium.mjs';

const [sheet, docs] = process.argv.slice(2);
const browser = await launchChromium();
const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
await page.goto(pathToFileURL(sheet).href, { waitUntil: 'load' });
await page.click('#decision-space summary');
await page.waitForFunction(() => document.querySelector('#detail') && globalThis.tarnvaleWorld);

// The plots, the pointer on a dot with a suggestion.
const dots = await page.evaluate(() => contactSheet.plots.dots(0));
const zoneA = dots.find(dot => dot.ringed && !dot.dimmed) ?? dots[0];
await page.mouse.move(zoneA.x, zoneA.y);
await page.locator('#decision-space').screenshot({ path: join(docs, 'decision-plots.png') });

// The details of the most used surface.
const most = await page.evaluate(() => contactSheet.cards.reduce((a, b) => ((b.row.refs ?? 0) > (a.row.refs ?? 0) ? b : a)).did);
await page.evaluate(did => { contactSheet.focusCard(did); contactSheet.detail.open(did); }, most);
await page.mouse.move(0, 0);
await page.waitForFunction(() => document.querySelector('#detail').dataset.world === 'loaded');
await page.locator('#detail').screenshot({ path: join(docs, 'detail-view.png') });
await browser.close();
console.log(join(docs, 'decision-plots.png'));
console.log(join(docs, 'detail-view.png'));
