// Usage: node screenshot.mjs PAGE NPM-TREE CHROMIUM OUT
// Writes OUT, the README's picture of the page: the one-file PAGE opened in
// Chromium at 1280 x 900, request 4 refused, after the row it refused has
// been met and one row given back.
import { createRequire } from 'node:module';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { argv, getuid } from 'node:process';
import { pathToFileURL } from 'node:url';

const [file, npmTree, chromium, out] = argv.slice(2);
const puppeteer = createRequire(join(npmTree, 'package.json'))('puppeteer-core');
const profile = await mkdtemp(join(tmpdir(), 'matice-shot-'));
const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--hide-scrollbars'];
if (getuid?.() === 0) args.push('--no-sandbox'); // Chromium will not start as root without it
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile });
try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 900 });
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
    await page.goto(`${pathToFileURL(file).href}?refuse=4&step=9`);
    await page.waitForSelector('body[data-state="ready"]', { timeout: 30000 });
    await page.evaluate(() => window.scrollTo(0, document.getElementById('controls').offsetTop));
    await page.screenshot({ path: out });
} finally {
    await browser.close();
    await rm(profile, { recursive: true, force: true });
}
