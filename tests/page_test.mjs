// Opens the web page in Chromium (headless, driven by puppeteer-core) as a
// reader would, and checks what the reader sees against what the program
// does: for no refusal, for every request refused and for one past the last,
// at every step, the marked source line, the history's words, the panes
// (standard output as written, stdio's buffer, standard error, the status)
// and the drawing (each block's words, the dashes of a freed block as drawn,
// the arrows); the buttons and keys, and where the focus goes; the menu;
// addresses it cannot read; the page while it loads and when it cannot;
// widths of a phone and a projector, light and dark, with axe-core; the
// drawing's text as drawn, at every step of every run in both languages, on
// each screen that a class uses, and what a projector shows together; the
// accessibility tree (each text read once, every list and pane named, one
// live region a step); the heap wrapper's fills said as such; the one-file
// page opened from file://; what one load downloads; and edits typed into
// the page's editor and run, compiled in the page: a reworded message in
// the output, a compile error and a malloc's wrong sizeof at their lines,
// the earlier run kept, the edit kept over a reload, Stop, and offline. Any
// error the page throws or logs fails the test.
//
// What the page says is read against the program's history and against the
// run's own record, which the test makes with the page's runner (run.js)
// under node on the module that the page shows: at every step of every run,
// by event and by line, each number of its words and labels (the steps
// named, a print's and a write's bytes and those that waited, a release's
// request, a gap's parts), the status, the notice, the panes and the
// caption; the switch between the steps by event and by line from every
// kind of step; history entries clicked; both boxes ticked; which controls
// look enabled, by their computed style; each language's link marked; and
// the Czech page by line, its counts in their plural forms.
//
// In parts, each run as a test of its own (web/CMakeLists.txt), or all in
// turn: truth (each run against the program's history and its record),
// readers (keys, focus, the accessibility tree, the addresses, the
// screens), faults (the mistakes, each run that goes wrong against its
// record, by line and on a phone too), languages and editor.
//
// usage: node page_test.mjs PART WEB-BUILD-DIR NPM-TREE CHROMIUM LISTING HISTORY SOURCE
import { readdir, readFile, stat } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { argv, exit } from 'node:process';
import { pathToFileURL } from 'node:url';
import { gunzipSync } from 'node:zlib';

import { budget, codeStart, run } from '../web/site/run.js';
import { languages } from '../web/site/words.js';
import { startChromium } from '../web/tools/chromium.mjs';
import { serve as serveFiles } from '../web/tools/serve.mjs';

const [part, webDir, npmTree, chromium, listingFile, historyFile, sourceFile] = argv.slice(2);
const requireNpm = createRequire(join(npmTree, 'package.json'));
const axeSource = await readFile(requireNpm.resolve('axe-core/axe.min.js'), 'utf8');
const listing = await readFile(listingFile, 'utf8');
const source = (await readFile(sourceFile, 'utf8')).split('\n');
// The steps of a run's heap history, in order (tests/history.txt).
const history = (await readFile(historyFile, 'utf8')).split('\n').filter((line) => line !== '' && !line.startsWith('#'));
const site = resolve(webDir, 'site');
const failures = [];
const check = (ok, what) => {
    if (!ok) failures.push(what);
    return ok;
};
const same = (have, want, what) =>
    check(JSON.stringify(have) === JSON.stringify(want), `${what}: ${JSON.stringify(have)}, expected ${JSON.stringify(want)}`);

// The shape and the values, from the listing.
const rows = listing.trimEnd().split('\n').map((line) => line.trimEnd().split(' '));
const R = rows.length;
const S = rows[0].length;
const message = 'Nedostatek pameti.';

// The line of the source that a step must mark, by what it says.
const lineOf = (pattern, lines = source) => {
    const n = lines.findIndex((text) => pattern.test(text));
    if (n < 0) throw new Error(`no line of the source matches ${pattern}`);
    return n + 1;
};
const lines = {
    array: lineOf(/matice = .*malloc/),
    row: lineOf(/matice\[i\] = .*malloc/),
    fill: lineOf(/matice\[i\]\[j\] = 10 \* i \+ j/),
    number: lineOf(/printf\("%d "/),
    newline: lineOf(/printf\("\\n"\)/),
    refusedFirst: lineOf(/printf\("Nedostatek/),
    refusedRow: source.findIndex((text, i) => i + 1 > lineOf(/printf\("Nedostatek/) && /printf\("Nedostatek/.test(text)) + 1,
    freeRow: lineOf(/free\(matice\[i\]\)/),
    freeArray: lineOf(/free\((static_cast<void \*>\()?matice\)+;/),
    flushRefused: lineOf(/fflush\(stdout\)/),
    flush: source.findIndex((text, i) => i + 1 > lineOf(/fflush\(stdout\)/) && /fflush\(stdout\)/.test(text)) + 1,
    returnRefused: lineOf(/return -1;/),
    returnZero: lineOf(/return 0;/),
};

// The functions of the source, each from its first line to its closing
// brace, and the lines of the calls that main and the refusal make.
const functions = source.flatMap((text, i) => {
    const name = /^(?:void|int)[\s*]+(\w+)\(/.exec(text)?.[1];
    return name ? [{ name, from: i + 1, to: source.findIndex((t, k) => k > i && t === '}') + 1 }] : [];
});
const calledFrom = { alookujPamet: lineOf(/= alookujPamet\(a, b\)/), napln: lineOf(/^\s*napln\(matice, a, b\)/),
    vypis: lineOf(/^\s*vypis\(matice, a, b\)/), dealookujPamet: lineOf(/^\s*dealookujPamet\(matice, a\)/) };
const refusalCall = lineOf(/dealookujPamet\(matice, i\)/);
const fn = (name) => functions.find((f) => f.name === name);

// What the run with request `refuse` refused (0: none) must show, step by
// step: the words its history entry holds, the line it marks, and after it
// what had been printed and written, which blocks are held or freed, main's
// status once returned, and the stack: each frame running, outermost first,
// as "name, line L: variable = value, ..." (a pointer as 0x… and the block
// it points at), each caller at the line of its call.
function expected(refuse) {
    const steps = [];
    const state = { printed: '', written: '', blocks: new Map(), status: null };
    // The frames: [name, the line of its call of the next, { variable: value }].
    const frames = [['main', 0, { a: R, b: S }]];
    // A pointer to the array, as it is when shown.
    const pointer = () => `0x\u2026 (\u2192 matice${state.blocks.get('matice')?.freed ? ', given back' : ''})`;
    const listed = (values) => Object.entries(values).map(([n, v]) => `${n} = ${typeof v === 'function' ? v() : v}`)
        .join(', ');
    const stackAt = (line) => (state.status !== null ? [] : frames.map(([name, at, values], k) =>
        `${name}, line ${k === frames.length - 1 ? line : at}` +
        (Object.keys(values).length ? `: ${listed(values)}` : '')));
    const add = (words, line, change = () => {}) => {
        change(state);
        steps.push({ words, line, printed: state.printed, written: state.written, status: state.status,
            stack: stackAt(line),
            blocks: new Map([...state.blocks].map(([k, v]) => [k, { ...v, words: [...v.words] }])) });
    };
    const top = () => frames.at(-1)[2];
    // A call: its step at the caller's line, the callee at its opening brace
    // with its parameters; a return: at the callee's closing brace.
    const call = (name, at, values) => {
        const caller = frames.at(-1);
        caller[1] = at;
        frames.push([name, 0, values]);
        steps.push({ ...stepAfter(`${caller[0]} calls ${name}(${listed(values)})`, at), stack: stackAt(fn(name).from + 1) });
    };
    const leave = () => {
        const [name] = frames.pop();
        const [caller, at] = frames.at(-1);
        steps.push({ ...stepAfter(`${name} returns to ${caller}, line ${at}`, fn(name).to), stack: stackAt(at) });
    };
    const stepAfter = (words, line) => ({ words: [words], line,
        printed: state.printed, written: state.written, status: state.status,
        blocks: new Map([...state.blocks].map(([k, v]) => [k, { ...v, words: [...v.words] }])) });
    const print = (text, line) => add([`printf put ${JSON.stringify(text)}`], line, (s) => { s.printed += text; });
    const write = (line, ...also) => {
        const text = state.printed.slice(state.written.length);
        add([`sent ${text.length} byte${text.length === 1 ? '' : 's'} to standard output's file`, ...also], line,
            (s) => { s.written = s.printed; });
    };
    const refused = refuse >= 1 && refuse <= R + 1;
    const gives = history.filter((step) => step.startsWith('give '));
    frames[0][2].matice = '?';
    call('alookujPamet', calledFrom.alookujPamet, { r: R, s: S });
    top().matice = 'nullptr';
    for (const step of history) {
        if (step === gives[0] && refuse > 1 && refused) call('dealookujPamet', refusalCall, { matice: pointer, r: refuse - 2 });
        if (step === gives[0] && !refused) call('dealookujPamet', calledFrom.dealookujPamet, { matice: pointer, r: R });
        if (step === 'ask array' && refuse === 1) {
            add(['malloc(' + 4 * R + ') refused', 'request 1', 'returned NULL'], lines.array);
        } else if (step === 'ask array') {
            add([`malloc(${4 * R}) returned`, 'matice, the array of row pointers'], lines.array,
                (s) => s.blocks.set('matice', { words: Array(R).fill('?'), freed: false }));
            top().matice = pointer;
        } else if (step === 'ask rows') {
            for (let i = 0; i < R && refuse !== 1; i++) {
                const request = i + 2;
                top().i = i;
                if (request === refuse) {
                    add([`malloc(${4 * S}) refused`, `request ${request}`, `matice[${i}]`], lines.row);
                    add([`matice[${i}] = NULL`], lines.row, (s) => { s.blocks.get('matice').words[i] = 'NULL'; });
                    break;
                }
                add([`malloc(${4 * S}) returned`, `matice[${i}], row ${i}`], lines.row,
                    (s) => s.blocks.set(`matice[${i}]`, { words: Array(S).fill('?'), freed: false }));
                add([`matice[${i}] = 0x`], lines.row, (s) => { s.blocks.get('matice').words[i] = `row ${i}`; });
            }
            if (!refused) {
                delete top().i;
                leave();
                frames[0][2].matice = pointer;
            }
        } else if (step === 'print' && refused) {
            print(message, refuse === 1 ? lines.refusedFirst : lines.refusedRow);
        } else if (step === 'print') {
            call('napln', calledFrom.napln, { matice: pointer, r: R, s: S });
            for (let i = 0; i < R; i++) {
                Object.assign(top(), { i, j: S - 1 });
                add([`matice[${i}][0] to matice[${i}][${S - 1}] = ${rows[i].join(' ')}`], lines.fill,
                    (s) => { s.blocks.get(`matice[${i}]`).words = [...rows[i]]; });
            }
            leave();
            call('vypis', calledFrom.vypis, { matice: pointer, r: R, s: S });
            for (let i = 0; i < R; i++) {
                Object.assign(top(), { i, j: S - 1 });
                print(rows[i].map((v) => `${v} `).join(''), lines.number);
                delete top().j;
                // wasi-libc: line-buffered until its first write, which
                // sends the buffer and the line break together.
                if (i === 0) {
                    state.printed += '\n';
                    write(lines.newline, 'and then the 1 byte that this printf put, which never waited');
                } else {
                    print('\n', lines.newline);
                }
            }
            leave();
        } else if (step.startsWith('give rows ')) {
            const held = [...state.blocks.keys()].filter((name) => name !== 'matice');
            if (step.endsWith(' descending')) held.reverse();
            for (const name of held) {
                top().i = Number(/\d+/.exec(name)[0]);
                add([`gave back ${name}`], lines.freeRow, (s) => { s.blocks.get(name).freed = true; });
            }
            delete top().i;
        } else if (step === 'give array') {
            if (state.blocks.has('matice')) {
                add(['gave back matice, the array of row pointers'], lines.freeArray,
                    (s) => { s.blocks.get('matice').freed = true; });
                top().matice = pointer;
            }
        } else {
            throw new Error(`${historyFile}: no such step: ${step}`);
        }
        if (step === gives.at(-1) && frames.at(-1)[0] === 'dealookujPamet') leave();
    }
    if (refused) leave();
    frames[0][2].matice = refused ? 'nullptr' : pointer;
    write(refused ? lines.flushRefused : lines.flush);
    const status = refused ? -1 : 0;
    add([`main returned ${status}; a POSIX shell shows ${status & 255}`], refused ? lines.returnRefused : lines.returnZero,
        (s) => { s.status = status; });
    return steps;
}

// The site folder, and nothing else, over HTTP; what it sends is counted.
let serve = 'plain'; // or 'slow' (the module waits) or 'broken' (no module)
let release = () => {};
// Under faulty/NAME/, the page built from the copy of the source with that
// mistake: its module, line table and source, and the page's own files.
const faulty = join(webDir, 'faulty');
const fetches = []; // each path asked for, in turn
const server = await serveFiles(async (asked) => {
    fetches.push(asked);
    const [, mistake, file] = /^\/faulty\/([a-z-]+)\/(.*)$/.exec(asked) ?? [];
    const path = mistake === undefined ? resolve(site, '.' + asked)
        : /^(matice\.wasm\.gz|lines\.json\.gz|main\.cpp\.gz)$/.test(file) ? join(faulty, mistake, file) : resolve(site, file);
    if (mistake === undefined && path !== site && !path.startsWith(site + sep)) throw new Error('outside');
    if (path.endsWith('.wasm.gz') && serve === 'broken') throw new Error('broken');
    if (path.endsWith('.wasm.gz') && serve === 'slow') await new Promise((done) => { release = done; });
    return path;
});
const { base } = server;

const { browser, close } = await startChromium(npmTree, chromium);

// What the reader sees now.
const seen = (page) => page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent;
    const svg = document.getElementById('drawing');
    const blocks = [...svg.querySelectorAll('g.block')].map((g) => ({
        name: g.querySelector('.label')?.textContent,
        size: g.querySelector('.size')?.textContent, gap: g.querySelector('.gap')?.textContent,
        address: g.querySelector('.address')?.textContent,
        words: [...g.querySelectorAll('text')].filter((t) => getComputedStyle(t).textAnchor === 'middle')
            .map((t) => t.textContent),
        dashed: [...g.querySelectorAll('rect')].every((r) => getComputedStyle(r).strokeDasharray !== 'none'),
    }));
    const paths = [...svg.querySelectorAll('path')].filter((p) => p.getAttribute('marker-end'));
    // The array's arrows, and those of the stack's pointers, named left of the heap.
    const ofStack = (p) => p.classList.contains('local');
    const arrows = paths.filter((p) => !ofStack(p)).map((p) => getComputedStyle(p).strokeDasharray !== 'none');
    // Where each arrow starts and ends on the screen: in which block, at
    // which of its cells (counted from 0), within a pixel.
    const cells = [...svg.querySelectorAll('g.block')].flatMap((g) => [...g.querySelectorAll('rect')]
        .map((r, k) => ({ name: g.querySelector('.label')?.textContent, k, box: r.getBoundingClientRect() })));
    const onScreen = (p, at) => {
        const q = p.getPointAtLength(at), m = p.getScreenCTM();
        return { x: m.a * q.x + m.c * q.y + m.e, y: m.b * q.x + m.d * q.y + m.f };
    };
    const cellAt = ({ x, y }) => cells.find(({ box }) => x >= box.left - 1 && x <= box.right + 1 &&
        y >= box.top - 1 && y <= box.bottom + 1);
    const aims = paths.filter((p) => !ofStack(p)).map((p) => [onScreen(p, 0), onScreen(p, p.getTotalLength())]
        .map(cellAt).map((c) => (c ? `${c.name}[${c.k}]` : 'nowhere')).join(' to '));
    const named = [...svg.querySelectorAll('text.local')].map((t) => t.textContent);
    const stackAims = paths.filter(ofStack).map((p, k) => {
        const c = cellAt(onScreen(p, p.getTotalLength()));
        return `${named[2 * k]}: ${named[2 * k + 1]} to ${c ? `${c.name}[${c.k}]` : 'nowhere'}` +
            (getComputedStyle(p).strokeDasharray !== 'none' ? ', dashed' : '');
    });
    // How close two arrows come, in px: points every 2 units along each.
    const points = paths.map((p) => Array.from({ length: Math.ceil(p.getTotalLength() / 2) + 1 },
        (_, k) => onScreen(p, Math.min(2 * k, p.getTotalLength()))));
    let closest = Infinity;
    for (let a = 0; a < points.length; a++)
        for (let b = a + 1; b < points.length; b++)
            for (const u of points[a]) for (const v of points[b]) closest = Math.min(closest, Math.hypot(u.x - v.x, u.y - v.y));
    // A line is marked by its colour, unlike the others'.
    const plainLine = document.querySelector('#source li:not([aria-current])');
    const lineColor = plainLine && getComputedStyle(plainLine).backgroundColor;
    const marked = [...document.querySelectorAll('#source li')].flatMap((li, i) =>
        (li.getAttribute('aria-current') && getComputedStyle(li).backgroundColor !== lineColor ? [i + 1] : []));
    const current = [...document.querySelectorAll('#history [aria-current]')];
    // Whether the entry shown lies within the history's box, as scrolled.
    const box = document.getElementById('history').getBoundingClientRect();
    const shownEntry = current[0]?.getBoundingClientRect();
    return {
        // (or, taller than the box, from the box's top)
        entryInBox: !shownEntry || (shownEntry.top >= box.top - 1 && shownEntry.bottom <= box.bottom + 1) ||
            (shownEntry.height > box.height && Math.abs(shownEntry.top - box.top) <= box.height / 3),
        position: text('position'), calls: text('calls'), status: text('status'), stdout: text('stdout'), buffer: text('buffer'),
        stack: [...document.querySelectorAll('#stack li')].map((li) => li.textContent.replace(/0x[0-9a-f]+/g, '0x\u2026')),
        stderr: text('stderr'), caption: text('caption'), notice: text('notice'), marked,
        current: current.map((li) => li.textContent),
        // How each entry looks beside its words: ticked (done), marked ▶
        // (shown), or neither (to come); a mark is seen when it has a colour.
        looks: [...document.querySelectorAll('#history button')].map((b) => {
            const seen = (part) => {
                const style = getComputedStyle(b, part);
                return !/^rgba\(.*, 0\)$|^transparent$/.test(style.color) ? style.content : '';
            };
            const marks = seen('::before') + seen('::after');
            return marks.includes('\u2713') && marks.includes('\u25b6') ? 'both' : marks.includes('\u2713') ? 'ticked'
                : marks.includes('\u25b6') ? 'marked' : 'to come';
        }),
        history: [...document.querySelectorAll('#history li')].map(
            (li) => li.textContent), blocks,
        faults: [...document.querySelectorAll('#history li')].flatMap((li, k) => (li.classList.contains('fault') ? [k] : [])), arrows, aims, stackAims, closest, focus: document.activeElement?.tagName,
        focusId: document.activeElement?.id, focusText: document.activeElement?.textContent,
        focusCurrent: document.activeElement?.getAttribute('aria-current'),
        // Disabled as a reader is told: by the attribute or by aria-disabled.
        buttons: ['first', 'back', 'forward', 'last'].map((id) => ({ label: text(id),
            disabled: document.getElementById(id).disabled ||
                document.getElementById(id).getAttribute('aria-disabled') === 'true' })),
        options: [...document.getElementById('refuse').options].map((o) => o.textContent),
        selected: document.getElementById('refuse').selectedOptions[0]?.textContent,
        search: location.search,
        intro: document.querySelector('header p').textContent.replace(/\s+/g, ' '),
    };
});

const ready = (page) => page.waitForFunction(() => ['ready', 'failed'].includes(document.body.dataset.state),
    { timeout: 30000 });
// A page on which an error thrown or logged is a failure, except for a
// resource it was meant not to get.
async function newPage(name, unfetched = /404/) {
    const page = await browser.newPage();
    page.on('pageerror', (error) => failures.push(`${name}: the page threw: ${error.message}`));
    page.on('console', (entry) => {
        if (entry.type() === 'error' && !unfetched.test(entry.text()))
            failures.push(`${name}: the page logged an error: ${entry.text()}`);
        if (entry.type() === 'log') failures.push(`${name}: the page logged: ${entry.text()}`);
    });
    return page;
}
const axe = async (page, what) => {
    await page.evaluate(axeSource);
    const found = await page.evaluate(async () => (await window.axe.run(document)).violations.map(
        (v) => `${v.id}: ${v.nodes.slice(0, 2).map((n) => n.target.join(' ')).join(', ')}`));
    same(found, [], `${what}: axe-core`);
};

// Texts of the drawing that run into each other.
const clashes = (page) => page.evaluate(() => {
    const texts = [...document.querySelectorAll('#drawing text')].map((text) => [text.textContent, text.getBoundingClientRect()]);
    return texts.flatMap(([a, r], i) => texts.slice(i + 1).filter(([, q]) =>
        Math.min(r.right, q.right) - Math.max(r.left, q.left) > 1 &&
        Math.min(r.bottom, q.bottom) - Math.max(r.top, q.top) > 1).map(([b]) => `"${a}" and "${b}"`));
});

// What is wrong with the closed menu, each option chosen in turn: cut,
// narrower than a copy of it that holds that option alone at its own width
// and than the controls' line (the most it can take); and on a short
// screen, where it is as wide as its option, wider than that copy, or under
// its label where the two fit the line, the label wrapped at its words.
const menuFaults = (page) => page.evaluate(() => {
    // A short screen as page.css has it: its one rule on the screen's height.
    const rule = [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules])
        .find((r) => r instanceof CSSMediaRule && r.conditionText.includes('max-height'));
    const short = matchMedia(rule.conditionText).matches;
    const menu = document.getElementById('refuse');
    const label = document.querySelector('label[for="refuse"]');
    const controls = document.getElementById('controls');
    const [line, gap] = [controls.clientWidth, parseFloat(getComputedStyle(controls).columnGap)];
    const box = (element) => element.getBoundingClientRect();
    const measured = (element, css, content) => {
        const copy = element.cloneNode(false);
        copy.removeAttribute('id');
        copy.style.cssText = `position: absolute; visibility: hidden; ${css}`;
        copy.append(content);
        element.after(copy);
        const { width } = box(copy);
        copy.remove();
        return width;
    };
    const wrapped = measured(label, 'width: min-content', label.textContent);
    const chosen = menu.value;
    const faults = [...menu.options].flatMap((option) => {
        menu.value = option.value;
        const needed = measured(menu, 'width: auto; max-width: none; field-sizing: fixed', option.cloneNode(true));
        const shown = box(menu).width;
        const beside = box(label).bottom > box(menu).top && box(menu).bottom > box(label).top;
        const said = `"${option.textContent}" ${shown.toFixed(0)} px wide, needing ${needed.toFixed(0)}`;
        return [[shown + 1 < Math.min(needed, line), 'cut'], [short && shown > needed + 1, 'wider'],
            [short && !beside && wrapped + gap + needed <= line, 'under its label']]
            .filter(([wrong]) => wrong).map(([, what]) => `${said}: ${what}`);
    });
    menu.value = chosen;
    return faults;
});

// What a screen reader is told of one element.
const told = async (page, selector) => page.accessibility.snapshot({ root: await page.$(selector) });

// A page with no run to show still names its drawing, and axe-core finds
// nothing wrong with it.
async function unfinished(page, what) {
    check((await told(page, '#drawing'))?.name, `${what}, the drawing has no name`);
    await axe(page, what);
}

// One step as the reader must see it.
function compare(have, want, step, total, addresses, what) {
    same(have.position, `step ${step} of ${total}`, `${what}: the position`);
    same(have.stack, step === 0 ? [] : want.stack, `${what}: the stack`);
    if (step === 0) {
        same(have.marked, [], `${what}: the source line marked before the first step`);
        same(have.current, [], `${what}: the history entry marked before the first step`);
    } else {
        same(have.marked, [want.line], `${what}: the source line marked`);
        same(have.current.length, 1, `${what}: history entries marked`);
        check(have.entryInBox, `${what}: the history entry shown is scrolled out of its box`);
        const entry = have.current[0]?.replace(/0x[0-9a-f]+/g, '0x\u2026');
        for (const words of want.words)
            check(entry?.includes(words.replace(/0x$/, '0x\u2026')), `${what}: the history entry "${entry}" lacks "${words}"`);
    }
    same(have.looks, Array.from({ length: total }, (_, i) => (i < step - 1 ? 'ticked' : i === step - 1 ? 'marked' : 'to come')),
        `${what}: how the history's entries look`);
    same(have.stdout, want.written, `${what}: standard output as written`);
    same(have.buffer, want.printed.slice(want.written.length), `${what}: stdio's buffer`);
    same(have.stderr, '', `${what}: standard error`);
    same(have.status, want.status === null ? 'main has not returned yet.'
        : `main returned ${want.status}; a POSIX shell shows ${want.status & 255}`, `${what}: the status`);
    const held = [...want.blocks.values()].filter((b) => !b.freed).length;
    const freed = want.blocks.size - held;
    const blocks = (n) => `${n} block${n === 1 ? '' : 's'}`;
    check(have.caption.endsWith(`${blocks(held)} held, ${freed === 0 ? 'none' : blocks(freed)} given back.`),
        `${what}: the caption "${have.caption}"`);
    const drawn = Object.fromEntries(have.blocks.map((b) => [b.name, b]));
    same(Object.keys(drawn).sort(), [...want.blocks.keys()].sort(), `${what}: the blocks drawn`);
    let arrows = [];
    for (const [name, block] of want.blocks) {
        const d = drawn[name];
        if (!d) continue;
        same(d.dashed, block.freed, `${what}: ${name} drawn dashed`);
        const words = block.freed ? [] : block.words.map((w) => (w.startsWith('row ') ? addresses[Number(w.slice(4))] : w));
        same(d.words, words, `${what}: the words of ${name}`);
        if (name === 'matice' && !block.freed) {
            const slots = block.words.flatMap((w, i) => (w.startsWith('row ') ? [[i, Number(w.slice(4))]] : []));
            arrows = slots.map(([, row]) => want.blocks.get(`matice[${row}]`).freed);
            same(have.aims, slots.map(([i, row]) => `matice[${i}] to matice[${row}][0]`), `${what}: where the arrows go`);
        }
    }
    same(have.arrows, arrows, `${what}: the arrows (dashed or not)`);
    // Each of the stack's pointers that holds a block, named, with its arrow
    // onto the block's first word, dashed once the block is given back.
    const pointers = step === 0 ? [] : want.stack.flatMap((frame) => [...frame.matchAll(
        /(\w+) = 0x\u2026 \(\u2192 (matice(?:\[\d+\])?)(, given back)?\)/g)]
        .map(([, name, block, back]) => `${frame.split(',')[0]}: ${name} to ${block}[0]${back ? ', dashed' : ''}`));
    same(have.stackAims, pointers, `${what}: the stack's pointers drawn`);
}

// The run's own record: the page's runner (web/site/run.js) run here, under
// node, on the module that the page in `dir` shows (site/, or faulty/NAME/),
// with request `refuse` refused. What the page says of a step is read
// against it: its kind, line, block, request and size, and the bytes printed
// and written by then.
const records = new Map();
const recordOf = (dir, refuse) => {
    const key = `${dir} ${refuse}`;
    if (!records.has(key)) records.set(key, (async () => {
        const bytes = gunzipSync(await readFile(join(dir, 'matice.wasm.gz')));
        const table = JSON.parse(gunzipSync(await readFile(join(dir, 'lines.json.gz'))).toString('utf8'));
        const ran = await run(await WebAssembly.compile(bytes), refuse,
            { rows: table.rows, functions: table.functions, codeStart: codeStart(bytes) });
        const byEvent = ran.events ?? ran.steps;
        if (!Array.isArray(byEvent) || !Array.isArray(ran.lines)) throw new Error('run.js: a run without its steps');
        return { ...ran, refuse, byEvent, byLine: ran.lines };
    })());
    return records.get(key);
};
const hexOf = (address) => `0x${(address >>> 0).toString(16)}`;
const nameOf = (request) => (request === 1 ? 'matice' : `matice[${request - 2}]`);
const roleOf = (request) => (request === 1 ? 'matice, the array of row pointers' : `matice[${request - 2}], row ${request - 2}`);
const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const countOf = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;
const utf8 = new TextDecoder();
const bytesIn = (text) => new TextEncoder().encode(text).length;
// A C string literal's text.
const unquoted = (literal) => literal.replace(/\\(.)/g, (_, c) => (c === 'n' ? '\n' : c));

// What the record holds after step k of `shown`: each block obtained, by
// address, with its request and size, and whether given back.
function blocksOf(shown, k) {
    const blocks = new Map();
    for (const s of shown.slice(0, k)) {
        if (s.kind === 'request') blocks.set(s.block, { block: s.block, size: s.size, request: s.request, freed: false });
        if (s.kind === 'release' && blocks.has(s.block)) blocks.get(s.block).freed = true;
    }
    return [...blocks.values()].sort((a, b) => a.block - b.block);
}
// The steps that go wrong: any kind but those of a run that goes right, a
// release of no block held (but free(NULL)), and main's return with a block
// still held.
const ordinary = ['request', 'refused', 'store', 'print', 'release', 'write', 'call', 'leave', 'return', 'line'];
const wrongAt = (shown) => shown.findIndex((s, k) => !ordinary.includes(s.kind) ||
    (s.kind === 'release' && s.block !== 0 && !blocksOf(shown, k).some((b) => b.block === s.block && !b.freed)) ||
    (s.kind === 'return' && blocksOf(shown, k).some((b) => !b.freed)));
// The step that made request r.
const madeBy = (shown, r) => shown.findIndex((s) => (s.kind === 'request' || s.kind === 'refused') && s.request === r);

// Each number that the page's words give, by the words around it, and what
// the record says it must be: `said(match, k, shown, record)` gives what is
// wrong, or nothing, of step k (from 0) of `shown`, the steps numbered as
// the page shows them.
const sayings = [
    [/^malloc\((\d+)\) returned (0x[0-9a-f]+), for (.+?): request (\d+), nothing stored/, ([, size, address, role, r], s) =>
        s.kind === 'request' && s.size === +size && hexOf(s.block) === address && s.request === +r && roleOf(+r) === role],
    [/^malloc\((\d+)\) refused: request (\d+), for (.+?), returned NULL/, ([, size, r, role], s) =>
        s.kind === 'refused' && s.size === +size && s.request === +r && roleOf(+r) === role],
    // A release's request: that of the block at its address.
    [/^free\((0x[0-9a-f]+)\) gave back (.+?) \(request (\d+)\)$/, ([, address, role, r], s, k, shown) => {
        const made = shown.slice(0, k).findLast((m) => m.kind === 'request' && hexOf(m.block) === address);
        return s.kind === 'release' && made?.request === +r && roleOf(+r) === role;
    }],
    // A print's bytes: its text's, and what the record's printed grew by.
    [/^printf put "((?:[^"\\]|\\.)*)".* in stdio's buffer \((\d+) bytes?\), not yet written$/, ([, text, n], s, k, shown, record) => {
        const from = shown[k - 1]?.printed ?? 0;
        return s.kind === 'print' && bytesIn(unquoted(text)) === +n && s.printed - from === +n &&
            utf8.decode(record.printed.slice(from, s.printed)) === unquoted(text);
    }],
    // A write's bytes, and of those, what waited in stdio's buffer before it.
    [/the system's write sent (\d+) bytes? to standard (output|error)'s file: "((?:[^"\\]|\\.)*)"(?:, the (\d+) bytes? that waited in stdio's buffer and then the (\d+) bytes? that this printf put, which never waited)?$/,
        ([, n, file, text, waited, put], s, k, shown) => {
            const before = shown[k - 1] ?? { out: 0, err: 0, printed: 0 };
            const grew = file === 'output' ? s.out - before.out : s.err - before.err;
            return s.kind === 'write' && grew === +n && bytesIn(unquoted(text)) === +n &&
                (waited === undefined || (+waited === before.printed - before.out && +waited + +put === +n && +put > 0));
        }],
    [/^main returned (-?\d+); a POSIX shell shows (\d+)/, ([, status, shown], s, k, steps, record) =>
        s.kind === 'return' && record.status === +status && (record.status & 255) === +shown],
    [/^(\w+) returns to (\w+), line (\d+)$/, ([, , caller, line], s) =>
        s.kind === 'leave' && s.stack.at(-1)?.name === caller && s.stack.at(-1)?.line === +line],
    // Where a block came from, and where one was given back.
    [/(?:malloc|calloc)\((\d+)\) at step (\d+), line (\d+) \(request (\d+)\)/g, ([, size, at, line, r], s, k, shown) => {
        const made = shown[at - 1];
        return madeBy(shown, +r) === at - 1 && made.size === +size && made.line === +line;
    }],
    [/(\w+), for (\d+) bytes?, at step (\d+), line (\d+) \(request (\d+)\)/g, ([, , size, at, line, r], s, k, shown) => {
        const made = shown[at - 1];
        return madeBy(shown, +r) === at - 1 && made.size === +size && made.line === +line;
    }],
    [/given back at step (\d+), line (\d+)/g, ([, at, line], s, k, shown) =>
        shown[at - 1]?.kind === 'release' && shown[at - 1].line === +line && shown[at - 1].block === s.block && at - 1 < k],
    [/(\w+) returned at step (\d+)/g, ([, name, at], s, k, shown) => +at <= k + 1 &&
        (name === 'main' || (shown[at - 1]?.kind === 'leave' && shown[at - 1].name === name))],
    // What a block past whose end a step reaches is room for.
    [/its (\d+) bytes?, asked for by \w+\((\d+)\)[^;]*?\(request (\d+)\), are room for (\d+) (?:ints?|pointers?)(?: and (\d+) bytes? more)?/,
        ([, n, size, r, whole, rest], s, k, shown) => {
            const made = shown[madeBy(shown, +r)];
            return made?.size === +n && +size === +n && +whole === Math.floor(+n / 4) && (rest === undefined ? +n % 4 === 0 : +rest === +n % 4);
        }],
    [/; (\d+) bytes? that printf put still wait in stdio's buffer/, ([, n], s) => s.kind === 'trap' && s.printed - s.out === +n],
    [/its code had called the page back (\d+) times/, ([, n], s) => s.kind === 'stopped' && +n === budget.calls],
    [/more calls than the (\d+) that the page follows/, ([, n], s) => s.kind === 'stopped' && +n === budget.depth],
];
// What is wrong with the numbers of `text`, which speaks of step k of `shown`.
function misread(text, k, shown, record) {
    const s = shown[k];
    const said = s.line ? text.slice(`line ${s.line}: `.length) : text.replace(/^the page's runner: /, '');
    const wrong = [];
    if (s.line ? !text.startsWith(`line ${s.line}: `) : !text.startsWith('the page\'s runner: ')) wrong.push(`not at line ${s.line}`);
    for (const [pattern, right] of sayings)
        for (const match of pattern.global ? said.matchAll(pattern) : [pattern.exec(said)].filter(Boolean))
            if (!right(match, s, k, shown, record)) wrong.push(`"${match[0]}"`);
    return wrong;
}

// Every step of the run shown, read in the page: what each pane, the
// caption, the notice and the drawing's labels and words say at it.
const walk = (page) => page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const total = Number(/(\d+)\D*$/.exec($('position').textContent)[1]);
    const now = () => ({ position: $('position').textContent, status: $('status').textContent,
        notice: $('notice').textContent, caption: $('caption').textContent, stdout: $('stdout').textContent,
        buffer: $('buffer').textContent, stderr: $('stderr').textContent, description: $('drawing-text').textContent,
        note: $('drawing').querySelector('.note')?.textContent ?? null,
        blocks: [...$('drawing').querySelectorAll('g.block')].map((g) => Object.fromEntries(['title', 'gap', 'address',
            'label', 'size'].map((part) => [part, g.querySelector(part === 'title' ? 'title' : `.${part}`)?.textContent ?? null]))) });
    $('first').click();
    const steps = [now()];
    for (let k = 1; k <= total; k++) {
        $('forward').click();
        steps.push(now());
    }
    return { steps, history: [...$('history').children].map((li) => li.textContent),
        options: [...$('refuse').options].map((option) => option.textContent) };
});

// The walk of a run, read against its record: `shown`, its steps by event
// or by line; `narrow`, whether the drawing is drawn narrow (a gap named by
// its size alone).
function readWalk(walked, record, shown, narrow, what) {
    const total = shown.length;
    if (!same(walked.history.length, total, `${what}: steps in the history`)) return;
    walked.history.forEach((entry, k) => {
        const wrong = misread(entry, k, shown, record);
        check(wrong.length === 0, `${what}, step ${k + 1}: the history entry "${entry}" says ${wrong.join(', ')}`);
    });
    const end = shown.findIndex((s) => s.kind === 'return');
    const trap = shown.findIndex((s) => s.kind === 'trap');
    const fault = wrongAt(shown);
    const notice = [
        ...(record.refuse > record.requests ? [`The run makes only ${countOf(record.requests, 'request')}: request ${
            record.refuse} is never made, so nothing is refused.`] : []),
        ...(fault >= 0 ? [`This run goes wrong at step ${fault + 1}, line ${shown[fault].line}, in `] : [])];
    walked.steps.forEach((have, k) => {
        const at = `${what}, step ${k}`;
        const s = shown[k - 1] ?? { out: 0, err: 0, printed: 0 };
        same(have.position, `step ${k} of ${total}`, `${at}: the position`);
        // The status: main's return once made, a trap's line once met, where
        // the page stopped the run, and at the end what the heap wrapper found.
        let status = end >= 0 && k > end ? walked.history[end].replace(/^line \d+: /, '') : 'main has not returned yet.';
        if (trap >= 0 && k > trap) status = `main did not return: the module stopped at line ${shown[trap].line}.`;
        if (k === total && s.kind === 'stopped') status = `main did not return: the page stopped it at line ${s.line}.`;
        if (k === total && record.code !== null && record.code !== record.status)
            status += `; the page's heap wrapper found a fault (on standard error), and the module exited ${record.code}`;
        same(have.status, status, `${at}: the status`);
        // The notice, of the run: its parts, the fault's with its step, line and words.
        const wanted = new RegExp(`^${notice.map((part) => escape(part) + (part.endsWith(' in ') ? `.+: ${
            escape(walked.history[fault].slice(`line ${shown[fault].line}: `.length))}\\.` : '')).join(' ')}$`);
        check(wanted.test(have.notice), `${at}: the notice "${have.notice}", expected ${wanted}`);
        same([have.stdout, have.buffer, have.stderr], [utf8.decode(record.out.slice(0, s.out)),
            utf8.decode(record.printed.slice(s.out, s.printed)), utf8.decode(record.err.slice(0, s.err))],
        `${at}: standard output, stdio's buffer and standard error`);
        // The caption: the step's words, and the blocks held and given back.
        const blocks = blocksOf(shown, k);
        const held = blocks.filter((b) => !b.freed).length;
        const state = `${countOf(held, 'block')} held, ${held === blocks.length ? 'none' : countOf(blocks.length - held, 'block')} given back.`;
        same(have.caption, k === 0 ? `Before the first step: ${state}` : `After ${walked.history[k - 1]}: ${state}`, `${at}: the caption`);
        // The drawing: each block's labels and title, the gap above it, and
        // its words; or why none is drawn.
        const refused = shown.slice(0, k).find((m) => m.kind === 'refused');
        if (blocks.length === 0)
            same(have.note, refused ? `request ${refused.request} was refused: nothing is held` : 'nothing obtained yet', `${at}: the drawing's words`);
        let reach = null; // the highest end of the blocks above
        same(have.blocks.map((b) => b.address), blocks.map((b) => hexOf(b.block)), `${at}: the blocks drawn`);
        blocks.forEach((b, i) => {
            const drawn = have.blocks[i];
            if (!drawn) return;
            const gap = reach !== null && b.block > reach ? b.block - reach : 0;
            reach = Math.max(reach ?? 0, b.block + b.size);
            same([drawn.label, drawn.size, drawn.title], [nameOf(b.request), countOf(b.size, 'byte'),
                `${roleOf(b.request)}: ${countOf(b.size, 'byte')} at ${hexOf(b.block)}, from request ${b.request}${b.freed ? ', given back' : ''}`],
            `${at}: the labels of ${nameOf(b.request)}`);
            const [, bytes, guard, rest] = /^a gap of (\d+) bytes?(?:: (\d+) guard, (\d+) the allocator's)?$/.exec(drawn.gap ?? '') ?? [];
            // (In the narrow drawing, where the labels of the row above reach
            // down into it, a gap is not named.)
            check(gap === 0 ? drawn.gap === null : (narrow && drawn.gap === null) || (+bytes === gap &&
                (narrow || gap <= 16 ? guard === undefined : +guard === 16 && +guard + +rest === gap)),
            `${at}: above ${nameOf(b.request)}, "${drawn.gap}" for a gap of ${gap} bytes`);
        });
        for (const b of blocks)
            check(have.description.includes(`${roleOf(b.request)}, ${countOf(b.size, 'byte')} at ${hexOf(b.block)}${b.freed ? ': given back' : ''}`),
                `${at}: the drawing's words "${have.description}" lack ${nameOf(b.request)}`);
    });
}

// The refusal menu against the records of every run it offers: each
// request's role and size, the one past the last, and each run that goes
// wrong marked with its step, as the steps shown (`by`) number it.
function readMenu(options, ran, what, by = 'byEvent') {
    const [plainRun] = ran;
    const made = plainRun.byEvent.filter((s) => s.kind === 'request' || s.kind === 'refused');
    const wrong = (r) => {
        const at = wrongAt(ran[r][by]);
        return at >= 0 ? `: goes wrong at step ${at + 1}` : '';
    };
    same(options, ['none' + wrong(0), ...made.map((s) => `${s.request}: ${roleOf(s.request)} (${s.via && s.via !== 'malloc'
        ? `${s.via}, ${countOf(s.size, 'byte')}` : `malloc(${s.size})`})${wrong(s.request)}`),
    `${made.length + 1}: past the last request (the run makes ${made.length})${wrong(made.length + 1)}`], `${what}: the menu`);
}

// Each event's first and last step by line: the steps by line that are not
// a line's alone, in turn, up to the one whose state is the event's.
function spans(record) {
    const { byEvent, byLine } = record;
    const state = (s) => JSON.stringify([s.kind, s.line, s.printed, s.out, s.err, [...s.view]]);
    let k = 0;
    return byEvent.map((event) => {
        while (k < byLine.length && byLine[k].kind === 'line') k++;
        const first = k;
        while (k < byLine.length && state(byLine[k]) !== state(event)) k++;
        return { first, last: k++ };
    });
}

// The switch between the steps by event and by line, from a step of each
// kind that the run has, and back: by line, an event's last line; by
// event, the event that a line is part of (or the last before it).
async function switches(page, url, record, switched, what) {
    const span = spans(record);
    check(span.every(({ last }) => last < record.byLine.length), `${what}: steps by event that no step by line ends`);
    const eventOf = (n) => span.filter(({ first }) => first < n).length; // of step n by line
    const kinds = (list) => [...new Set(list.map((s) => s.kind))].map((kind) => list.findIndex((s) => s.kind === kind) + 1);
    // A step of each kind, and one inside an event of several lines.
    const inside = span.findIndex(({ first, last }) => last > first + 1);
    for (const [from, steps] of [['event', kinds(record.byEvent)],
        ['line', [...kinds(record.byLine), ...(inside >= 0 ? [span[inside].first + 2] : [])]]]) {
        for (const n of steps) {
            const kind = (from === 'event' ? record.byEvent : record.byLine)[n - 1].kind;
            if (switched.has(`${from} ${kind}`) && n !== span[inside]?.first + 2) continue;
            switched.add(`${from} ${kind}`);
            await page.goto(`${url}&step=${n}${from === 'line' ? '&by=line' : ''}`);
            await ready(page);
            await page.click('#by-line');
            const there = from === 'event' ? span[n - 1].last + 1 : eventOf(n);
            const total = from === 'event' ? record.byLine.length : record.byEvent.length;
            const have = await seen(page);
            same(have.position, `step ${there} of ${total}`, `${what}: step ${n} by ${from} (${kind}), then the switch`);
            // The notice names the step that goes wrong as the steps now shown number it.
            const fault = wrongAt(from === 'event' ? record.byLine : record.byEvent);
            check(fault < 0 || have.notice.includes(`goes wrong at step ${fault + 1}, line `),
                `${what}: step ${n} by ${from} (${kind}), then the switch: the notice "${have.notice}", expected step ${fault + 1}`);
            await page.click('#by-line');
            const back = from === 'event' ? n : span[there - 1]?.last + 1 || 0;
            same((await seen(page)).position, `step ${back} of ${(from === 'event' ? record.byEvent : record.byLine).length}`,
                `${what}: step ${n} by ${from} (${kind}), then the switch twice`);
        }
    }
}

// How each control looks: disabled by its computed style (a dashed border,
// a muted colour, or faded), as a reader sees it, not by its attributes.
const looks = (page) => page.evaluate(() => {
    const body = getComputedStyle(document.body).color;
    return Object.fromEntries(['first', 'back', 'forward', 'last', 'refuse', 'edit'].map((id) => {
        const style = getComputedStyle(document.getElementById(id));
        return [id, style.borderTopStyle === 'dashed' || style.color !== body || Number(style.opacity) < 1 ? 'disabled' : 'enabled'];
    }));
});

// What the plain run makes, and the runs that the menu offers: none
// refused, each request, one past the last.
const plain = expected(0);
const requests = plain.filter((s) => s.words[0].startsWith('malloc(')).length;
const cases = Array.from({ length: requests + 2 }, (_, k) => k);

// The mistakes of tests/mistakes.txt (its comment gives the columns).
const table = (await readFile(join(dirname(sourceFile), '..', 'tests', 'mistakes.txt'), 'utf8'))
    .split('\n').filter((line) => /^[a-z]/.test(line)).map((line) => {
        const [name, , refuse, wrong, , at, causes, ...words] = line.split('\t');
        return { name, refuse: Number(refuse), wrong: wrong === '-' ? [] : wrong.split(' ').map(Number),
            at: at === '-' ? null : at, causes: causes === '-' ? [] : causes.split(' && '),
            words: words.filter((w) => w !== '-') };
    });
check(table.length > 0 && table.every((row) => Number.isInteger(row.refuse) && row.wrong.every(Number.isInteger)),
    `tests/mistakes.txt: a line without its columns: ${JSON.stringify(table)}`);

async function checkTruth() {
    const page = await newPage('served');
    await page.setViewport({ width: 1280, height: 900 });
    const served = (await readdir(site, { recursive: true, withFileTypes: true })).filter((e) => e.isFile())
        .map((e) => relative(site, join(e.parentPath ?? e.path, e.name))).sort();
    // What an edit needs, fetched only when one is run: the compile worker,
    // its modules and the compiler (clang/).
    const ofEdit = /^(lab\.(js|css)|compile\.js|offline\.js|build\.js|dwarf\.js|clang\/(bundle\.js|build\.json|llvm[-.\w]*\.gz|kit\/[-.\w]+))$/;
    const unexpected = served.filter((f) => !ofEdit.test(f) &&
        !/^(index\.html|page\.(css|js)|run\.js|draw\.js|faults\.js|worker\.js|wasi\.js|words\.js|(main\.cpp|lines\.json|matice\.wasm|run\.js|wasi\.js)\.gz)$/.test(f) &&
        !languages.some((language) => f === `${language}.json.gz`));
    same(unexpected, [], 'files in the served folder that are not the page\'s');
    // One load in each language, counted: each of them once, but the other
    // languages' catalogs, the words of what goes wrong, for a run that goes
    // right, run.js and wasi.js, which the worker takes compressed (the
    // one-file page carries them as they are), and what an edit needs.
    // English last, the page that the rest of this part reads.
    for (const language of [...languages.filter((other) => other !== 'en'), 'en']) {
        server.sent = 0;
        await page.goto(`${base}index.html${language === 'en' ? '' : `?lang=${language}`}`);
        await ready(page);
        check(server.sent <= 120 * 1024, `one load of the page in ${language} downloads ${server.sent} bytes, more than 120 KB`);
        const sizes = await Promise.all(served.filter((f) => ![...languages.filter((other) => other !== language)
            .map((other) => `${other}.json.gz`), 'faults.js', 'run.js', 'wasi.js'].includes(f) &&
            !ofEdit.test(f)).map(async (f) => (await stat(join(site, f))).size));
        same(server.sent, sizes.reduce((sum, size) => sum + size, 0),
            `one load in ${language}: the bytes sent, against the page's files but those unfetched`);
    }

    // The menu, and each run stepped through with Forward and Back.
    same((await seen(page)).options, ['none',
        ...Array.from({ length: requests }, (_, k) => k === 0 ? `1: matice, the array of row pointers (malloc(${4 * R}))`
            : `${k + 1}: matice[${k - 1}], row ${k - 1} (malloc(${4 * S}))`),
        `${requests + 1}: past the last request (the run makes ${requests})`], 'the menu');
    const intro = (await seen(page)).intro;
    check(intro.includes(`a ${R} \u00d7 ${S} matrix as an array of ${R} row pointers, each pointing at a block of its ` +
        `own for that row's ${S} ints`), `the introduction names another shape: ${intro}`);
    for (const refuse of cases) {
        const what = refuse === 0 ? 'no refusal' : `request ${refuse} refused`;
        await page.select('#refuse', String(refuse));
        await ready(page);
        const want = expected(refuse);
        const total = want.length;
        let have = await seen(page);
        if (!same(have.history.length, total, `${what}: steps in the history`)) {
            failures.push(`${what}: the history reads:\n  ${have.history.join('\n  ')}`);
            continue;
        }
        const addresses = have.history.flatMap((h) => h.match(/returned (0x[0-9a-f]+), for matice\[\d+\]/)?.[1] ?? []);
        compare(have, { ...want[0], line: 0, words: [], printed: '', written: '', status: null, blocks: new Map() },
            0, total, addresses, `${what}, step 0`);
        same(have.buttons.map((b) => b.disabled), [true, true, false, false], `${what}, step 0: buttons disabled`);
        for (let step = 1; step <= total; step++) {
            await page.click('#forward');
            have = await seen(page);
            compare(have, want[step - 1], step, total, addresses, `${what}, step ${step}`);
        }
        same(have.buttons.map((b) => b.disabled), [false, false, true, true], `${what}, the last step: buttons disabled`);
        same(have.focusId, 'forward', `${what}: at the last step the focus`);
        same(have.search, `?refuse=${refuse}&step=${total}`, `${what}: the address`);
        // A run that holds nothing at its end says why, though the step
        // before its first said that nothing was obtained yet.
        if (refuse === 1)
            same(await page.$eval('#drawing .note', (note) => note.textContent), 'request 1 was refused: nothing is held',
                `${what}, the last step: the drawing's words`);
        // And back again, each step as it was: what a step undoes is undrawn.
        for (let step = total - 1; refuse === 0 && step >= 0; step--) {
            await page.click('#back');
            compare(await seen(page), step === 0 ? { ...want[0], line: 0, words: [], printed: '', written: '', status: null,
                blocks: new Map() } : want[step - 1], step, total, addresses, `${what}, back at step ${step}`);
        }
        if (refuse === 0) await page.click('#last');
        await page.click('#back');
        same((await seen(page)).position, `step ${total - 1} of ${total}`, `${what}: Back goes back one step`);
        await page.click('#first');
        same((await seen(page)).position, `step 0 of ${total}`, `${what}: Start goes to step 0`);
        await page.click('#last');
        same((await seen(page)).position, `step ${total} of ${total}`, `${what}: End goes to the last step`);
    }
    same((await seen(page)).buttons.map((b) => b.label), ['\u00ab Start', '\u25c0 Back', 'Forward \u25b6', 'End \u00bb'],
        'the buttons');

    // A step for every line that ran, if asked, against what C makes the
    // program run: the line that stores an element, and the one that
    // prints it, once per element, with the loops' counters at that
    // element's; the inner loop's line once more per row than its body;
    // the line that frees a row once per row. In a refusal, the call of
    // dealookujPamet with i the rows obtained, then return nullptr, then
    // main's test of what it got.
    const lineSteps = async (refuse) => {
        await page.goto(`${base}index.html?refuse=${refuse}&by=line`);
        await ready(page);
        await page.focus('#forward');
        const total = Number(/of (\d+)/.exec((await seen(page)).position)[1]);
        const all = [];
        for (let k = 1; k <= total; k++) {
            await page.keyboard.press('ArrowRight');
            all.push(await page.evaluate(() => ({
                line: [...document.querySelectorAll('#source li')].findIndex((li) => li.getAttribute('aria-current')) + 1,
                entry: document.querySelector('#history [aria-current]')?.textContent.replace(/0x[0-9a-f]+/g, '0x\u2026'),
                stack: [...document.querySelectorAll('#stack li')].map((li) => li.textContent.replace(/0x[0-9a-f]+/g, '0x\u2026')),
                tags: [...document.querySelectorAll('#drawing text.local')].map((tag) => tag.textContent),
                // Where the lowest block is drawn, in the drawing, and the drawing's size.
                heapAt: (() => {
                    const svg = document.getElementById('drawing');
                    const cell = svg.querySelector('g.block rect')?.getBoundingClientRect();
                    const box = svg.getBoundingClientRect();
                    return cell ? [cell.x - box.x, cell.y - box.y, box.width, box.height].map(Math.round).join(', ') : null;
                })(),
                drawnSize: (({ width, height }) => [width, height].map(Math.round).join(' x '))(
                    document.getElementById('drawing').getBoundingClientRect()),
                search: location.search })));
        }
        return all;
    };
    const counting = (all, line, name) => all.filter((step) => step.line === line)
        .map((step) => step.stack.find((frame) => frame.startsWith(`${name}, `)) ?? '');
    const innerLoop = (name) => source.findIndex((text, i) => i >= fn(name).from && /for \(int j = 0; j < s; j\+\+\)/.test(text)) + 1;
    const byLine = await lineSteps(0);
    same(byLine.at(-1).search, `?refuse=0&step=${byLine.length}&by=line`, 'by line: the address');
    // At each step, the stack's pointers that hold a block are those drawn
    // left of the heap, each as its frame's name and its own.
    const untagged = byLine.findIndex((step) => JSON.stringify(step.tags) !== JSON.stringify(step.stack.flatMap((frame) =>
        [...frame.matchAll(/(\w+) = 0x\u2026 \(\u2192 /g)].flatMap(([, name]) => [frame.split(',')[0], name]))));
    check(untagged < 0, `by line, step ${untagged + 1}: the stack's pointers drawn ${JSON.stringify(byLine[untagged]?.tags)
    } for the stack ${JSON.stringify(byLine[untagged]?.stack)}`);
    // The heap stays where it is drawn, and the drawing as large, while
    // blocks and calls come and go.
    same([...new Set(byLine.map((step) => step.heapAt).filter(Boolean))].length, 1,
        'by line: the places of the heap drawn and the sizes of the drawing');
    same([...new Set(byLine.map((step) => step.drawnSize))].length, 1,
        'by line: the sizes of the drawing, before its first block too');
    check(byLine.every((step) => functions.some((f) => step.line > f.from && step.line <= f.to)),
        'by line: a step marks a line outside every function\'s body');
    for (const [what, line, name, count, at] of [
        ['the fill', lines.fill, 'napln', R * S, (k) => [Math.floor(k / S), k % S]],
        ['the print of a number', lines.number, 'vypis', R * S, (k) => [Math.floor(k / S), k % S]],
        ["napln's inner loop", innerLoop('napln'), 'napln', R * (S + 1), (k) => [Math.floor(k / (S + 1)), k % (S + 1)]],
        ["vypis's inner loop", innerLoop('vypis'), 'vypis', R * (S + 1), (k) => [Math.floor(k / (S + 1)), k % (S + 1)]],
        ['the release of a row', lines.freeRow, 'dealookujPamet', R, (k) => [k]],
    ]) {
        const frames = counting(byLine, line, name);
        same(frames.length, count, `by line: steps at ${what}, line ${line}`);
        frames.forEach((frame, k) => {
            const [i, j] = at(k);
            check(frame.endsWith(j === undefined ? `, i = ${i}` : `, i = ${i}, j = ${j}`),
                `by line: ${what}, its step ${k + 1}: the frame "${frame}", expected i = ${i}${j === undefined ? '' : `, j = ${j}`}`);
        });
    }
    const fills = byLine.filter((step) => step.line === lines.fill);
    same(fills.map((step) => /= (-?\d+)$/.exec(step.entry)?.[1]), rows.flat(), 'by line: the values that the fill stores');
    // The same moment in the other steps: a line's store is in its row's
    // step, whose last line it is.
    const third = byLine.findIndex((step) => step.line === lines.fill) + 5;
    await page.goto(`${base}index.html?refuse=0&by=line&step=${third}`);
    await ready(page);
    await page.click('#by-line');
    const moment = await seen(page);
    check(moment.current[0]?.includes(`matice[0][0] to matice[0][${S - 1}]`) && !moment.search.includes('by='),
        `by line, step ${third}, then by event: "${moment.current[0]}" at ${moment.search}`);
    await page.click('#by-line');
    same((await seen(page)).position, `step ${byLine.findIndex((step) => step.entry?.includes(`matice[0][${S - 1}] = `)) + 1} of ${byLine.length}`,
        'by event, then by line again: the step of the row\'s last store');
    const refusal = await lineSteps(4);
    const returnNull = source.findIndex((text, i) => i + 1 > refusalCall && /return nullptr;/.test(text)) + 1;
    const test = source.findIndex((text, i) => i >= fn('main').from && /if \(matice == nullptr\)/.test(text)) + 1;
    const called = refusal.findIndex((step) => step.line === refusalCall && step.entry.includes('calls dealookujPamet'));
    const returning = refusal.findIndex((step, k) => k > called && step.line === returnNull);
    const tested = refusal.findIndex((step, k) => k > returning && step.line === test);
    check(called >= 0 && returning > called && tested > returning, `by line, request 4 refused: the steps at lines ${
        refusalCall}, ${returnNull} and ${test}, in that order: ${called + 1}, ${returning + 1}, ${tested + 1}`);
    same(refusal[called]?.stack, [`main, line ${calledFrom.alookujPamet}: a = ${R}, b = ${S}, matice = ?`,
        `alookujPamet, line ${refusalCall}: r = ${R}, s = ${S}, matice = 0x\u2026 (\u2192 matice), i = 2`,
        `dealookujPamet, line ${fn('dealookujPamet').from + 1}: matice = 0x\u2026 (\u2192 matice), r = 2`],
    'by line, request 4 refused: the stack at the refusal\'s call');
    same(refusal[tested]?.stack, [`main, line ${test}: a = ${R}, b = ${S}, matice = nullptr`],
        'by line, request 4 refused: the stack at main\'s test');

    // While the module loads the page says so and its controls wait; keys
    // pressed then do nothing; a module that cannot load is said.
    serve = 'slow';
    await page.goto(`${base}index.html`, { waitUntil: 'domcontentloaded' });
    await page.keyboard.press('ArrowRight');
    let have = await seen(page);
    check(have.status.startsWith('Loading'), `while loading, the status says "${have.status}"`);
    same(have.buttons.map((b) => b.disabled), [true, true, true, true], 'while loading, buttons disabled');
    const loadingLooks = await looks(page);
    delete loadingLooks.edit; // hidden until the program has come
    same(loadingLooks, { first: 'disabled', back: 'disabled', forward: 'disabled', last: 'disabled', refuse: 'disabled' },
        'while loading, how the controls look');
    await unfinished(page, 'while loading');
    serve = 'plain';
    release();
    await ready(page);
    same((await seen(page)).position, `step 0 of ${plain.length}`, 'after loading, the position');
    serve = 'broken';
    await page.goto(`${base}index.html`);
    await ready(page);
    have = await seen(page);
    check(have.status.includes('could not run the program') && have.status.includes('matice.wasm.gz'),
        `a module that cannot load: the status says "${have.status}"`);
    await unfinished(page, 'a module that cannot load');
    serve = 'plain';

    // The page in one file, opened from file://, fetches nothing.
    const file = await newPage('file');
    file.on('request', (request) => {
        if (!/^(file|data):/.test(request.url())) failures.push(`the file page asked for ${request.url()}`);
    });
    await file.goto(pathToFileURL(join(webDir, 'matice-page.html')).href + '?refuse=0');
    await ready(file);
    await file.click('#last');
    have = await seen(file);
    same(have.history.length, plain.length, 'the file page: steps in the history');
    same(have.stdout, listing, 'the file page: standard output at the end');
    same(have.status, 'main returned 0; a POSIX shell shows 0', 'the file page: the status at the end');
    same(have.marked, [plain.at(-1).line], 'the file page: the source line marked at the end');
    await axe(file, 'the file page');
    await file.click('#edit');
    check((await file.evaluate(() => document.getElementById('lab-note').textContent)).startsWith('This page in one file only shows'),
        'the file page does not say that it cannot run an edit');
    await file.close();

    // The served page opened from a file says why it shows nothing.
    const wrong = await newPage('served page from a file', /CORS|ERR_FAILED|404/);
    await wrong.goto(pathToFileURL(join(site, 'index.html')).href);
    await ready(wrong);
    check((await seen(wrong)).status.includes('matice-page.html'),
        'the served page opened from a file does not say where the one-file page is');
    await wrong.close();

    // Every run of the menu, by event and by line, at every step, read
    // against its own record: every number that the page gives of it.
    await page.setViewport({ width: 1280, height: 900 });
    const ran = await Promise.all(cases.map((refuse) => recordOf(site, refuse)));
    await page.goto(`${base}index.html`);
    await ready(page);
    await page.waitForFunction(() => document.body.dataset.tried === 'all', { timeout: 60000 });
    readMenu((await seen(page)).options, ran, 'the page');
    for (const refuse of cases) {
        for (const by of ['event', 'line']) {
            await page.goto(`${base}index.html?refuse=${refuse}${by === 'line' ? '&by=line' : ''}`);
            await ready(page);
            readWalk(await walk(page), ran[refuse], by === 'line' ? ran[refuse].byLine : ran[refuse].byEvent, false,
                `refuse ${refuse}, by ${by}`);
        }
    }

    // The switch between the steps by event and by line, from every kind of step.
    const switched = new Set();
    for (const refuse of [0, 1, 4]) await switches(page, `${base}index.html?refuse=${refuse}`, ran[refuse], switched, `refuse ${refuse}`);

    // A history entry clicked shows its step, and the entry says so and has the focus.
    for (const [refuse, by] of [[0, 'event'], [4, 'line'], [1, 'event']]) {
        const shown = by === 'line' ? ran[refuse].byLine : ran[refuse].byEvent;
        await page.goto(`${base}index.html?refuse=${refuse}${by === 'line' ? '&by=line' : ''}`);
        await ready(page);
        for (const n of [1, Math.ceil(shown.length / 2), shown.length, 2]) {
            await page.click(`#history li:nth-child(${n}) button`);
            const have = await seen(page);
            const what = `refuse ${refuse} by ${by}, entry ${n} clicked`;
            same([have.position, have.current, have.focusCurrent, have.focusText, new URLSearchParams(have.search).get('step')],
                [`step ${n} of ${shown.length}`, [have.history[n - 1]], 'step', have.history[n - 1], String(n)],
                `${what}: the position, the entry marked and focused, the address`);
            check(have.caption.startsWith(`After ${have.history[n - 1]}: `), `${what}: the caption "${have.caption}"`);
        }
    }

    // "show spaces and line breaks": each space a \u2423 and each line break
    // a \u21b5 before it, in the output and in stdio's buffer, as the reader
    // steps; and unticked, the text as written.
    const marked = (text) => text.replaceAll(' ', '\u2423').replaceAll('\n', '\u21b5\n');
    const both = ran[0].byEvent.findIndex((s) => s.out > 0 && s.printed > s.out) + 1;
    await page.goto(`${base}index.html?refuse=0&step=${both}`);
    await ready(page);
    for (const [how, take, step, ticked] of [['ticked', () => page.click('#visible'), both, true],
        ['ticked, then Forward', () => page.click('#forward'), both + 1, true],
        ['unticked', () => page.click('#visible'), both + 1, false]]) {
        await take();
        const s = ran[0].byEvent[step - 1];
        const have = await seen(page);
        const shown = ticked ? marked : (text) => text;
        same([have.stdout, have.buffer], [shown(utf8.decode(ran[0].out.slice(0, s.out))),
            shown(utf8.decode(ran[0].printed.slice(s.out, s.printed)))], `the box "show spaces and line breaks" ${how}, step ${step}`);
    }

    // Which controls look enabled, by their computed style: at either end,
    // Start and Back, or Forward and End, look disabled, and no other.
    for (const [step, off] of [[0, ['first', 'back']], [5, []], [plain.length, ['forward', 'last']]]) {
        await page.goto(`${base}index.html?refuse=0&step=${step}`);
        await ready(page);
        same(await looks(page), Object.fromEntries(['first', 'back', 'forward', 'last', 'refuse', 'edit']
            .map((id) => [id, off.includes(id) ? 'disabled' : 'enabled'])), `step ${step}: how the controls look`);
    }
    await page.close();
}

async function checkReaders() {
    const page = await newPage('readers');
    await page.setViewport({ width: 1280, height: 900 });
    // Keys, and a link to one step.
    await page.goto(`${base}index.html?refuse=3&step=2`);
    await ready(page);
    const three = expected(3);
    await page.keyboard.press('ArrowRight');
    same((await seen(page)).position, `step 3 of ${three.length}`, 'the right arrow steps forward');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    same((await seen(page)).position, `step 1 of ${three.length}`, 'the left arrow steps back');
    await page.keyboard.press('End');
    same((await seen(page)).position, `step ${three.length} of ${three.length}`, 'End jumps to the last step');
    await page.keyboard.press('Home');
    same((await seen(page)).position, `step 0 of ${three.length}`, 'Home jumps to step 0');
    // A held key steps at each repeat, and the address follows once it is let go.
    for (let k = 0; k < 3; k++) await page.keyboard.down('ArrowRight');
    await page.keyboard.up('ArrowRight');
    const letGo = await seen(page);
    same([letGo.position, new URLSearchParams(letGo.search).get('step')], [`step 3 of ${three.length}`, '3'],
        'the right arrow held for three steps, then let go: the position and the address');
    // A key held while the page loses the focus is let go there.
    await page.keyboard.down('ArrowRight');
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    same(new URLSearchParams((await seen(page)).search).get('step'), '4', 'the address once the page loses the focus');
    await page.keyboard.up('ArrowRight');
    await page.keyboard.press('Home');

    // At either end the button pressed keeps the focus, and pressing it
    // again does nothing.
    for (const [id, key, at] of [['forward', 'End', three.length], ['last', 'End', three.length],
        ['back', 'Home', 0], ['first', 'Home', 0]]) {
        await page.keyboard.press(key);
        await page.focus(`#${id}`);
        for (let press = 0; press < 2; press++) await page.keyboard.press('Enter');
        const have = await seen(page);
        same(have.position, `step ${at} of ${three.length}`, `#${id} pressed twice at its end: the position`);
        same(have.focusId, id, `#${id} pressed twice at its end: the focus`);
    }
    // Keys with a modifier are the browser's, and a box that scrolls keeps
    // its own.
    await page.keyboard.press('Home');
    await page.keyboard.down('Shift');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.up('Shift');
    same((await seen(page)).position, `step 0 of ${three.length}`, 'Shift with the right arrow');
    for (const box of ['source', 'stdout']) {
        await page.focus(`#${box}`);
        await page.keyboard.press('End');
        await page.keyboard.press('ArrowRight');
        same((await seen(page)).position, `step 0 of ${three.length}`, `End and the right arrow in #${box}`);
    }
    // After a choice in the menu, the right arrow steps.
    await page.focus('#refuse');
    await page.select('#refuse', '4');
    await ready(page);
    await page.waitForFunction(() => location.search.startsWith('?refuse=4'));
    await page.keyboard.press('ArrowRight');
    let keyed = await seen(page);
    same([keyed.selected, keyed.position], ['4: matice[2], row 2 (malloc(28))', `step 1 of ${expected(4).length}`],
        'a request chosen with the keyboard, then the right arrow');
    // The history is one tab stop; in it the focus follows the step shown,
    // which the focused entry says it is, and the arrows step.
    const stops = [];
    await page.focus('#refuse');
    for (let k = 0; k < 40 && !stops.includes('stderr'); k++) {
        await page.keyboard.press('Tab');
        const have = await seen(page);
        stops.push(have.focusId || (have.focus === 'BUTTON' ? 'an entry' : have.focus));
    }
    same(stops.filter((s) => s === 'an entry').length, 1, `the history's tab stops (Tab went ${stops.join(', ')})`);
    await page.focus('#history [tabindex="0"]');
    for (const [key, at] of [['ArrowDown', 2], ['ArrowRight', 3], ['ArrowUp', 2]]) {
        await page.keyboard.press(key);
        keyed = await seen(page);
        same([keyed.position, keyed.focusCurrent, keyed.focusText], [`step ${at} of ${expected(4).length}`, 'step',
            keyed.history[at - 1]], `${key} in the history: the step, and the entry focused`);
    }
    // Before the first step no entry is shown: the focus is on the list, the
    // history's one tab stop then, and no entry says it is shown.
    for (const [key, at, focused] of [['Home', 0, 'history'], ['ArrowDown', 1, ''], ['End', expected(4).length, ''],
        ['Home', 0, 'history'], ['ArrowRight', 1, '']]) {
        await page.keyboard.press(key);
        keyed = await seen(page);
        const [stop, firstInBox] = await page.evaluate(() => {
            const box = document.getElementById('history').getBoundingClientRect();
            const first = document.querySelector('#history li').getBoundingClientRect();
            return [[...document.querySelectorAll('#history, #history button')].filter((e) => e.tabIndex === 0)
                .map((e) => e.id || e.textContent), first.top >= box.top - 1 && first.bottom <= box.bottom + 1];
        });
        same([keyed.position, keyed.focusId, keyed.focusCurrent, keyed.current.length, stop, at !== 0 || firstInBox],
            [`step ${at} of ${expected(4).length}`, focused, at === 0 ? null : 'step', at === 0 ? 0 : 1,
                [at === 0 ? 'history' : keyed.history[at - 1]], true],
            `${key} in the history: the step, the focus, the tab stop and, at step 0, the first entry in view`);
    }

    // What a screen reader reads: the panes by their headings, the drawing by
    // a name of its own, and the program's Czech words marked as Czech.
    await page.goto(`${base}index.html?refuse=3&step=9`);
    await ready(page);
    for (const [id, name] of [['stdout', 'Standard output, as written to its file'],
        ['buffer', 'In stdio\'s buffer for standard output, not yet written'], ['stderr', 'Standard error'],
        ['drawing', 'The heap, drawn']])
        same((await told(page, `#${id}`))?.name, name, `#${id}: its name`);
    const unmarked = () => page.evaluate(() => {
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        const found = [];
        for (let node = walker.nextNode(); node; node = walker.nextNode())
            if (/Nedostatek pameti\.|Chyba zapisu\./.test(node.data) && node.parentElement.closest('[lang]')?.lang !== 'cs')
                found.push(node.data.trim().slice(0, 60));
        return found;
    });
    same(await unmarked(), [], 'Czech text not marked lang="cs"');
    // Read once: in the accessibility tree the caption is one text, and the
    // drawing's words the drawing's description alone, nothing inside it
    // named; every list, pane and landmark has a name; and a step, by key or
    // by button, changes one live region, the caption.
    const treeOf = (node, under = []) => [{ ...node, under },
        ...(node.children ?? []).flatMap((child) => treeOf(child, [...under, node.role]))];
    const tree = treeOf(await page.accessibility.snapshot({ interestingOnly: false }))
        .filter((node) => node.role !== 'InlineTextBox');
    const exposed = (text) => tree.filter((node) => [node.name, node.description].some((said) => said?.includes(text)))
        .map((node) => node.role);
    const drawingWords = (await told(page, '#drawing'))?.description ?? '';
    check(drawingWords.includes('20 bytes at 0x'), `the drawing's description "${drawingWords}"`);
    same([exposed((await seen(page)).caption), exposed(drawingWords)], [['StaticText'], ['image']],
        'the nodes of the accessibility tree that hold the caption, and the drawing\'s words');
    same(tree.filter((node) => node.under.includes('image') && node.name).map((node) => node.name), [],
        'names inside the drawing');
    const unnamed = [];
    for (const element of await page.$$('section, ol, ul, dl, nav, form, pre, svg, [role="region"]')) {
        const node = await page.accessibility.snapshot({ root: element, interestingOnly: false });
        if (!node?.name) unnamed.push(await element.evaluate((e) => `${e.tagName.toLowerCase()}#${e.id}`));
    }
    same(unnamed, [], 'lists and panes with no name');
    same(tree.filter((node) => node.live).map(({ role, live, atomic }) => [role, live, atomic]),
        [['paragraph', 'polite', true]], 'the live regions of the accessibility tree, read whole when they change');
    // In the history, where the focus moves to the entry shown and so says
    // what the step did, none.
    const liveRegions = () => page.evaluate(() => [...document.querySelectorAll(
        '[aria-live]:not([aria-live="off"]), [role="status"], [role="alert"], [role="log"], output')]
        .map((element) => [element.id, element.textContent]));
    for (const [how, take, spoken] of [['the right arrow', () => page.keyboard.press('ArrowRight'), ['caption']],
        ['Back', () => page.click('#back'), ['caption']],
        ['a history entry', () => page.click('#history li:nth-child(3) button'), ['caption']],
        ['the down arrow in the history', () => page.keyboard.press('ArrowDown'), []],
        ['Forward', () => page.click('#forward'), ['caption']]]) {
        const before = new Map(await liveRegions());
        await take();
        same((await liveRegions()).filter(([id, text]) => text !== before.get(id)).map(([id]) => id), spoken,
            `a step by ${how}: the live regions it changes`);
    }
    // So too at the step that prints the message, which the caption says.
    const printing = (await seen(page)).history.findIndex((entry) => entry.includes(`"${message}"`)) + 1;
    await page.goto(`${base}index.html?refuse=3&step=${printing}`);
    await ready(page);
    same([printing > 0, (await seen(page)).caption.includes(`"${message}"`)], [true, true],
        'the caption at the step that prints the message');
    same(await unmarked(), [], `step ${printing}: Czech text not marked lang="cs"`);
    await page.goto(`${base}index.html?refuse=3&step=9`);
    await ready(page);
    // The drawing's words, at each step of this run: every block drawn, its
    // address and its words or that it is given back.
    await page.focus('#forward');
    for (let at = 0; at <= expected(3).length; at++) {
        await page.keyboard.press('Home');
        for (let k = 0; k < at; k++) await page.keyboard.press('ArrowRight');
        const have = await seen(page);
        const said = (await told(page, '#drawing'))?.description ?? '';
        if (have.blocks.length === 0) same(said, 'No block is held.', `step ${at}: the drawing's words`);
        for (const block of have.blocks) {
            const words = block.dashed ? ['given back'] : block.words;
            let from = said.indexOf(`at ${block.address}`);
            check(from >= 0, `step ${at}: the drawing's words "${said}" lack ${block.name} at ${block.address}`);
            for (const w of words) {
                const found = said.indexOf(w, from);
                check(found >= 0, `step ${at}: the drawing's words "${said}" lack "${w}" of ${block.name}`);
                from = found;
            }
        }
        for (const block of have.blocks) {
            same(block.size, `${block.name === 'matice' ? 4 * R : 4 * S} bytes`, `step ${at}: the size drawn by ${block.name}`);
            check(block.gap === undefined || block.gap.startsWith('a gap of '), `step ${at}: above ${block.name}, "${block.gap}"`);
        }
        const dangling = have.arrows.filter((dashed) => dashed).length;
        same((said.match(/, given back/g) ?? []).length, dangling, `step ${at}: pointers said to point at a freed block`);
    }

    // A run chosen replaces the one shown only when it is ready: a step taken
    // meanwhile is of the run shown, and so is the address.
    const during = await page.evaluate(() => {
        const select = document.getElementById('refuse');
        select.value = '4';
        select.dispatchEvent(new Event('change'));
        document.getElementById('forward').click();
        return [document.body.dataset.state, new URLSearchParams(location.search).get('refuse'),
            document.getElementById('position').textContent];
    });
    await ready(page);
    const after = await seen(page);
    same([during[1], after.search, after.position], ['3', '?refuse=4&step=0', `step 0 of ${expected(4).length}`],
        `a run chosen, and Forward pressed while it was ${during[0]}: the address then, and the page once ready`);

    // Addresses it cannot read are said, with what it shows instead.
    for (const [query, words, selected, position] of [
        ['refuse=3abc', ['refuse=\u201c3abc\u201d', 'no request refused'], 'none', 'step 0 of'],
        ['refuse=1e3', ['refuse=\u201c1e3\u201d'], 'none', 'step 0 of'],
        ['refuse=-1', ['refuse=\u201c-1\u201d'], 'none', 'step 0 of'],
        ['refuse=abc', ['refuse=\u201cabc\u201d'], 'none', 'step 0 of'],
        ['step=-2', ['step=\u201c-2\u201d', 'showing step 0'], 'none', 'step 0 of'],
        ['step=999', ['step 999', 'showing the last'], 'none', `step ${plain.length} of`],
        ['refuse=9', [`only ${requests} requests`, 'request 9 is never made'], '9: never made', 'step 0 of'],
        ['refuse=2', [], '2: matice[0], row 0 (malloc(28))', 'step 0 of'],
        ['refuse=9999999999999999999999', ['refuse=\u201c9999999999999999999999\u201d', 'larger than 999,999'], 'none',
            'step 0 of'],
        ['refuse=%E2%80%AEabc', ['refuse=\u201cU+202Eabc\u201d'], 'none', 'step 0 of'],
        ['refuse=+3', ['refuse=\u201c+3\u201d'], 'none', 'step 0 of'],
        ['refuse=%2B3', ['refuse=\u201c+3\u201d'], 'none', 'step 0 of'],
        ['refuse=3+', ['refuse=\u201c3+\u201d'], 'none', 'step 0 of'],
        ['lang=xx', ['lang=\u201cxx\u201d', 'showing the page in English'], 'none', 'step 0 of'],
    ]) {
        await page.goto(`${base}index.html?${query}`);
        await ready(page);
        const have = await seen(page);
        if (words.length === 0) same(have.notice, '', `?${query}: the notice`);
        for (const w of words) check(have.notice.includes(w), `?${query}: the notice "${have.notice}" lacks "${w}"`);
        same(have.selected, selected, `?${query}: the refusal chosen`);
        check(have.position.startsWith(position), `?${query}: the position "${have.position}"`);
        check(!/[\u200e\u200f\u202a-\u202e\u2066-\u2069]/.test(have.notice), `?${query}: the notice holds a control character`);
        same(new URLSearchParams(have.search).get('refuse'), String(selected === 'none' ? 0 : parseInt(selected, 10)),
            `?${query}: the refusal the address keeps`);
        if (words.length === 0) continue;
        // What the notice says of the address's step stays only until the
        // reader steps; what it says of the run, while the run is shown.
        await page.keyboard.press('ArrowLeft');
        const stepped = (await seen(page)).notice;
        for (const w of words) {
            const ofStep = /^(step|lang)/.test(query);
            check(stepped.includes(w) !== ofStep, `?${query}, then a step back: the notice "${stepped}" ${ofStep ? 'still has' : 'lost'} "${w}"`);
        }
        await page.select('#refuse', '2');
        await ready(page);
        same((await seen(page)).notice, '', `?${query}, then request 2 chosen: the notice`);
    }

    // The glossary, in view as the page opens, names every name that the
    // source declares (but main, i and j, which are C's own) and both of
    // the program's messages.
    const declared = [...new Set([...source.join('\n').matchAll(/\b(?:int|void|char)\b[\s*]+(\w+)\s*[(=,)]/g)]
        .map((m) => m[1]).filter((name) => !['main', 'i', 'j'].includes(name)))];
    const glossary = await page.evaluate(() => [...document.querySelectorAll('dt')]
        .filter((dt) => dt.checkVisibility()).map((dt) => dt.textContent).join(' '));
    for (const name of [...declared, '"Nedostatek pameti."', '"Chyba zapisu."'])
        check(new RegExp(`(^|[^\\w])${name.replace(/[.*]/g, '\\$&')}($|[^\\w])`).test(glossary),
            `the glossary in view does not name ${name}`);
    check(declared.length > 0, "the test finds no name that the source declares");

    // On a phone, whatever takes the focus stays clear of the sticky
    // controls, and Tab goes down the screen.
    await page.setViewport({ width: 375, height: 667 });
    await page.goto(`${base}index.html?refuse=3&step=9`);
    await ready(page);
    await page.focus('#refuse');
    let above = null;
    for (let k = 0; k < 40; k++) {
        await page.keyboard.press('Tab');
        const box = await page.evaluate(() => {
            const bar = document.getElementById('controls').getBoundingClientRect();
            const focused = document.activeElement.getBoundingClientRect();
            return { id: document.activeElement.id || document.activeElement.tagName, top: focused.top, bar: bar.bottom,
                onPage: focused.top + window.scrollY, inBar: document.getElementById('controls').contains(document.activeElement) };
        });
        if (!box.inBar) {
            check(box.top >= box.bar, `on a phone, ${box.id} focused at ${box.top} px, under the controls down to ${box.bar} px`);
            check(above === null || box.onPage >= above.onPage, `on a phone, Tab goes up the screen from ${above?.id} to ${box.id}`);
            above = box;
        }
        if (box.id === 'stderr') break;
    }
    same(above?.id, 'stderr', 'on a phone, the last tab stop');

    // Every reader: a phone and a projector, light and dark, and 200% zoom
    // (640 x 384 CSS px, each 2 pixels).
    for (const [width, height, scheme, zoom = 1] of [[375, 667, 'light'], [375, 667, 'dark'], [320, 568, 'light'],
        [1024, 768, 'light'], [1280, 900, 'dark'], [640, 384, 'light', 2]]) {
        const what = `${width} x ${height}${zoom > 1 ? ` at ${zoom * 100}%` : ''}, ${scheme}`;
        await page.setViewport({ width, height, deviceScaleFactor: zoom });
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
        for (const [refuse, step] of [[0, 0], [0, 13], [0, plain.length], [4, 8], [4, 10]]) {
            await page.goto(`${base}index.html?refuse=${refuse}&step=${step}`);
            await ready(page);
            await axe(page, `${what}, refuse ${refuse}, step ${step}`);
            const layout = await page.evaluate(() => {
                const svg = document.getElementById('drawing');
                const drawn = svg.getBoundingClientRect();
                const scale = Math.min(drawn.width / svg.viewBox.baseVal.width, drawn.height / svg.viewBox.baseVal.height);
                const sizes = [...svg.querySelectorAll('text')].map((t) => parseFloat(getComputedStyle(t).fontSize) * scale);
                const words = [...svg.querySelectorAll('.word')].map((t) => parseFloat(getComputedStyle(t).fontSize) * scale);
                // Scrolled so that the drawing starts just below the controls,
                // which stick to the top once scrolled to it.
                const box = (el) => el?.getBoundingClientRect();
                window.scrollBy(0, box(svg).top - box(document.getElementById('controls')).height);
                const controls = box(document.getElementById('controls'));
                const picture = box(svg);
                const line = box(document.querySelector('#source li[aria-current]'));
                const entry = box(document.querySelector('#history li[aria-current]'));
                const status = box(document.getElementById('status'));
                const stdout = box(document.getElementById('stdout'));
                const inside = (r, outer) => !r || (r.top >= outer.top - 1 && r.bottom <= outer.bottom + 1);
                return {
                    sideways: document.documentElement.scrollWidth > window.innerWidth,
                    smallest: Math.min(...sizes), words: Math.min(...words),
                    body: parseFloat(getComputedStyle(document.body).fontSize),
                    together: controls.top >= 0 && controls.bottom <= picture.top + 1 &&
                        picture.top + Math.min(picture.height, 100) <= window.innerHeight,
                    inBoxes: inside(line, box(document.getElementById('source'))) &&
                        inside(entry, box(document.getElementById('history'))),
                    span: Math.max(...[picture, line, entry, status, stdout].filter(Boolean).map((r) => r.bottom)) -
                        Math.min(...[picture, line, entry, status, stdout].filter(Boolean).map((r) => r.top)),
                    room: window.innerHeight - controls.height,
                    background: getComputedStyle(document.body).backgroundColor,
                };
            });
            const where = `${what}, refuse ${refuse}, step ${step}`;
            check(!layout.sideways, `${where}: the page scrolls sideways`);
            same(await clashes(page), [], `${where}: texts of the drawing that run into each other`);
            check(layout.smallest >= 12, `${where}: the drawing's smallest text is ${layout.smallest.toFixed(1)} px`);
            const { closest } = await seen(page);
            check(closest === null || closest * zoom >= 3, // null: fewer than two arrows
                `${where}: two arrows come within ${closest?.toFixed(1)} px of each other`);
            check(layout.together, `${where}: the step controls and the drawing are not in view together`);
            check(layout.inBoxes, `${where}: the marked source line or history entry is scrolled out of its box`);
            if (width >= 1000) {
                check(layout.words === null || layout.words >= layout.body - 0.5, // null: no number drawn
                    `${where}: the drawing's numbers are ${layout.words?.toFixed(1)} px against ${layout.body} px text`);
                // Where the screen is wide as well (at a projector the stack
                // is what shows beside the drawing: see below).
                if (width >= 1200)
                    check(layout.span <= layout.room, `${where}: the source line, history entry, drawing, status and ` +
                        `standard output span ${layout.span.toFixed(0)} px, more than the ${layout.room.toFixed(0)} px below the controls`);
            }
            const dark = /rgb\((\d+), (\d+), (\d+)\)/.exec(layout.background).slice(1).map(Number).reduce((a, b) => a + b) < 200;
            same(dark, scheme === 'dark', `${where}: a dark background`);
        }
    }
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);

    // The drawing's text as shown (its computed size, times the scale at
    // which its place is drawn on the screen) at every step of every run, in
    // both languages, on each screen that a class uses: a laptop, a
    // projector, a phone on its side, a 1280 x 800 screen at 150% and 200%,
    // a phone upright and the narrowest; never under 12 CSS px, and nothing
    // wider than the screen. At the projector, scrolled once, to the
    // controls, and then stepped with Forward: the controls, the line marked
    // and two lines either side of it, the whole drawing and the innermost
    // call with its variables are on the screen together at every step. The
    // glossary starts open only where it and the controls fit the screen:
    // not on a phone, nor at the projector. The closed menu shows each option
    // chosen whole where its line can hold it, and on a short screen takes no
    // more room than that, beside its label where the two fit: the page's
    // options, and those of the mistake whose runs go wrong the most,
    // marked.
    const screens = await newPage('every screen');
    const marking = table.reduce((most, row) => (row.wrong.length > most.wrong.length ? row : most)).name;
    for (const [width, height, zoom = 1] of [[1280, 800], [1024, 768], [812, 375], [768, 432], [640, 400, 2],
        [375, 812], [320, 568]]) {
        await screens.setViewport({ width, height, deviceScaleFactor: zoom });
        const projector = width === 1024 && height === 768;
        for (const language of languages) {
            for (const refuse of cases) {
                const where = `${width} x ${height}, ${language}, refuse ${refuse}`;
                await screens.goto(`${base}index.html?lang=${language}&refuse=${refuse}`);
                await ready(screens);
                if (refuse === 0)
                    same(await screens.$eval('header details', (details) => details.open), width >= 640 && height >= 800,
                        `${where}: the glossary open as the page opens`);
                const found = await screens.evaluate((projector) => {
                    const $ = (id) => document.getElementById(id);
                    const svg = $('drawing');
                    const smallest = () => Math.min(...[...svg.querySelectorAll('text')].map((text) => {
                        const m = text.getScreenCTM();
                        return parseFloat(getComputedStyle(text).fontSize) * Math.hypot(m.a, m.b);
                    }));
                    if (projector) window.scrollTo(0, $('controls').offsetTop);
                    const fails = [];
                    const total = Number(/(\d+)\D*$/.exec($('position').textContent)[1]);
                    for (let step = 0; step <= total; step++) {
                        if (step > 0) $('forward').click();
                        const small = smallest();
                        if (small < 12) fails.push(`step ${step}: text drawn at ${small.toFixed(1)} px`);
                        if (document.documentElement.scrollWidth > window.innerWidth) fails.push(`step ${step}: the page scrolls sideways`);
                        if (!projector) continue;
                        const bar = $('controls').getBoundingClientRect();
                        const inView = (element) => {
                            const r = element.getBoundingClientRect();
                            return r.top >= bar.bottom - 1 && r.bottom <= window.innerHeight + 1 && r.left >= 0 &&
                                r.right <= window.innerWidth;
                        };
                        const line = document.querySelector('#source li[aria-current]');
                        const lines = [...$('source').children];
                        const around = line ? lines.slice(Math.max(0, lines.indexOf(line) - 2), lines.indexOf(line) + 3) : [];
                        const box = $('source').getBoundingClientRect();
                        const frame = $('stack').lastElementChild ?? $('calls');
                        const missed = [[bar.top >= 0 && bar.bottom <= window.innerHeight, 'the controls'],
                            [around.every((li) => inView(li) && li.getBoundingClientRect().top >= box.top - 1 &&
                                li.getBoundingClientRect().bottom <= box.bottom + 1), 'the line marked and two either side'],
                            [inView(svg), 'the whole drawing'], [inView(frame), 'the innermost call']]
                            .filter(([ok]) => !ok).map(([, what]) => what);
                        if (step > 0 && !line) missed.push('a line marked');
                        if (missed.length) fails.push(`step ${step}: out of view: ${missed.join(', ')}`);
                    }
                    return fails;
                }, projector);
                same(found.slice(0, 3), [], `${where}`);
            }
            same((await menuFaults(screens)).slice(0, 3), [], `${width} x ${height}, ${language}: the closed menu`);
            await screens.goto(`${base}faulty/${marking}/index.html?lang=${language}`);
            await screens.waitForFunction(() => document.body.dataset.tried === 'all', { timeout: 60000 });
            same((await menuFaults(screens)).slice(0, 3), [], `${width} x ${height}, ${language}, ${marking}: the closed menu, marked`);
        }
    }
    await screens.close();

    // A page resized where its history's entries and its source's lines
    // wrap otherwise: each step after keeps the entry shown, and the line
    // marked with two either side, within their boxes.
    const resized = await newPage('resized');
    await resized.setViewport({ width: 1280, height: 900 });
    await resized.goto(`${base}index.html?by=line&step=100`);
    await ready(resized);
    await resized.setViewport({ width: 375, height: 812 });
    const outside = await resized.evaluate(async () => {
        const $ = (id) => document.getElementById(id);
        await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
        const within = (box, items) => items.every((item) => item.getBoundingClientRect().top >= box.getBoundingClientRect().top - 1 &&
            item.getBoundingClientRect().bottom <= box.getBoundingClientRect().bottom + 1);
        const fails = [];
        for (let step = 101; step <= 140; step++) {
            $('forward').click();
            const lines = [...$('source').children];
            const at = lines.indexOf($('source').querySelector('[aria-current]'));
            if (!within($('history'), [$('history').querySelector('[aria-current]')])) fails.push(`step ${step}: the entry shown`);
            if (at >= 0 && !within($('source'), lines.slice(Math.max(0, at - 2), at + 3))) fails.push(`step ${step}: the line marked`);
        }
        return fails;
    });
    same(outside.slice(0, 3), [], 'by line, resized from 1280 to 375 px at step 100: scrolled out of its box');
    await resized.close();
    await page.close();
}

async function checkFaults() {
    // Each mistake of tests/mistakes.txt, built into the page, in the run
    // that its line names: the page still loads and steps, names the
    // mistake at the step and line where it goes wrong (its first fault),
    // with the lines of its cause and its block's history and the words of
    // the table, keeps every step before it, and marks in the refusal menu
    // each run that goes wrong. A run that goes right marks nothing, and
    // where the table gives words, shows them at their line, in the frame
    // of the function there. The <= hint stands only where the table has it.
    // The line of a copy that a column names: a regular expression, N: before it for its Nth match.
    const lineIn = (copy, column) => {
        const [, nth = '1', pattern] = /^(?:(\d+):)?(.*)$/.exec(column);
        return copy.map((text, i) => (new RegExp(pattern).test(text) ? i + 1 : 0)).filter(Boolean)[Number(nth) - 1];
    };
    const mistaken = await newPage('a faulty page');
    await mistaken.setViewport({ width: 1280, height: 900 });
    const wrongWords = / goes wrong/;
    for (const { name: mistake, refuse, wrong, at, causes, words } of table) {
        const made = await readFile(join(faulty, mistake, 'made.txt'), 'utf8');
        if (!check(made === 'built\n', `${mistake}: not built: ${made}`)) continue;
        const copy = (await readFile(join(faulty, mistake, 'main.cpp'), 'utf8')).split('\n');
        if (!check(copy.join('\n') !== source.join('\n'), `${mistake}: its edit changes nothing in ${sourceFile}`)) continue;
        await mistaken.goto(`${base}faulty/${mistake}/index.html?refuse=${refuse}&step=999`);
        await ready(mistaken);
        await mistaken.waitForFunction(() => document.body.dataset.tried === 'all', { timeout: 60000 });
        const have = await seen(mistaken);
        // The menu: each run that goes wrong marked, and no other.
        const marked = have.options.flatMap((option, k) => (wrongWords.test(option) ? [k] : []));
        const last = have.options.length - 1; // past the last request: none refused
        same(marked, wrong.includes(0) ? [...wrong, last] : wrong, `${mistake}: the refusals marked in the menu as going wrong (${have.options.join(' | ')})`);
        const fault = have.faults[0] ?? -1;
        // Where a loop that never ends is stopped, any line of the loop.
        const lines = at === null ? [] : at.split(' || ').map((column) => lineIn(copy, column));
        check(lines.every((n) => n !== undefined), `${mistake}: no line of its copy matches ${at}`);
        const stoppedAt = Number(/^line (\d+): /.exec(have.history[fault] ?? '')?.[1]);
        const line = at === null ? null : lines.includes(stoppedAt) ? stoppedAt : lines[0];
        if (wrong.length === 0 || !wrong.includes(refuse)) {
            same(have.faults, [], `${mistake}: steps named as faults in a run that goes right`);
            check(!wrongWords.test(have.notice), `${mistake}: the notice of a run that goes right "${have.notice}"`);
        } else if (check(fault >= 0, `${mistake}: no step is named as a fault: ${JSON.stringify(have.history.slice(-3))}`)) {
            const entry = have.history[fault];
            check(entry.startsWith(`line ${line}: `), `${mistake}: named at "${entry}", not at line ${line}`);
            for (const cause of causes) {
                const named = lineIn(copy, cause);
                check(new RegExp(`\\bline ${named}\\b`).test(entry.slice(`line ${line}: `.length)),
                    `${mistake}: "${entry}" does not name line ${named} (${cause})`);
            }
            check(have.notice.includes(`goes wrong at step ${fault + 1}, line ${line}, in `) && have.notice.includes(
                entry.slice(`line ${line}: `.length)), `${mistake}: the notice "${have.notice}"`);
        }
        const from = Math.max(0, fault);
        const after = have.history.slice(from).join('\n');
        for (const w of words) check(after.includes(w), `${mistake}: no history entry from step ${from + 1} says "${w}"`);
        const hinted = have.history.some((entry) => !entry.startsWith("the page's runner") &&
            entry.includes('(<= where < belongs)'));
        same(hinted, words.includes('(<= where < belongs)'), `${mistake}: the history gives the <= hint`);
        // What each printf put, as it put it, though the run never wrote it:
        // lines of the listing (the last perhaps in part) or the message.
        check(!have.history.some((entry) => entry.includes('printf put ""')),
            `${mistake}: a print of nothing in ${JSON.stringify(have.history.filter((e) => e.includes('printf put')))}`);
        const listed = listing.split('\n');
        check(have.buffer.split('\n').every((part) => part === message || listed.some((row) => row.startsWith(part))),
            `${mistake}: stdio's buffer at the end holds what printf did not put: ${JSON.stringify(have.buffer)}`);
        // Output that a trap left in stdio's buffer, as many bytes as it says.
        const waiting = /(\d+) bytes that printf put still wait/.exec(after)?.[1];
        if (waiting) same(new TextEncoder().encode(have.buffer).length, Number(waiting), `${mistake}: the buffer at the end`);
        if (line === null) continue;
        const shown = fault >= 0 ? fault : have.history.findIndex((entry) => entry.includes(words[0]));
        if (!check(shown >= 0, `${mistake}: no history entry says "${words[0]}"`)) continue;
        check(have.history[shown].startsWith(`line ${line}: `), `${mistake}: "${have.history[shown]}", not at line ${line}`);
        await mistaken.keyboard.press('Home');
        same((await seen(mistaken)).position, `step 0 of ${have.history.length}`, `${mistake}: Home`);
        await mistaken.goto(`${base}faulty/${mistake}/index.html?refuse=${refuse}&step=${shown + 1}`);
        await ready(mistaken);
        const there = await seen(mistaken);
        same(there.marked, [line], `${mistake}: the source line marked at its step`);
        check(there.entryInBox, `${mistake}: at its step, its history entry is scrolled out of its box`);
        check(there.caption.includes(have.history[shown].slice(`line ${line}: `.length)),
            `${mistake}: the caption at its step "${there.caption}"`);
        // The frame shown is that of the function the line is in, at that line.
        const within = copy.slice(0, line).findLastIndex((text) => /^(?:void|int)[\s*]+\w+\(/.test(text));
        const owner = /^(?:void|int)[\s*]+(\w+)\(/.exec(copy[within])?.[1];
        const main = owner === 'main' && /main returned/.test(have.history[shown]);
        check(main || there.stack.at(-1)?.startsWith(`${owner}, line ${line}`),
            `${mistake}: the stack at its step ${JSON.stringify(there.stack)}, not ${owner} at line ${line}`);
        // A step past the end of a block of exact size draws the guard bytes
        // after it, the one it reaches marked, and says so in the drawing's words.
        const past = /(matice(?:\[\d+\])?)\[(\d+)\] is (?:read|written) past the end/.exec(have.history[shown]);
        const guard = past && hinted ? past[1] : null;
        const guards = there.blocks.flatMap((b) => (b.words.includes('fdfdfdfd') ? [[b.name, b.words.filter((w) => w === 'fdfdfdfd')]] : []));
        if (guard) same(guards, [[guard, Array(4).fill('fdfdfdfd')]], `${mistake}: the guard bytes drawn at its step`);
        const said = (await told(mistaken, '#drawing'))?.description ?? '';
        check(!guard || said.includes(`16 guard bytes, each 0xfd, which this step reaches at [${past[2]}]`),
            `${mistake}: the drawing's words at its step "${said}"`);
    }
    // A run chosen can be stopped before it ends (here one that the budget
    // would stop, waiting in the worker behind those tried): the run shown
    // stays, with its refusal in the menu, and the notice says so.
    await mistaken.goto(`${base}faulty/loop-without-end/index.html?refuse=0&step=3`);
    await ready(mistaken);
    const before = await seen(mistaken);
    const pressed = await mistaken.evaluate(() => {
        const select = document.getElementById('refuse');
        select.value = '5';
        select.dispatchEvent(new Event('change'));
        document.getElementById('stop').click();
        return document.body.dataset.state;
    });
    await ready(mistaken);
    const stoppedRun = await seen(mistaken);
    same([pressed, stoppedRun.selected.startsWith('none'), stoppedRun.position, stoppedRun.search],
        ['running', true, before.position, before.search], 'a run stopped: the run shown, then and after');
    same(stoppedRun.notice, ['The run chosen was stopped before it ended: the run shown before stays.', before.notice]
        .filter(Boolean).join(' '), 'a run stopped: the notice, the run shown\'s own kept');
    await mistaken.close();

    // Every run of each mistake's page that goes wrong, and the one that
    // its line opens, at every step by event, read against its own record:
    // the status (after a trap, and the heap wrapper's note at the last step
    // alone), the notice, the panes, the caption, the drawing and every
    // number of the history; the run that its line opens by line too, in
    // the narrow drawing of a phone, and opened at its last step and past
    // it; the menu; and the switch between the steps by event and by line
    // from every kind of step that goes wrong.
    const walker = await newPage('the faulty runs');
    const switched = new Set(ordinary.flatMap((kind) => [`event ${kind}`, `line ${kind}`]));
    for (const { name: mistake, refuse } of table) {
        const dir = join(faulty, mistake);
        if (await readFile(join(dir, 'made.txt'), 'utf8') !== 'built\n') continue; // said above
        const requested = (await recordOf(dir, 0)).requests;
        const ran = await Promise.all(Array.from({ length: requested + 2 }, (_, r) => recordOf(dir, r)));
        const url = `${base}faulty/${mistake}/index.html`;
        await walker.setViewport({ width: 1280, height: 900 });
        await walker.goto(`${url}?refuse=0`);
        await ready(walker);
        const placed = () => walker.evaluate(() => [...document.querySelectorAll('#controls button, #controls input')]
            .map((control) => { const box = control.getBoundingClientRect(); return `${control.id} ${box.x},${box.y}`; }));
        const before = await placed();
        await walker.waitForFunction(() => document.body.dataset.tried === 'all', { timeout: 60000 });
        same(await placed(), before, `${mistake}: the controls where they were before the menu marked its runs`);
        readMenu((await seen(walker)).options, ran, mistake);
        let end = null; // the last step of the run that its line opens, as walked
        for (const [r, record] of ran.entries()) {
            if (r !== refuse && wrongAt(record.byEvent) < 0) continue;
            await walker.goto(`${url}?refuse=${r}`);
            await ready(walker);
            const walked = await walk(walker);
            readWalk(walked, record, record.byEvent, false, `${mistake}, refuse ${r}, by event`);
            if (r === refuse) end = walked.steps.at(-1);
        }
        const record = ran[refuse];
        await walker.goto(`${url}?refuse=${refuse}&by=line`);
        await ready(walker);
        readWalk(await walk(walker), record, record.byLine, false, `${mistake}, refuse ${refuse}, by line`);
        await walker.waitForFunction(() => document.body.dataset.tried === 'all', { timeout: 60000 });
        readMenu((await seen(walker)).options, ran, `${mistake}, by line`, 'byLine');
        await walker.click('#by-line');
        readMenu((await seen(walker)).options, ran, `${mistake}, switched to the steps by event`);
        // Opened at its last step, and at the step past it.
        const total = record.byEvent.length;
        for (const [step, past] of [[total, ''], [total + 1, ` The address asks for step ${total + 1}; the run has ${total} steps: showing the last.`]]) {
            await walker.goto(`${url}?refuse=${refuse}&step=${step}`);
            await ready(walker);
            const have = await seen(walker);
            same([have.position, have.status, have.notice], [`step ${total} of ${total}`, end.status, (end.notice + past).trim()],
                `${mistake}: opened at step ${step}: the position, the status and the notice`);
        }
        await switches(walker, `${url}?refuse=${refuse}`, record, switched, mistake);
        // In the narrow drawing of a phone: every step, and the fault's step
        // with no text that runs into another, none under 12 px.
        await walker.setViewport({ width: 320, height: 568 });
        await walker.goto(`${url}?refuse=${refuse}`);
        await ready(walker);
        readWalk(await walk(walker), record, record.byEvent, true, `${mistake} at 320 px, refuse ${refuse}`);
        const fault = wrongAt(record.byEvent);
        if (fault < 0) continue;
        await walker.goto(`${url}?refuse=${refuse}&step=${fault + 1}`);
        await ready(walker);
        same(await clashes(walker), [], `${mistake} at 320 px, step ${fault + 1}: texts of the drawing that run into each other`);
        const smallest = await walker.evaluate(() => Math.min(...[...document.querySelectorAll('#drawing text')].map((text) =>
            parseFloat(getComputedStyle(text).fontSize) * Math.hypot(text.getScreenCTM().a, text.getScreenCTM().b))));
        check(smallest >= 12, `${mistake} at 320 px, step ${fault + 1}: text drawn at ${smallest.toFixed(1)} px`);
    }
    await walker.close();

    // A value that is one of the heap wrapper's fills says so beside it:
    // each number that the program printed from the guard bytes, in both
    // languages, and no other. On the narrowest phone, the step that writes
    // past a row draws the row's guard cells, each labelled as its 4 bytes,
    // at 12 px or more, in a box of its own that scrolls sideways.
    const filling = await newPage('the fills');
    await filling.setViewport({ width: 1280, height: 900 });
    for (const [language, note] of [['en', ' (-33686019 is 0xfdfdfdfd: the heap wrapper\'s guard bytes)'],
        ['cs', ' (-33686019 je 0xfdfdfdfd: ochranné bajty kontrolní vrstvy haldy)']]) {
        await filling.goto(`${base}faulty/read-past-row/index.html?lang=${language}&step=999`);
        await ready(filling);
        const prints = (await seen(filling)).history.filter((entry) => /printf /.test(entry));
        same(prints.filter((entry) => entry.includes('"-33686019 "')).length, R, `${language}: the guard bytes printed`);
        same(prints.filter((entry) => entry.includes(note)), prints.filter((entry) => entry.includes('"-33686019 "')),
            `${language}: the prints that say that -33686019 is the guard bytes`);
    }
    // And so each fill, as a number and as an address, where the page
    // shows a variable's value or a value stored.
    same(await filling.evaluate(async () => {
        const { noted } = await import('./draw.js');
        return [[0xfdfdfdfd, false], [0xdddddddd, true], [0xa5a5a5a5, false], [0xfdfdfdfc, false], [0xdddddddd, false]]
            .map(([word, isArray]) => noted(word | 0, isArray));
    }), ['-33686019 (0xfdfdfdfd: ochranné bajty kontrolní vrstvy haldy)', '0xdddddddd (výplň uvolněného bloku od kontrolní vrstvy haldy)',
        '-1515870811 (0xa5a5a5a5: výplň nového bloku od kontrolní vrstvy haldy, nic do něj nebylo uloženo)', '-33686020',
        '-572662307 (0xdddddddd: výplň uvolněného bloku od kontrolní vrstvy haldy)'], 'in Czech, each fill said beside it');
    await filling.setViewport({ width: 320, height: 568 });
    await filling.goto(`${base}faulty/write-past-row/index.html?step=999`);
    await ready(filling);
    const past = (await seen(filling)).history.findIndex((entry) => entry.includes('is written past the end of')) + 1;
    await filling.goto(`${base}faulty/write-past-row/index.html?step=${past - 1}`);
    await ready(filling);
    await filling.focus('#forward');
    await filling.keyboard.press('ArrowRight');
    const narrow = await filling.evaluate(() => {
        const svg = document.getElementById('drawing');
        const box = document.getElementById('drawing-box');
        return { guards: [...svg.querySelectorAll('text')].filter((text) => text.textContent === 'fdfdfdfd').length,
            smallest: Math.min(...[...svg.querySelectorAll('text')].map((text) =>
                parseFloat(getComputedStyle(text).fontSize) * Math.hypot(text.getScreenCTM().a, text.getScreenCTM().b))),
            scrolls: box.scrollWidth > box.clientWidth && box.scrollWidth >= svg.getBoundingClientRect().width,
            sideways: document.documentElement.scrollWidth > window.innerWidth, stop: box.tabIndex === 0 };
    });
    same(narrow, { guards: 4, smallest: 12, scrolls: true, sideways: false, stop: true },
        `write-past-row at 320 px, step ${past}: the guard cells, the smallest text, the drawing's box`);
    await axe(filling, `write-past-row at 320 px, step ${past}`);
    await filling.keyboard.press('ArrowRight');
    same(await filling.$eval('#drawing-box', (box) => [box.scrollWidth > box.clientWidth, box.tabIndex === 0]), [false, false],
        `write-past-row at 320 px, step ${past + 1}: the drawing's box scrolls, and is a tab stop`);
    await filling.close();
}

async function checkLanguages() {
    const page = await newPage('languages');
    await page.setViewport({ width: 1280, height: 900 });
    // The largest request that the page takes, as Czech writes a number.
    await page.goto(`${base}index.html?refuse=9999999999999999999999&lang=cs`);
    await ready(page);
    const large = (await seen(page)).notice;
    check(large.includes('to je víc než 999\u00a0999'), `?refuse=9999999999999999999999&lang=cs: the notice "${large}"`);

    // In Czech: chosen by the address, by the switch or by the browser's
    // language; every word that the page shows or names an element by is
    // one of the Czech catalog's, counts take the Czech plural forms, and
    // the address keeps the choice.
    // The program's own names, which the page's text may give as they are.
    const names = new Set([...source.join('\n').matchAll(/\b(?:int|void|char)\b[\s*]+(\w+)\s*[(=,);]/g)]
        .map((m) => m[1].toLowerCase()));
    const czechWords = new Set(Object.values(JSON.parse(gunzipSync(await readFile(join(site, 'cs.json.gz'))).toString('utf8')))
        .flatMap((entry) => (typeof entry === 'string' ? [entry] : Object.values(entry)))
        .flatMap((text) => text.toLowerCase().match(/\p{L}+/gu) ?? []));
    // The words of the page's own text: not the program's source, output,
    // names (code) and quoted messages, nor the switch's other language.
    const pageWords = (page) => page.evaluate(() => {
        for (const details of document.querySelectorAll('details')) details.open = true;
        const skipped = '#source, #stdout, #buffer, #stderr, code, noscript, script, #languages';
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        const texts = [document.title];
        for (let node = walker.nextNode(); node; node = walker.nextNode())
            if (!node.parentElement.closest(skipped) && node.parentElement.checkVisibility()) texts.push(node.textContent);
        for (const element of document.querySelectorAll('[aria-label]')) texts.push(element.getAttribute('aria-label'));
        for (const element of document.querySelectorAll('[aria-describedby]'))
            texts.push(document.getElementById(element.getAttribute('aria-describedby')).textContent);
        return { lang: document.documentElement.lang,
            words: texts.join(' ').replace(/"[^"]*"|0x[0-9a-f]+/g, ' ').toLowerCase().match(/\p{L}+/gu) ?? [] };
    });
    const inCzech = async (page, what) => {
        const { lang, words } = await pageWords(page);
        same(lang, 'cs', `${what}: the page's language`);
        const foreign = [...new Set(words.filter((word) => !czechWords.has(word) && !names.has(word)))];
        same(foreign, [], `${what}: words that the Czech catalog lacks`);
    };

    const czech = await newPage('Czech');
    await czech.setViewport({ width: 1280, height: 900 });
    for (const [refuse, at] of [[0, 0], [0, 12], [0, plain.length], [4, 9], [1, expected(1).length]]) {
        await czech.goto(`${base}index.html?lang=cs&refuse=${refuse}&step=${at}`);
        await ready(czech);
        await inCzech(czech, `in Czech, refuse ${refuse}, step ${at}`);
        if (refuse === 4) await axe(czech, 'in Czech, refuse 4, step 9');
    }
    // On the narrowest phone, the Czech words of the drawing fit.
    await czech.setViewport({ width: 320, height: 568 });
    await czech.goto(`${base}index.html?lang=cs&refuse=4&step=10`);
    await ready(czech);
    same(await clashes(czech), [], 'in Czech at 320 px, refuse 4, step 10: texts of the drawing that run into each other');
    await czech.setViewport({ width: 1280, height: 900 });
    // 1 blok, 2 bloky, 5 bloků: the caption at the steps that hold so many.
    for (const [n, words] of [[1, '1\u00a0blok '], [2, '2\u00a0bloky '], [5, '5\u00a0bloků ']]) {
        const at = expected(0).findIndex((s) => [...s.blocks.values()].filter((b) => !b.freed).length === n) + 1;
        await czech.goto(`${base}index.html?lang=cs&step=${at}`);
        await ready(czech);
        const { caption } = await seen(czech);
        check(caption.includes(`program má ${words.trim()} a`), `in Czech at step ${at}, ${n} held: "${caption}"`);
    }
    // The switch, both ways, keeps the run and the step, and the address keeps the language.
    await czech.goto(`${base}index.html?refuse=4&step=9`);
    await ready(czech);
    await Promise.all([czech.waitForNavigation(), czech.click('#languages a[lang="cs"]')]);
    await ready(czech);
    await inCzech(czech, 'the switch to Czech');
    await czech.keyboard.press('ArrowRight');
    same([(await seen(czech)).search, (await seen(czech)).position], ['?lang=cs&refuse=4&step=10',
        `krok 10 z\u00a0${expected(4).length}`], 'the switch to Czech, then a step');
    await Promise.all([czech.waitForNavigation(), czech.click('#languages a[lang="en"]')]);
    await ready(czech);
    same([(await pageWords(czech)).lang, (await seen(czech)).search, (await seen(czech)).position],
        ['en', '?lang=en&refuse=4&step=10', `step 10 of ${expected(4).length}`], 'the switch back to English');
    // The language named in any case; the Czech page's quotation marks.
    await czech.goto(`${base}index.html?lang=CS&refuse=-1&step=3`);
    await ready(czech);
    await inCzech(czech, '?lang=CS');
    const quotedIn = await seen(czech);
    same([quotedIn.search, quotedIn.notice.includes('refuse=\u201e-1\u201c')], ['?lang=cs&refuse=0&step=3', true],
        `?lang=CS&refuse=-1: the address, and the notice "${quotedIn.notice}"`);
    // A browser that prefers Czech gets the page in Czech, and an address without a language.
    const preferring = await newPage('a browser preferring Czech');
    await preferring.evaluateOnNewDocument(() =>
        Object.defineProperty(navigator, 'languages', { get: () => ['cs-CZ', 'en'] }));
    await preferring.goto(`${base}index.html?step=3`);
    await ready(preferring);
    await inCzech(preferring, 'a browser preferring Czech');
    same((await seen(preferring)).search, '?refuse=0&step=3', 'a browser preferring Czech: the address');
    await preferring.close();
    await czech.close();

    // The page in one file, in Czech.
    const file = await newPage('file');
    await file.goto(pathToFileURL(join(webDir, 'matice-page.html')).href + '?lang=cs&refuse=4&step=9');
    await ready(file);
    await inCzech(file, 'the file page in Czech');
    await file.close();

    // Before its script runs (here: never), the page reads as a page, in
    // English, and says what it needs.
    const english = JSON.parse(gunzipSync(await readFile(join(site, 'en.json.gz'))).toString('utf8'));
    const bare = await newPage('no script');
    await bare.setJavaScriptEnabled(false);
    await bare.goto(`${base}index.html`);
    same(await bare.evaluate(() => [document.title, document.querySelector('h1').textContent,
        document.getElementById('status').textContent, document.querySelector('noscript p').checkVisibility()]),
    [english.title, english.heading, english.loading, true], 'the page with no script: its title, heading, status and notice');
    await bare.close();
    // Each language's page: the link to it marked as the one shown, by its
    // attribute and as it looks (its computed style), and no other; and, with page.js not to be had (the served page opened from
    // a file), its words in that language.
    const catalogs = Object.fromEntries(await Promise.all(languages.map(async (language) =>
        [language, JSON.parse(gunzipSync(await readFile(join(site, `${language}.json.gz`))).toString('utf8'))])));
    const linksSeen = (page) => page.evaluate(() => [...document.querySelectorAll('#languages a')].map((a) => {
        const style = getComputedStyle(a);
        // A link looks like one, underlined; the current one, bold and not.
        return [a.lang, a.getAttribute('aria-current'), style.textDecorationLine === 'none' && Number(style.fontWeight) >= 600];
    }));
    for (const language of languages) {
        await page.goto(`${base}index.html?lang=${language}&refuse=4&step=3`);
        await ready(page);
        const links = await linksSeen(page);
        same(links.map(([lang]) => lang), languages, `?lang=${language}: the language links`);
        same(links.filter(([, current]) => current).map(([lang]) => lang), [language], `?lang=${language}: the link marked current`);
        same(links.filter(([, , looksCurrent]) => looksCurrent).map(([lang]) => lang), [language],
            `?lang=${language}: the links that look current, bold and not underlined`);
    }
    const unfetched = await newPage('the served page from a file, in each language', /CORS|ERR_FAILED|404/);
    for (const language of languages) {
        await unfetched.goto(`${pathToFileURL(join(site, 'index.html')).href}?lang=${language}`);
        await ready(unfetched);
        const said = catalogs[language];
        same(await unfetched.evaluate(() => [document.documentElement.lang, document.getElementById('status').textContent,
            document.getElementById('position').textContent]), [language,
            `${said['failed.script']} ${said['failed.script.file']}`, said['position.failed']],
        `the served page from a file, ?lang=${language}: its language, status and position`);
    }
    await unfetched.close();
    await page.bringToFront();

    // The Czech page stepped by line: every count in its words takes the
    // plural form that Czech gives its number (1 bajt, 2 bajty, 5 bajtů), and
    // each step's words give the numbers that the English page's give.
    const rules = new Intl.PluralRules('cs');
    const counts = Object.values(catalogs.cs).filter((entry) => typeof entry === 'object').flatMap((entry) =>
        Object.values(entry).map((form) => [entry, new RegExp(`(?<![\\p{L}\\d])(\\d+)${escape(form.replace(/^\{n\}/, ''))}(?![\\p{L}])`, 'gu')]));
    const misplural = (text) => counts.flatMap(([entry, pattern]) => [...text.matchAll(pattern)]
        .filter(([form, n]) => (entry[rules.select(Number(n))] ?? entry.other).replace('{n}', n) !== form).map(([form]) => form));
    const numbers = (text) => (text.match(/0x[0-9a-f]+|\d+/g) ?? []).sort();
    const texts = (walked) => walked.steps.map((step, k) => [step.position, step.status, step.notice, step.caption,
        step.description, step.note ?? '', ...step.blocks.flatMap((b) => Object.values(b).map((v) => v ?? '')),
        k > 0 ? walked.history[k - 1] : '']);
    for (const [mistake, refuse] of [[null, 0], [null, 4], ['row-too-small', 0]]) {
        const url = `${base}${mistake ? `faulty/${mistake}/` : ''}index.html?refuse=${refuse}&by=line`;
        const said = {};
        for (const language of ['en', 'cs']) {
            await page.goto(`${url}&lang=${language}`);
            await ready(page);
            said[language] = texts(await walk(page));
        }
        const what = `in Czech by line, ${mistake ?? 'the program'}, refuse ${refuse}`;
        if (!same(said.cs.length, said.en.length, `${what}: the steps`)) continue;
        said.cs.forEach((step, k) => {
            const wrong = step.flatMap(misplural);
            check(wrong.length === 0, `${what}, step ${k}: counts in the wrong plural form: ${wrong.join(', ')}`);
            same(numbers(step.join(' ')), numbers(said.en[k].join(' ')), `${what}, step ${k}: the numbers, against the English page's`);
        });
    }
    await page.close();
}

async function checkEditor() {
    // An edit typed into the page and run: compiled in the page by the
    // compiler that it fetches at the first Run (its size said first), the
    // run stepped; the compiler's errors and the sizeof named at their lines;
    // an edit that does not compile leaves the earlier run; a step taken
    // before an edit's run is ready marks its line in the edit's source; the
    // edit kept over a reload until the program's own text is restored; Stop.
    const editor = await newPage('the editor');
    await editor.setViewport({ width: 1280, height: 900 });
    await editor.goto(`${base}index.html?refuse=1`);
    await ready(editor);
    server.sent = 0;
    await editor.click('#edit');
    const kit = JSON.parse(await readFile(join(site, 'clang', 'build.json'), 'utf8'));
    const compilerSize = kit.compiler.reduce((sum, f) => sum + f.size, 0);
    const sizeSaid = `the compiler, ${(compilerSize / 1e6).toFixed(1)} MB`;
    await editor.waitForFunction((said) => document.getElementById('lab-note')?.textContent.includes(said), {}, sizeSaid);
    check(server.sent < 64 * 1024, `the editor opened: ${server.sent} bytes fetched, the compiler among them?`);
    const labText = () => editor.evaluate(() => ({
        status: document.getElementById('lab-status').textContent,
        said: [...document.querySelectorAll('#compiler li')].map((li) => li.textContent),
        gutter: [...document.querySelectorAll('#gutter .said')].map((mark) => mark.textContent),
        beside: [...document.querySelectorAll('#marks .said')].map((mark) => mark.textContent),
        text: document.getElementById('edit-text')?.value,
        note: document.getElementById('lab-note').textContent,
    }));
    const typeOver = async (from, to) => {
        await editor.waitForSelector('#edit-text');
        if (await editor.evaluate(() => document.getElementById('editor').hidden)) await editor.click('#edit');
        await editor.evaluate((from) => {
            const area = document.getElementById('edit-text');
            const at = area.value.indexOf(from);
            area.focus();
            area.setSelectionRange(at, at + from.length);
        }, from);
        await editor.keyboard.type(to);
    };
    const runEdit = async () => {
        await editor.click('#run-edit');
        await editor.waitForFunction(() => /compiled|does not compile|stopped|could not/
            .test(document.getElementById('lab-status').textContent), { timeout: 180000 });
        return labText();
    };
    // A reworded message, run with the array's request refused; while the
    // compiler comes, how much of it has come, in words and in a bar.
    await typeOver('std::printf("Nedostatek pameti.");', 'std::printf("Pamet dosla.");');
    await editor.evaluate(() => {
        window.statusesSeen = [];
        const status = document.getElementById('lab-status');
        new MutationObserver(() => window.statusesSeen.push([status.textContent,
            document.getElementById('fetching').checkVisibility()])).observe(status, { childList: true, subtree: true });
    });
    let lab = await runEdit();
    const fetching = (await editor.evaluate(() => window.statusesSeen)).filter(([text]) => text.startsWith('Fetching'));
    const sizeMB = (compilerSize / 1e6).toFixed(1);
    check(fetching.length > 0 && fetching.every(([text, bar]) => bar &&
        new RegExp(`^Fetching the compiler: [0-9.]+ of ${sizeMB.replace('.', '\\.')} MB\\.$`).test(text)),
        `while the compiler came: ${JSON.stringify(fetching.slice(0, 3))}`);
    check(/^Your edit compiled, with 0 warnings from the compiler,/.test(lab.status), `the reworded edit: "${lab.status}"`);
    const fetched = server.sent;
    check(fetched >= compilerSize, `the first Run fetched ${fetched} bytes, less than the compiler's ${compilerSize}`);
    await editor.select('#refuse', '1');
    await editor.waitForFunction(() => document.getElementById('position').textContent.startsWith('step 0 of'));
    await editor.click('#last');
    const have = await seen(editor);
    same(have.stdout, 'Pamet dosla.', 'the reworded edit, the array refused: standard output at the end');
    check(have.history.some((entry) => entry.startsWith(`line ${lines.refusedFirst}: `) && entry.includes('"Pamet dosla."')),
        `the reworded edit: its print at line ${lines.refusedFirst}: ${JSON.stringify(have.history)}`);
    // A compile error, at its line: the earlier run stays, and says so.
    const fetchedBefore = fetches.length;
    await typeOver('matice[i][j] = 10 * i + j;', 'matice[i][j] = 10 * i + k;');
    lab = await runEdit();
    check(lab.status.startsWith('Your edit does not compile (1 error): the run shown') && lab.status.includes('earlier program'),
        `the edit with an error: "${lab.status}"`);
    same(lab.said, [`Line ${lines.fill}: error: use of undeclared identifier 'k'`], 'the edit with an error: what the compiler said');
    same(lab.gutter, [String(lines.fill)], 'the edit with an error: the line marked beside the editor');
    same(lab.beside, ["  \u2190 error: use of undeclared identifier 'k'"], 'the edit with an error: the words beside its line');
    same((await seen(editor)).stdout, 'Pamet dosla.', 'the edit with an error: the earlier run still shown');
    // (The service worker, which the page registers once the compiler has
    // come, may be fetched meanwhile.)
    same(fetches.slice(fetchedBefore).filter((path) => path !== '/offline.js'), [], 'the second Run: what it fetched');
    // Restored, then the array asked for by sizeof(int): no run in wasm32
    // shows it, the compiler's syntax tree does.
    await editor.click('#restore');
    await typeOver('std::malloc(static_cast<std::size_t>(r) * sizeof(int *))', 'std::malloc(static_cast<std::size_t>(r) * sizeof(int))');
    // The step shown taken again as soon as the edit's source is shown, while
    // the run shown is still the earlier one: its line marked in that source.
    await editor.evaluate(() => new MutationObserver((changes, observer) => {
        observer.disconnect();
        const entry = document.querySelector('#history button[aria-current]');
        entry.click();
        window.remarked = [Number(/^line (\d+):/.exec(entry.textContent)?.[1]),
            [...document.getElementById('source').children].findIndex((line) => line.hasAttribute('aria-current')) + 1];
    }).observe(document.getElementById('source'), { childList: true }));
    lab = await runEdit();
    const [stepLine, markedLine] = await editor.evaluate(() => window.remarked);
    check(stepLine > 0 && markedLine === stepLine,
        `the step shown taken again once the edit's source is in: line ${markedLine} marked, of line ${stepLine}`);
    await editor.waitForFunction(() => document.getElementById('compiler').textContent.includes('sizeof('), { timeout: 60000 });
    lab = await labText();
    const arraySaid = `Line ${lines.array}: warning: malloc asks here for sizeof(int) per element, but its result is cast to int **, ` +
        'whose elements are int *: ask for sizeof(int *). In wasm32 both take 4 bytes, so no run here shows it; ' +
        'on a 64-bit machine, where sizeof(int) is 4 and sizeof(int *) is 8, the block is too small.';
    same(lab.said, [arraySaid], 'the array asked for by sizeof(int): what the page says');
    check(lab.status.startsWith('Your edit compiled, with 1 warning from the compiler,'),
        `the array asked for by sizeof(int): the status counts its warning: "${lab.status}"`);
    same(lab.gutter, [String(lines.array)], 'the array asked for by sizeof(int): the line marked beside the editor');
    // The rows asked for by sizeof(int *): the block too large, not too small.
    const sizeofSaid = (line, asked, cast, wanted, more) => `Line ${line}: warning: malloc asks here for sizeof(${asked}) ` +
        `per element, but its result is cast to ${cast}, whose elements are ${wanted}: ask for sizeof(${wanted}). ${more}`;
    const checked = async (asked) => {
        await editor.waitForFunction((asked) => document.getElementById('compiler').textContent.includes(`sizeof(${asked}) per`),
            { timeout: 60000 }, asked);
        return labText();
    };
    await typeOver('static_cast<std::size_t>(s) * sizeof(int)', 'static_cast<std::size_t>(s) * sizeof(int *)');
    lab = await runEdit();
    same((await checked('int *')).said, [arraySaid, sizeofSaid(lines.row, 'int *', 'int *', 'int', 'In wasm32 both take 4 ' +
        'bytes, so no run here shows it; on a 64-bit machine, where sizeof(int *) is 8 and sizeof(int) is 4, the block is larger ' +
        'than it needs to be.')], 'the rows asked for by sizeof(int *): what the page says');
    // Two Runs in a row, the second pressed as soon as the first has run,
    // while the first's check may still be under way: what stays is the
    // second's, and only it.
    await typeOver('static_cast<std::size_t>(s) * sizeof(int *)', 'static_cast<std::size_t>(s) * sizeof(int)');
    lab = await runEdit();
    await typeOver('static_cast<std::size_t>(s) * sizeof(int)', 'static_cast<std::size_t>(s) * sizeof(short)');
    lab = await runEdit();
    check(lab.status.startsWith('Your edit compiled'), `the second of two Runs in a row: "${lab.status}"`);
    same((await checked('short')).said, [arraySaid, sizeofSaid(lines.row, 'short', 'int *', 'int',
        'In wasm32 sizeof(short) is 2 and sizeof(int) is 4: the block is too small.')],
    'two Runs in a row, the rows then asked for by sizeof(short): what the page says');
    check((await labText()).status.startsWith('Your edit compiled, with 2 warnings from the compiler,'),
        `two Runs in a row: the status counts both warnings: "${(await labText()).status}"`);
    await axe(editor, 'the editor');
    // Kept over a reload, and opened; dropped when the program's own text is restored.
    const edited = lab.text;
    await editor.reload();
    await ready(editor);
    await editor.waitForSelector('#edit-text');
    lab = await labText();
    same(lab.text === edited, true, 'the edit after a reload');
    check(lab.note.includes('local storage') && lab.note.includes('restoring the program\'s own text drops it'),
        `the editor says where the edit is kept: "${lab.note}"`);
    await editor.click('#restore');
    await editor.reload();
    await ready(editor);
    same(await editor.evaluate(() => document.getElementById('edit-text')), null, 'restored: no editor opened at a reload');
    // Stop: the compile ends, and the next Run compiles again.
    await editor.click('#edit');
    await editor.waitForSelector('#edit-text');
    await editor.click('#run-edit');
    await editor.click('#stop-edit');
    lab = await labText();
    same(lab.status, 'The compile was stopped; the run shown is the earlier program\'s.', 'Stop: the status');
    lab = await runEdit();
    check(lab.status.startsWith('Your edit compiled'), `Run after Stop: "${lab.status}"`);
    // Offline, the page and an edit's compile come from what the browser kept.
    await editor.setOfflineMode(true);
    await editor.reload();
    await ready(editor);
    await editor.focus('#edit');
    await editor.keyboard.press('Enter');
    await typeOver('std::printf("Nedostatek pameti.");', 'std::printf("Bez site.");');
    lab = await runEdit();
    check(lab.status.startsWith('Your edit compiled'), `offline, an edit: "${lab.status}"`);
    await editor.setOfflineMode(false);
    await editor.close();

    // Edits past what the page compiles, and junk: the page's limit said, or
    // the compiler's words, and the tab still answering (Restore puts the
    // program's own text back). The limit is 64,000 bytes of UTF-8.
    const limits = await newPage('the editor\'s limits');
    await limits.goto(`${base}index.html?refuse=0`);
    await ready(limits);
    await limits.click('#edit');
    await limits.waitForSelector('#edit-text');
    const own = source.join('\n');
    const padded = (size) => `${own}/*${'x'.repeat(size - own.length - 5)}*/\n`;
    const junk = Array.from({ length: 16384 }, (_, k) => String.fromCharCode((k * 2654435761 >>> 11) & 255)).join('') + '\ud800';
    const tooLarge = (size) => new RegExp(`^Your edit is ${size} bytes, more than the 64,000 that the page compiles \\(the program's ` +
        'own text is [0-9,]+ bytes\\), so it was not compiled: the run shown, marked with a dashed border, is still the earlier');
    for (const { what, text, pasted, status, said } of [
        { what: 'an edit of 64,000 bytes', text: padded(64000), status: /^Your edit compiled, with 0 warnings/ },
        { what: 'an edit of 64,001 bytes', text: padded(64001), status: tooLarge('64,001') },
        { what: 'a megabyte pasted', text: padded(1e6), pasted: true, status: tooLarge('1,000,000') },
        { what: 'binary junk, NUL bytes and a lone surrogate among it', text: junk,
            status: /^Your edit does not compile \(\d+ errors\)/, said: /^Line 1: error: null character ignored/ },
    ]) {
        if (await limits.evaluate(() => document.getElementById('editor').hidden)) await limits.click('#edit');
        // Pasted: put in over the whole text by the browser's editing, as a paste is.
        await limits.evaluate((text, pasted) => {
            const area = document.getElementById('edit-text');
            document.getElementById('lab-status').textContent = '';
            area.focus();
            area.select();
            if (pasted) return document.execCommand('insertText', false, text);
            area.value = text;
            return area.dispatchEvent(new Event('input'));
        }, text, pasted ?? false);
        await limits.focus('#run-edit');
        await limits.keyboard.press('Enter');
        await limits.waitForFunction(() => /compiled|does not compile|stopped|could not/
            .test(document.getElementById('lab-status').textContent), { timeout: 180000 });
        const have = await limits.evaluate(() => ({ status: document.getElementById('lab-status').textContent,
            said: [...document.querySelectorAll('#compiler li')].map((li) => li.textContent),
            length: document.getElementById('edit-text').value.length, earlier: document.body.dataset.earlier ?? null }));
        same(have.length, text.length, `${what}: the text in the editor`);
        check(status.test(have.status), `${what}: the status "${have.status}"`);
        if (said) check(have.said.some((line) => said.test(line)), `${what}: what the compiler said: ${JSON.stringify(have.said.slice(0, 3))}`);
        same(have.earlier, status.source.includes('compiled,') ? null : 'true', `${what}: the run shown marked as the earlier program's`);
        await limits.focus('#restore');
        await limits.keyboard.press('Enter');
        same(await limits.evaluate(() => document.getElementById('edit-text').value), own, `${what}: Restore, after it`);
    }
    await limits.close();
}

const parts = { truth: checkTruth, readers: checkReaders, faults: checkFaults, languages: checkLanguages, editor: checkEditor };
try {
    if (part !== 'all' && !parts[part]) throw new Error(`no part "${part}" of the test: ${Object.keys(parts).join(', ')}, all`);
    for (const [name, run] of Object.entries(parts)) if (part === 'all' || part === name) await run();
} catch (error) {
    failures.push(`the test stopped: ${error.stack}`);
} finally {
    await close();
    server.close();
}

for (const failure of failures) console.error(failure);
console.log(failures.length ? `${failures.length} failures` : `${part}: the page shows what the program did, at every step`);
exit(failures.length ? 1 : 0);
