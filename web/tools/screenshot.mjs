// Usage: node screenshot.mjs PAGE NPM-TREE CHROMIUM OUT
// Writes OUT, the README's picture of the page, and beside it, for each other
// language of the page, its README's, the page in that language (OUT with
// .cs, say, before its extension): the
// one-file PAGE opened in Chromium at 1280 x 900, request 4 refused, after
// the row it refused has been met, the refusal has called dealookujPamet, and
// that has given one row back.
import { argv } from 'node:process';
import { pathToFileURL } from 'node:url';

import { languages } from '../site/words.js';
import { startChromium } from './chromium.mjs';

const [file, npmTree, chromium, out] = argv.slice(2);
const { browser, close } = await startChromium(npmTree, chromium, ['--hide-scrollbars']);
try {
    for (const lang of languages) {
        const path = lang === 'en' ? out : out.replace(/(\.[^./]*)$/, `.${lang}$1`);
        const page = await browser.newPage();
        await page.setViewport({ width: 1280, height: 900 });
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
        await page.goto(`${pathToFileURL(file).href}?refuse=4&step=11&lang=${lang}`);
        await page.waitForSelector('body[data-state="ready"]', { timeout: 30000 });
        await page.evaluate(() => window.scrollTo(0, document.getElementById('controls').offsetTop));
        await page.screenshot({ path });
        await page.close();
    }
} finally {
    await close();
}
