// Debian's Chromium driven by Playwright: never a browser of Playwright's own.
// The flags keep an offline, sandboxed machine quiet: no GPU, no background
// connections, no first-run work. Playwright gives each launch a fresh
// profile of its own.
import { chromium } from 'playwright-core';

export const kChromium = '/usr/bin/chromium';

export function launchChromium() {
  return chromium.launch({
    executablePath: kChromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}
