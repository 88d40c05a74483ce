// A review in progress on a contact sheet, as the README shows it: the
// sheet narrowed to Generic, two suggestions accepted and one card given a
// category with the keyboard, the next card selected.
//
// usage: node scripts/sheet-screenshot.mjs SHEET.html OUT.png
import { pathToFileURL } from 'node:url';
import { launchChromium } from '../tests/browser/chromium.mjs';

const [sheet, out] = process.argv.slice(2);
const browser = await launchChromium();
const page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
await page.goto(`${pathToFileURL(sheet).href}#q=Generic`);
for (const key of ['j', 'a', 'j', 'a', 'j', 'j', '1', 'j']) await page.keyboard.press(key);
await page.evaluate(() => window.scrollTo(0, 0));
await page.waitForTimeout(500);
await page.screenshot({ path: out });
await browser.close();
