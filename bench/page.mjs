// The page's benchmark: how soon the first step is drawn, how long a step
// by event and by line takes while an arrow key is held and, in a trace,
// where that time goes (script, style, layout, and the paint after), and how
// many bytes one load fetches, in Chromium with its CPU slowed 4 times (the
// DevTools protocol's Emulation.setCPUThrottlingRate); then the steps again,
// and a stretch of script both ways, with the CPU not slowed, to show what
// the slowing makes of each. The editor's are bench/lab.mjs's.
//
// Its command line is bench/figures.mjs's.
import { bench, median, opened } from './figures.mjs';

const RATE = 4;
const LOADS = 7;
const HOLDS = 5; // the held key's runs through every step, in each mode
const MODES = ['event', 'line'];
const HALF = 8; // half a frame at 60 Hz, a little under
const SCRIPT = 4000000; // square roots: a stretch of script alone, timed slowed and not

const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.ceil((p / 100) * values.length) - 1];
const ms = (value) => `${value.toFixed(1)} ms`;

async function measure(webDir, npmTree, chromium) {
    const { server, browser, page, close } = await opened(webDir, npmTree, chromium);
    const { base } = server;
    try {
        const cdp = await page.target().createCDPSession();
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: RATE });
        // When the first step is drawn: the page says it is ready once it
        // has shown its first step, and the time is from navigation's start.
        await page.evaluateOnNewDocument(() => {
            new MutationObserver((_, observer) => {
                if (document.body?.dataset.state !== 'ready') return;
                window.drawnAt = performance.now();
                observer.disconnect();
            }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-state'] });
        });
        const loads = [];
        let bytes = 0;
        for (let k = 0; k < LOADS; k++) {
            server.sent = 0;
            await page.goto(`${base}index.html?by=line`);
            await page.waitForFunction(() => window.drawnAt !== undefined, { timeout: 60000 });
            loads.push(await page.evaluate(() => window.drawnAt));
            bytes = server.sent;
        }
        // The right arrow held (repeated key downs) from the first step to
        // the last, by event or by line, the page loaded again first, left
        // until it has done what it does after its first step (tried every
        // refusal), and `ready` run on it.
        const hold = async (by, ready) => {
            await page.goto(`${base}index.html?by=${by}`);
            await page.waitForFunction(() => document.body.dataset.tried === 'all', { timeout: 60000 });
            await ready();
            const total = Number(/(\d+)\D*$/.exec(await page.$eval('#position', (p) => p.textContent))[1]);
            await page.focus('#forward');
            for (let j = 0; j < total; j++) await page.keyboard.down('ArrowRight');
            await page.keyboard.up('ArrowRight');
        };
        // Each step while the key is held: from the key's event to the page
        // laid out again after it (the read of a layout at the end of the
        // page's own handler), HOLDS times in each mode.
        const laidOut = () => window.addEventListener('keydown', () => void document.body.offsetHeight);
        const timedHold = async (by) => {
            await hold(by, () => page.evaluate(() => {
                window.stepTimes = [];
                let from = 0;
                window.addEventListener('keydown', () => { from = performance.now(); }, { capture: true });
                window.addEventListener('keydown', () => {
                    void document.body.offsetHeight;
                    window.stepTimes.push(performance.now() - from);
                });
            }));
            return page.evaluate(() => window.stepTimes);
        };
        const steps = {};
        const traced = {};
        for (const by of MODES) {
            steps[by] = [];
            for (let k = 0; k < HOLDS; k++) steps[by].push(await timedHold(by));
            // Where each step's time goes, from a trace of one more hold.
            await hold(by, async () => {
                await page.evaluate(laidOut);
                await page.tracing.start({ categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline'] });
            });
            traced[by] = breakdown(JSON.parse(new TextDecoder().decode(await page.tracing.stop())));
        }
        // How many times the slowing lengthens a step, and a stretch of
        // script alone: the same holds, and the same script, not slowed.
        const script = async () => {
            const times = [];
            for (let k = 0; k < HOLDS; k++) {
                times.push(await page.evaluate((n) => {
                    const from = performance.now();
                    let x = 0;
                    for (let i = 0; i < n; i++) x += Math.sqrt(i);
                    return x > 0 ? performance.now() - from : 0;
                }, SCRIPT));
            }
            return times;
        };
        const slowedScript = await script();
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
        const plain = { script: await script() };
        for (const by of MODES) {
            plain[by] = [];
            for (let k = 0; k < HOLDS; k++) plain[by].push(await timedHold(by));
        }
        return { date: new Date().toISOString().slice(0, 10), browser: await browser.version(), rate: RATE, loads,
            steps, traced, bytes, slowedScript, plain };
    } finally {
        await close();
    }
}

// A trace of a hold, step by step: the time of each key's event (its
// thread's time, which the machine's other load does not lengthen) in its
// parts, the style and the layout that its end's read made, and the script
// that is the rest; the layout objects that the layout laid out again; and
// the paint of the frame after it, where one was drawn before the next key.
function breakdown(trace) {
    const events = trace.traceEvents.filter((e) => e.ph === 'X');
    const keys = events.filter((e) => e.name === 'EventDispatch' && e.args?.data?.type === 'keydown');
    const thread = events.filter((e) => e.pid === keys[0].pid && e.tid === keys[0].tid).sort((a, b) => a.ts - b.ts);
    const time = (e) => (e.tdur ?? e.dur) / 1000;
    // The outermost events named `names` from `from` to `to`, and their time.
    const within = (names, from, to) => {
        let end = -Infinity;
        return thread.filter((e) => {
            if (!names.includes(e.name) || e.ts < from || e.ts + e.dur > to || e.ts < end) return false;
            end = e.ts + e.dur;
            return true;
        });
    };
    const sum = (found) => found.reduce((total, e) => total + time(e), 0);
    const round = (value) => Math.round(value * 100) / 100;
    const parts = { script: [], style: [], layout: [], paint: [], relaid: [] };
    keys.forEach((key, i) => {
        const end = key.ts + key.dur;
        const style = sum(within(['UpdateLayoutTree'], key.ts, end));
        const layouts = within(['Layout'], key.ts, end);
        parts.script.push(round(time(key) - style - sum(layouts)));
        parts.style.push(round(style));
        parts.layout.push(round(sum(layouts)));
        parts.relaid.push(layouts.reduce((total, e) => total + (e.args?.beginData?.dirtyObjects ?? 0), 0));
        parts.paint.push(round(sum(within(['PrePaint', 'Paint', 'Layerize'], end, keys[i + 1]?.ts ?? Infinity))));
    });
    return parts;
}

// The page's figures, as bench/README.md gives them, from the results.
function report(r) {
    const sum = (values) => values.reduce((a, b) => a + b, 0);
    const counted = (n) => `${n} step${n === 1 ? '' : 's'}`;
    const held = (by) => {
        const runs = r.steps[by];
        const all = runs.flat();
        const over = runs.map((run) => run.filter((t) => t > HALF).length);
        // Each step's fastest of the runs: what the page itself costs, with
        // less of the machine's other load in it than any one run has.
        const fastest = runs[0].map((_, i) => Math.min(...runs.map((run) => run[i])));
        return [
            `| a step by ${by} with the right arrow held: from the key's event to the page laid out (${runs.length} runs of ${runs[0].length} steps) | median ${ms(median(all))}, 95th percentile ${ms(percentile(all, 95))}, at most ${ms(Math.max(...all))}; over ${HALF} ms, ${over.join(', ')} steps in the ${runs.length} runs | within half a frame (${HALF} ms) |`,
            `| each step's fastest of those ${runs.length} runs | median ${ms(median(fastest))}, at most ${ms(Math.max(...fastest))}; over ${HALF} ms, ${counted(fastest.filter((t) => t > HALF).length)} | |`,
        ];
    };
    // Where a step's time goes, in the trace of one more run.
    const traced = (by) => {
        const parts = r.traced[by];
        const total = sum(parts.script) + sum(parts.style) + sum(parts.layout);
        const part = (name) => `${name} median ${ms(median(parts[name]))}, at most ${ms(Math.max(...parts[name]))} (${Math.round((100 * sum(parts[name])) / total)}%)`;
        const frames = parts.paint.filter((t) => t > 0);
        return [
            `| where a step by ${by} spends it, in a trace of one more run (the thread's time, the trace's own cost in it) | ${['script', 'style', 'layout'].map(part).join('; ')} | |`,
            `| the paint after it, each of the ${frames.length} frames drawn in that run | median ${ms(median(frames))}, at most ${ms(Math.max(...frames))} | |`,
            `| layout objects laid out again, each step of that run | median ${median(parts.relaid)}, at most ${Math.max(...parts.relaid)}, of ${sum(parts.relaid)} in all | |`,
        ];
    };
    return [
        `Measured ${r.date} in ${r.browser}, its CPU slowed ${r.rate} times, at 1280 x 900, the run with no request refused:`,
        '',
        '| what | figure | the aim |',
        '|---|---|---|',
        `| the first step drawn, from navigation's start (${r.loads.length} loads, by line) | median ${ms(median(r.loads))}, at most ${ms(Math.max(...r.loads))} | within 500 ms |`,
        ...MODES.flatMap((by) => [...held(by), ...traced(by)]),
        ...MODES.map((by) => {
            const all = r.plain[by].flat();
            const times = median(r.steps[by].flat()) / median(all);
            return `| a step by ${by}, the CPU not slowed (${r.plain[by].length} runs) | median ${ms(median(all))}, 95th percentile ${ms(percentile(all, 95))}, at most ${ms(Math.max(...all))}; slowed, the median is ${times.toFixed(1)} times this | |`;
        }),
        `| a stretch of script alone (${SCRIPT} square roots, ${r.plain.script.length} times) | median ${ms(median(r.plain.script))}, slowed ${ms(median(r.slowedScript))}: ${(median(r.slowedScript) / median(r.plain.script)).toFixed(1)} times | |`,
        `| one load of the served page | ${r.bytes} bytes (${(r.bytes / 1024).toFixed(1)} KB) | at most 120 KB |`,
    ].join('\n');
}

await bench('page', measure, report);
