// Renders the README's pictures of the real-texture survey: the top of its
// contact sheet, and its decision plots with the pointer on a dot, from a
// survey written with --cell-dat (scripts/real-screenshots makes it), in
// headless Chromium.
//
// usage: node scripts/real-screenshots.mjs SURVEY/index.html DOCS_DIR
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium } from '../tests/browser/chromium.mjs';

const [sheet, docs] = process.argv.slice(2);
const browser = await launchChromium();
const page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
await page.goto(pathToFileURL(sheet).href, { waitUntil: 'load' });
await page.waitForTimeout(300);
await page.screenshot({ path: join(docs, 'real-contact-sheet.png') });

await page.setViewportSize({ width: 1400, height: 1000 });
await page.click('#decision-space summary');
await page.waitForFunction(() => globalThis.contactSheet?.plots?.dots(0)?.length > 0);
const dots = await page.evaluate(() => contactSheet.plots.dots(0));
const pointed = dots.find(dot => dot.ringed && !dot.dimmed) ?? dots[0];
await page.mouse.move(pointed.x, pointed.y);
await page.locator('#decision-space').screenshot({ path: join(docs, 'real-decision-plots.png') });
await browser.close();
console.log(join(docs, 'real-contact-sheet.png'));
console.log(join(docs, 'real-decision-plots.png'));
