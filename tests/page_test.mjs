// Opens the web page in Chromium (headless, driven by puppeteer-core) from
// a server on 127.0.0.1, and checks what it shows against what the program
// must do: for no refusal and for each request refused in turn, the output
// and status, the history's order, the drawing's blocks and arrows; then
// stepping by keyboard, a link to one step, and visible spaces. Any error
// that the page throws or logs fails the test.
//
// usage: node page_test.mjs PAGE-DIR NPM-TREE CHROMIUM LISTING
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { extname, join, resolve, sep } from 'node:path';
import { argv, exit, getuid } from 'node:process';

const [pageDir, npmTree, chromium, listingFile] = argv.slice(2);
const puppeteer = createRequire(join(npmTree, 'package.json'))('puppeteer-core');
const listing = await readFile(listingFile, 'utf8');
const message = 'Nedostatek pameti.';
const failures = [];
const check = (ok, what) => {
    if (!ok) failures.push(what);
    return ok;
};
const same = (have, want, what) =>
    check(JSON.stringify(have) === JSON.stringify(want), `${what}: ${JSON.stringify(have)}, expected ${JSON.stringify(want)}`);

// The page's folder, and nothing else, over HTTP.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
const root = resolve(pageDir);
const server = createServer(async (request, response) => {
    const path = resolve(root, '.' + decodeURIComponent(new URL(request.url, 'http://host').pathname));
    try {
        if (path !== root && !path.startsWith(root + sep)) throw new Error('outside');
        const body = await readFile(path);
        response.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream' });
        response.end(body);
    } catch {
        response.writeHead(404);
        response.end();
    }
});
await new Promise((done) => server.listen(0, '127.0.0.1', done));
const base = `http://127.0.0.1:${server.address().port}/index.html`;

const profile = await mkdtemp(join(tmpdir(), 'matice-page-'));
const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
if (getuid?.() === 0) args.push('--no-sandbox'); // Chromium will not start as root without it
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile });

try {
    const page = await browser.newPage();
    page.on('pageerror', (error) => failures.push(`the page threw: ${error.message}`));
    page.on('console', (entry) => {
        if (entry.type() === 'error') failures.push(`the page logged an error: ${entry.text()}`);
    });
    page.on('requestfailed', (request) => failures.push(`request failed: ${request.url()}`));

    const open = async (query) => {
        await page.goto(`${base}${query}`);
        await page.waitForSelector('body[data-state="ready"]', { timeout: 20000 });
    };
    const shown = () => page.evaluate(() => ({
        stdout: document.getElementById('stdout').textContent,
        stderr: document.getElementById('stderr').textContent,
        code: Number(document.getElementById('status').dataset.code),
        shell: Number(document.getElementById('status').dataset.shell),
        history: [...document.querySelectorAll('#history li')].map((li) => ({
            kind: li.dataset.kind,
            request: li.dataset.request === undefined ? null : Number(li.dataset.request),
            block: li.dataset.block ?? null,
            text: li.querySelector('pre')?.dataset.text ?? null,
        })),
        position: document.getElementById('position').textContent,
        current: [...document.querySelectorAll('#history li')].findIndex((li) => li.hasAttribute('aria-current')),
        search: location.search,
    }));
    const drawing = () => page.evaluate(() => ({
        blocks: [...document.querySelectorAll('#drawing [data-block]')].map((g) => ({
            block: g.dataset.block,
            request: Number(g.dataset.request),
            freed: g.dataset.freed === 'true',
            words: [...g.querySelectorAll('.word')].map((t) => t.textContent),
        })),
        arrows: [...document.querySelectorAll('#drawing [data-arrow]')].map((a) => ({
            slot: Number(a.dataset.arrow),
            to: a.dataset.to,
        })),
    }));

    await open('');
    const requests = (await shown()).history.filter((item) => item.kind === 'request').length;
    check(requests === 6, `an unrefused run made ${requests} requests, expected 6`);

    for (let refuse = 0; refuse <= requests + 1; refuse++) {
        const where = `refuse=${refuse}`;
        await open(`?refuse=${refuse}`);
        const seen = await shown();
        const refused = refuse >= 1 && refuse <= requests;
        same(seen.stdout, refused ? message : listing, `${where}: standard output`);
        same(seen.stderr, '', `${where}: standard error`);
        same([seen.code, seen.shell], refused ? [-1, 255] : [0, 0], `${where}: status as main returned it and as a shell reports it`);

        // The history, in order: what was asked for, the output, the rows
        // given back in ascending order, the array last.
        const obtained = refused ? refuse - 1 : requests;
        const want = [];
        for (let n = 1; n <= obtained; n++) want.push({ kind: 'request', request: n });
        if (refused) want.push({ kind: 'refused', request: refuse });
        want.push({ kind: 'output', request: null });
        for (let n = 2; n <= obtained; n++) want.push({ kind: 'release', request: n });
        if (obtained > 0) want.push({ kind: 'release', request: 1 });
        same(seen.history.map(({ kind, request }) => ({ kind, request })), want, `${where}: history`);
        const output = seen.history.find((item) => item.kind === 'output');
        same(output?.text, refused ? message : listing, `${where}: the output in the history`);
        const blockOf = new Map(seen.history.filter((item) => item.kind === 'request').map((item) => [item.request, item.block]));
        for (const item of seen.history.filter((entry) => entry.kind === 'release'))
            same(item.block, blockOf.get(item.request), `${where}: the block released as request ${item.request}'s`);

        // Just before the first release: every block obtained, held, and an
        // arrow from each filled slot to its row.
        const beforeRelease = seen.history.findIndex((item) => item.kind === 'release');
        const atEnd = await drawing();
        same(atEnd.blocks.map((b) => [b.request, b.freed]), [...Array(obtained)].map((_, i) => [i + 1, true]),
            `${where}: blocks drawn at the end, all given back`);
        if (!refused)
            for (const b of atEnd.blocks.filter((entry) => entry.request > 1)) {
                const i = b.request - 2;
                same(b.words, [...Array(7)].map((_, j) => String(10 * i + j)), `${where}: row ${i}'s ints as released`);
            }
        if (beforeRelease > 0) {
            await page.goto(`${base}?refuse=${refuse}&step=${beforeRelease}`);
            await page.waitForSelector('body[data-state="ready"]');
            const held = await drawing();
            same(held.blocks.filter((b) => !b.freed).length, obtained, `${where}: blocks held before the first release`);
            const rows = obtained - 1;
            same(held.arrows.map((a) => [a.slot, a.to]), [...Array(rows)].map((_, i) => [i, blockOf.get(i + 2)]),
                `${where}: arrows from the array's slots to the rows`);
            if (!refused)
                for (const b of held.blocks.filter((entry) => entry.request > 1)) {
                    const i = b.request - 2;
                    same(b.words, [...Array(7)].map((_, j) => String(10 * i + j)), `${where}: row ${i}'s ints, held`);
                }
            if (refused && refuse > 1)
                check(held.blocks.some((b) => b.request === 1), `${where}: the array is drawn`);
        }
    }

    // Just after row 0 is obtained: what the program has not written is
    // drawn as not written, what it has stored (row 0's pointer) as stored.
    await open('?refuse=0&step=2');
    const fresh = await drawing();
    const row0 = '0x' + Number(fresh.blocks[1]?.block).toString(16);
    same(fresh.blocks.map((b) => b.words), [[row0, '?', '?', '?', '?'], [...Array(7)].map(() => '?')],
        'step 2: the array with row 0 stored, the rest and row 0 not yet written');

    // Stepping with the keyboard alone, the address following.
    await open('?refuse=3');
    await page.keyboard.press('Home');
    let seen = await shown();
    same([seen.position, seen.current], ['step 0 of 6', -1], 'Home: before the first event');
    same((await drawing()).blocks.length, 0, 'Home: nothing drawn');
    await page.keyboard.press('ArrowRight');
    seen = await shown();
    same([seen.position, seen.current, seen.search], ['step 1 of 6', 0, '?refuse=3&step=1'], 'ArrowRight: the first event');
    same((await drawing()).blocks.map((b) => b.request), [1], 'ArrowRight: the array alone');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowLeft');
    seen = await shown();
    same([seen.position, seen.current], ['step 2 of 6', 1], 'ArrowRight twice and ArrowLeft: the second event');
    await page.keyboard.press('End');
    same((await shown()).position, 'step 6 of 6', 'End: the last event');
    await page.focus('#refuse');
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => location.search.startsWith('?refuse=4'));
    await page.waitForSelector('body[data-state="ready"]');
    same((await shown()).history.find((item) => item.kind === 'refused')?.request, 4, 'the next refusal chosen by keyboard');

    // A link to one step opens that case at that step.
    await open('?refuse=5&step=4');
    seen = await shown();
    same([seen.position, seen.current, seen.history[3].kind], ['step 4 of 10', 3, 'request'], 'a link to refuse=5&step=4');
    same((await drawing()).blocks.map((b) => b.request), [1, 2, 3, 4], 'a link to refuse=5&step=4: its blocks');

    // Spaces and line breaks made visible on request.
    await open('');
    await page.click('#visible');
    same((await shown()).stdout.split('\n')[0], '0\u24231\u24232\u24233\u24234\u24235\u24236\u2423\u21b5',
        'visible spaces and line breaks');
} finally {
    await browser.close();
    server.close();
    await rm(profile, { recursive: true, force: true });
}

if (failures.length) {
    console.error(failures.map((failure) => `FAIL: ${failure}`).join('\n'));
    exit(1);
}
console.log('the page showed every case as the program ran it');
