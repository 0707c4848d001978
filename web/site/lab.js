// The page's editor: the learner edits the program, and Run compiles the
// edit in a worker (compile.js) with the compiler that the page carries,
// fetched at the first Run of an edit and kept by the browser, then hands
// the module to the page (`show`) to run and step as it does its own. What
// the compiler said stands beside its lines and in a pane of its own; an
// edit that does not compile leaves the run shown, marked as the earlier
// program's. The edit is kept in the browser's local storage until the
// program's own text is restored.
import { current, t } from './words.js';

const $ = (id) => document.getElementById(id);
const key = 'matice.edit';
let worker = null;
let own = ''; // the program's own text
let building = null; // the build under way: { resolve }
let compilerSize = null;
let said = []; // what the compiler said of the edit shown: { line, kind, text }
let ran = false; // whether the steps shown are the run of the edit last built

const stored = () => {
    try {
        return localStorage.getItem(key);
    } catch {
        return null;
    }
};
function store(text) {
    try {
        if (text === own) localStorage.removeItem(key);
        else localStorage.setItem(key, text);
    } catch {
        // a browser that keeps nothing: the edit lasts as long as the page
    }
}

const megabytes = (bytes) => (bytes / 1e6).toFixed(1);

// The largest edit that Run compiles, in bytes of UTF-8: sixteen times the
// program's own text. The compiler's time, and the syntax tree that the
// sizeof check reads, grow faster than the text: a function of 3,000 lines
// took the compiler 10 s in the page and its tree 20 MB of JSON, one of
// 20,000 lines over four minutes.
const LIMIT = 64e3;

// The editor's parts, in the page's words, and its style sheet.
function make() {
    const sheet = document.createElement('link');
    sheet.rel = 'stylesheet';
    sheet.href = new URL('./lab.css', import.meta.url).href;
    document.head.append(sheet);
    $('lab').innerHTML = `<p class="buttons" id="lab-controls">
<button type="button" id="run-edit"></button> <button type="button" id="stop-edit" hidden></button>
<button type="button" id="restore"></button></p>
<progress id="fetching" hidden aria-labelledby="lab-status"></progress>
<p id="lab-status" role="status"></p>
<div id="editor" hidden><pre id="gutter" aria-hidden="true"></pre><div id="editing"><pre id="marks" aria-hidden="true"></pre>
<textarea id="edit-text" spellcheck="false" autocomplete="off" autocapitalize="off" wrap="off" aria-label="src/main.cpp"
aria-describedby="compiler-title"></textarea></div></div>
<p id="lab-note" class="hint"></p>
<h3 id="compiler-title" hidden></h3>
<ol id="compiler" aria-labelledby="compiler-title"></ol>`;
    for (const [id, entry] of [['run-edit', 'lab.run'], ['stop-edit', 'lab.stop'], ['restore', 'lab.restore'],
        ['compiler-title', 'lab.said']])
        $(id).textContent = t(entry);
}

export function startLab({ source, show }) {
    own = source;
    make();
    $('lab').hidden = false;
    const text = $('edit-text');
    text.value = stored() ?? own;
    $('edit').addEventListener('click', () => editing($('editor').hidden));
    $('restore').addEventListener('click', () => {
        text.value = own;
        store(own);
        said = [];
        drawMarks();
        showSaid();
        note();
    });
    let drawing = false;
    text.addEventListener('input', () => {
        if (drawing) return;
        drawing = true;
        requestAnimationFrame(() => {
            drawing = false;
            store(text.value);
            drawMarks();
            note();
        });
    });
    text.addEventListener('scroll', () => {
        $('gutter').scrollTop = text.scrollTop;
        $('marks').scrollTop = text.scrollTop;
        $('marks').scrollLeft = text.scrollLeft;
    });
    $('run-edit').addEventListener('click', () => runEdit(show));
    $('stop-edit').addEventListener('click', stop);
    editing(true);
    drawMarks();
    note();
}

function editing(on) {
    $('editor').hidden = !on;
    $('source').hidden = on;
    $('edit').textContent = t(on ? 'lab.view' : 'lab.edit');
    $('edit').setAttribute('aria-expanded', String(on));
    if (on) fetchSize();
}

// What the note under the editor says: where the edit is kept and how to
// drop it, and the compiler's size until it has come.
function note() {
    const parts = [];
    const edited = $('edit-text').value !== own;
    parts.push(t(edited ? 'lab.kept' : 'lab.own'));
    if (!worker && compilerSize !== null) parts.push(t('lab.size', { size: megabytes(compilerSize) }));
    $('lab-note').textContent = parts.join(' ');
    $('restore').disabled = !edited;
}

async function fetchSize() {
    if (compilerSize !== null) return;
    try {
        const kit = await (await fetch('clang/build.json')).json();
        compilerSize = kit.compiler.reduce((sum, file) => sum + file.size, 0);
        note();
    } catch {
        // said when Run is pressed
    }
}

// A sizeof that names another type than its cast: what it asks, and what
// that does in wasm32, or on a 64-bit machine where wasm32 cannot show it.
function sizeofWords({ asked, cast, wanted, wasm32: [inAsked, inWanted], bits64: [asked64, wanted64] }) {
    const words = t('lab.sizeof', { asked, cast, wanted });
    if (inAsked === null || inWanted === null) return words;
    const values = { asked, wanted, askedSize: inAsked, wantedSize: inWanted, size: t('bytes', { n: inAsked }),
        asked64, wanted64 };
    let more = inAsked < inWanted ? 'lab.sizeof.small' : 'lab.sizeof.large';
    if (inAsked === inWanted) more = asked64 === null || wanted64 === null || asked64 === wanted64 ? 'lab.sizeof.same'
        : asked64 < wanted64 ? 'lab.sizeof.same.small' : 'lab.sizeof.same.large';
    return `${words} ${t(more, values)}`;
}

function newWorker() {
    worker = new Worker(new URL('./compile.js', import.meta.url), { type: 'module' });
    worker.addEventListener('message', ({ data }) => {
        if (data.kind === 'progress') {
            const bar = $('fetching');
            bar.hidden = false;
            bar.max = data.total;
            bar.value = data.done;
            put('lab-status', t('lab.fetching', { done: megabytes(data.done), size: megabytes(data.total) }));
        } else if (data.kind === 'fetched') {
            $('fetching').hidden = true;
            put('lab-status', t('lab.compiling'));
            keepOffline();
        } else if (data.kind === 'built' || data.kind === 'failed') {
            building?.resolve(data);
        } else if (data.kind === 'checked' && !building) {
            said = [...said.filter((item) => !item.sizeof), ...data.mistakes.map((m) => ({ line: m.line, kind: 'warning',
                sizeof: true, text: sizeofWords(m) }))];
            showSaid();
            drawMarks();
            if (ran) showRan();
        }
    });
    worker.addEventListener('error', (event) => building?.resolve({ kind: 'failed', why: event.message ?? '' }));
}

// Once the compiler has come, the page's service worker (offline.js) keeps
// the page, told of each file that the page had loaded before it came.
async function keepOffline() {
    if (!navigator.serviceWorker) return;
    try {
        const registration = await navigator.serviceWorker.register(new URL('./offline.js', import.meta.url));
        const keeper = registration.active ?? registration.waiting ?? registration.installing;
        const urls = [location.href, ...performance.getEntriesByType('resource').map((entry) => entry.name)];
        if (keeper) keeper.postMessage({ urls });
    } catch {
        // a browser that refuses service workers keeps the compiler alone
    }
}

function put(id, text) {
    $(id).textContent = text;
}

function busy(on) {
    $('run-edit').disabled = on;
    $('stop-edit').hidden = !on;
    document.body.dataset.compiling = String(on);
}

// The status of an edit shown running: its warnings counted as the pane
// lists them, the sizeof check's with the compiler's.
function showRan() {
    put('lab-status', t('lab.ran', { warnings: t('warnings', { n: said.filter((d) => d.kind === 'warning').length }) }));
}

async function runEdit(show) {
    if (building) return;
    ran = false;
    const source = $('edit-text').value;
    const size = new TextEncoder().encode(source).length;
    if (size > LIMIT) {
        said = [];
        showSaid();
        drawMarks();
        document.body.dataset.earlier = 'true';
        const bytes = (n) => n.toLocaleString(current());
        put('lab-status', t('lab.tooLarge', { size: bytes(size), limit: bytes(LIMIT),
            own: bytes(new TextEncoder().encode(own).length) }));
        return;
    }
    if (!worker) newWorker();
    note();
    busy(true);
    put('lab-status', t('lab.compiling'));
    const made = await new Promise((resolve) => {
        building = { resolve };
        worker.postMessage({ kind: 'build', source });
    });
    building = null;
    $('fetching').hidden = true;
    if (made.kind === 'stopped') {
        busy(false);
        put('lab-status', t('lab.stopped'));
        return;
    }
    if (made.kind === 'failed') {
        busy(false);
        put('lab-status', t('lab.failed', { why: made.why }));
        return;
    }
    said = made.diagnostics.map((d) => ({ line: d.line, kind: d.kind, text: d.text }));
    // What names no line of the edit: a header's, the linker's; not the count.
    const unplaced = made.said.split('\n').filter((line) => /\b(error|warning):/.test(line) &&
        !/^\/main\.cpp:\d+/.test(line) && !/^\d+ (errors?|warnings?)( and \d+ warnings?)? generated\.$/.test(line));
    said.push(...unplaced.map((text) => ({ line: 0, kind: /error/.test(text) ? 'error' : 'warning', text })));
    showSaid();
    drawMarks();
    if (!made.wasm) {
        busy(false);
        document.body.dataset.earlier = 'true';
        put('lab-status', t('lab.notBuilt', { errors: t('errors', { n: said.filter((d) => d.kind === 'error').length }) }));
        const first = said.find((d) => d.kind === 'error' && d.line > 0);
        if (first) reveal(first.line);
        return;
    }
    put('lab-status', t('lab.running'));
    await show({ wasm: made.wasm, lines: made.lines, source });
    delete document.body.dataset.earlier;
    busy(false);
    editing(false);
    ran = true;
    showRan();
    worker.postMessage({ kind: 'check', source, names: made.lines.functions.map((f) => f[2]) });
}

// A compile stopped: its worker ended, a new one made at the next Run.
function stop() {
    if (!building) return;
    worker.terminate();
    worker = null;
    building.resolve({ kind: 'stopped' });
}

// Scrolls the editor so that `line` shows, a few lines below its top.
function reveal(line) {
    const area = $('edit-text');
    const height = Number.parseFloat(getComputedStyle(area).lineHeight) || 16;
    area.scrollTop = Math.max(0, (line - 4) * height);
}

// The compiler's words, in their pane: each a button that puts the
// editor's cursor on its line.
function showSaid() {
    const list = $('compiler');
    list.replaceChildren(...said.map((item) => {
        const entry = document.createElement('li');
        entry.className = item.kind;
        const kind = t(`lab.${item.kind}`);
        const text = item.line > 0 ? t('lab.at', { line: item.line, kind, text: item.text })
            : t('lab.unplaced', { kind, text: item.text });
        if (item.line <= 0) {
            entry.textContent = text;
            return entry;
        }
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = text;
        button.addEventListener('click', () => {
            editing(true);
            const area = $('edit-text');
            const lines = area.value.split('\n');
            const at = lines.slice(0, item.line - 1).reduce((sum, line) => sum + line.length + 1, 0);
            area.focus();
            area.setSelectionRange(at, at + (lines[item.line - 1]?.length ?? 0));
        });
        entry.append(button);
        return entry;
    }));
    $('compiler-title').hidden = said.length === 0;
}

// The line numbers beside the editor, and behind its text what the
// compiler said of each line, after the line's end: a text node for each
// run of lines of which it said nothing, so that a long paste stays cheap.
function drawMarks() {
    const lines = $('edit-text').value.split('\n');
    const byLine = new Map();
    for (const item of said) if (item.line > 0 && item.line <= lines.length && !byLine.has(item.line)) byLine.set(item.line, item);
    const gutter = [];
    const marks = [];
    let from = 1;
    const span = (kind, text) => {
        const element = document.createElement('span');
        element.className = `said ${kind}`;
        element.textContent = text;
        return element;
    };
    for (const line of [...byLine.keys()].sort((a, b) => a - b)) {
        const item = byLine.get(line);
        const numbers = Array.from({ length: line - from }, (_, k) => `${from + k}\n`).join('');
        const under = document.createElement('span');
        under.className = 'under';
        under.textContent = lines[line - 1];
        const kind = item.kind;
        gutter.push(numbers, span(kind, String(line)), '\n');
        marks.push('\n'.repeat(line - from), under, span(kind, `  \u2190 ${t(`lab.${kind}`)}: ${item.text}`), '\n');
        from = line + 1;
    }
    gutter.push(Array.from({ length: lines.length - from + 1 }, (_, k) => `${from + k}\n`).join(''));
    marks.push('\n'.repeat(lines.length - from + 1));
    $('gutter').replaceChildren(...gutter);
    $('marks').replaceChildren(...marks);
}
