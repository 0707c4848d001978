// Starts Debian's Chromium, headless, through puppeteer-core from NPM-TREE,
// for the page's test and its screenshot: a profile of its own, nothing
// fetched in the background, and no sandbox as root, where Chromium will
// not start with one. `close()` ends it and removes the profile.
import { mkdtemp, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { getuid } from 'node:process';

export async function startChromium(npmTree, chromium, extra = []) {
    const puppeteer = createRequire(join(npmTree, 'package.json'))('puppeteer-core');
    const profile = await mkdtemp(join(tmpdir(), 'matice-chromium-'));
    const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', ...extra];
    if (getuid?.() === 0) args.push('--no-sandbox');
    const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile });
    const close = async () => {
        await browser.close();
        await rm(profile, { recursive: true, force: true });
    };
    return { browser, close };
}
