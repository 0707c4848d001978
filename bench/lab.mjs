// The page's editor, timed: from Run to the edit's first step shown, at the
// first Run (the compiler fetched) and at later ones, and what the first Run
// fetches, in Chromium with the page's renderer slowed 4 times, its workers
// with it. The DevTools protocol's throttling (Emulation.setCPUThrottlingRate)
// slows a page's own thread alone: Chromium refuses it for a worker
// ("Operation is only supported for pages, not workers"), and the compile
// runs in one. So the renderer's process is stopped and let go on in turn
// (SIGSTOP, SIGCONT), running a quarter of each period, which slows each of
// its threads alike; the factor given is the one kept, from the times that
// it ran and stood.
//
// Its command line is bench/figures.mjs's.
import { bench, median, opened } from './figures.mjs';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { hrtime, kill } from 'node:process';
import { setTimeout as sleep } from 'node:timers/promises';

const RATE = 4;
const PERIOD = 40; // ms: the renderer runs PERIOD / RATE of each
const FIRSTS = 3; // first Runs of an edit, each with nothing of the compiler kept
const LATER = 5; // Runs after the first

const secs = (value) => `${(value / 1000).toFixed(2)} s`;
const now = () => Number(hrtime.bigint()) / 1e6;

// The renderers of `browser` slowed until the returned function is called,
// which tells the factor kept: the time slowed over the time they ran.
async function slowed(browser) {
    const session = await browser.target().createCDPSession();
    const { processInfo } = await session.send('SystemInfo.getProcessInfo');
    await session.detach();
    const pids = processInfo.filter((p) => p.type === 'renderer').map((p) => p.id);
    const to = (signal) => pids.forEach((pid) => kill(pid, signal));
    let on = true;
    let ran = 0;
    const from = now();
    const cycling = (async () => {
        while (on) {
            const start = now();
            to('SIGCONT');
            await sleep(PERIOD / RATE);
            ran += now() - start;
            if (!on) break;
            to('SIGSTOP');
            await sleep(PERIOD - PERIOD / RATE);
        }
        to('SIGCONT');
    })();
    return async () => {
        on = false;
        await cycling;
        return (now() - from) / ran;
    };
}

async function measure(webDir, npmTree, chromium) {
    const { server, browser, page, close } = await opened(webDir, npmTree, chromium);
    const { base } = server;
    try {
        const firsts = [];
        const later = [];
        const rates = [];
        let compilerBytes = 0;
        // From the Run button's event to the editor saying that the edit's
        // run is shown, which it says once the page has shown its first step.
        const timedRun = async (k) => {
            await page.evaluate((k) => {
                const area = document.getElementById('edit-text');
                area.value = area.value.replace(/10 \* i \+ j[^;]*;/, `10 * i + j + ${k};`);
                area.dispatchEvent(new Event('input'));
                window.ranAt = undefined;
                const status = document.getElementById('lab-status');
                window.addEventListener('click', () => { window.pressedAt = performance.now(); }, { capture: true, once: true });
                new MutationObserver((_, observer) => {
                    if (!/compiled/.test(status.textContent)) return;
                    window.ranAt = performance.now();
                    observer.disconnect();
                }).observe(status, { childList: true, characterData: true, subtree: true });
            }, k);
            const done = await slowed(browser);
            await page.click('#run-edit');
            await page.waitForFunction(() => window.ranAt !== undefined, { timeout: 170000 });
            rates.push(await done());
            return page.evaluate(() => window.ranAt - window.pressedAt);
        };
        for (let k = 0; k < FIRSTS; k++) {
            await page.goto(`${base}index.html`);
            await page.evaluate(async () => {
                for (const name of await caches.keys()) await caches.delete(name);
                for (const registration of await navigator.serviceWorker.getRegistrations()) await registration.unregister();
                localStorage.clear();
            });
            await page.goto(`${base}index.html`);
            await page.waitForFunction(() => document.body.dataset.state === 'ready', { timeout: 60000 });
            await page.focus('#edit');
            await page.keyboard.press('Enter');
            await page.waitForSelector('#edit-text');
            server.sent = 0;
            firsts.push(await timedRun(k + 1));
            compilerBytes = server.sent;
        }
        for (let k = 0; k < LATER; k++) later.push(await timedRun(FIRSTS + k + 1));
        const kit = JSON.parse(await readFile(join(webDir, 'site', 'clang', 'build.json'), 'utf8'));
        return { date: new Date().toISOString().slice(0, 10), browser: await browser.version(), rate: RATE,
            period: PERIOD, rates, firsts, later, compilerBytes,
            compiler: kit.compiler.reduce((sum, file) => sum + file.size, 0) };
    } finally {
        await close();
    }
}

// The editor's figures, as bench/README.md gives them, from the results.
function report(r) {
    return [
        `Measured ${r.date} in ${r.browser}, its renderer and the renderer's workers slowed ${r.rate} times ` +
            `(running ${r.period / r.rate} ms of each ${r.period} ms; kept, from ${Math.min(...r.rates).toFixed(2)} to ` +
            `${Math.max(...r.rates).toFixed(2)} times), at 1280 x 900:`,
        '',
        '| what | figure | the aim |',
        '|---|---|---|',
        `| the first Run of an edit: from Run to its first step shown, the compiler fetched over the loopback, made ready and run (${r.firsts.length} runs) | median ${secs(median(r.firsts))}, at most ${secs(Math.max(...r.firsts))} | within 10 s |`,
        `| a later Run, the compiler ready: from Run to the edit's first step shown (${r.later.length} runs) | median ${secs(median(r.later))}, at most ${secs(Math.max(...r.later))}; ${(median(r.firsts) / median(r.later)).toFixed(1)} times less than the first | within 2 s |`,
        `| the compiler's download, compressed with gzip (clang/build.json) | ${r.compiler} bytes (${(r.compiler / 1e6).toFixed(1)} MB) | |`,
        `| what the first Run fetches: the compiler and the editor's files | ${r.compilerBytes} bytes (${(r.compilerBytes / 1e6).toFixed(1)} MB) | at most 30 MB |`,
    ].join('\n');
}

await bench('lab', measure, report);
