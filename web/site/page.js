// The page: runs the program with the request named in the address refused
// (?refuse=N, 0 or none for no refusal) and shows it after the step named
// there (&step=K, 0 before the first). Changing either updates the address,
// so that a link opens the same case. The one-file page (web/tools/bundle.mjs)
// carries the module, its line table and its source in #embedded; the
// served one fetches them.
import { blocksAt, count, described, draw, hex, named, role, shown } from './draw.js';
import { codeStart, run } from './run.js';

const $ = (id) => document.getElementById(id);
const decoder = new TextDecoder();
let program = null; // { module, table, source }
let result = null; // the run shown, with the request that it refused
let step = 0;
let latest = 0; // the number of the run chosen last; an older one that ends later is dropped
// What the notice says, in two parts: of the run shown, true while it is
// shown, and of the step that the address asked for, true until the reader
// steps.
const notes = { run: [], step: [] };

async function load() {
    const embedded = document.getElementById('embedded');
    if (embedded) {
        const data = JSON.parse(embedded.textContent);
        const bytes = Uint8Array.from(atob(data.module), (c) => c.charCodeAt(0));
        return { bytes, rows: data.lines.rows, source: data.source };
    }
    const fetched = async (name, as) => {
        const response = await fetch(name);
        if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
        return response[as]();
    };
    // Not compileStreaming: a plain file server may not say application/wasm.
    const [bytes, lines, source] = await Promise.all([
        fetched('matice.wasm', 'arrayBuffer'), fetched('lines.json', 'json'), fetched('main.cpp', 'text')]);
    return { bytes, rows: lines.rows, source };
}

// Text from the address as it may be shown: no control or formatting
// character (a right-to-left override would turn the sentence round) but as
// its code, and no more than 40 characters.
function quoted(text) {
    const shown = text.replace(/[\p{Cc}\p{Cf}\p{Zl}\p{Zp}]/gu,
        (c) => `U+${c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}`);
    return `\u201c${shown.length > 40 ? `${shown.slice(0, 40)}\u2026` : shown}\u201d`;
}

// The largest request or step that the address may name: more than the runner
// can read would be another number by the time it reached it.
const most = 999999;

// What the address asks for; what it cannot use is said in the notes.
function wanted() {
    const query = new URLSearchParams(location.search);
    const number = (name, what, instead, said) => {
        const text = query.get(name);
        if (text === null || text === '') return null;
        if (/^[0-9]+$/.test(text) && Number(text) <= most) return Number(text);
        const why = /^[0-9]+$/.test(text) ? `larger than ${most}` : `not ${what}`;
        said.push(`The address asks for ${name}=${quoted(text)}, which is ${why}: showing ${instead}.`);
        return null;
    };
    notes.run = [];
    notes.step = [];
    const refuse = number('refuse', 'a request number (0 or more)', 'the run with no request refused', notes.run) ?? 0;
    const at = number('step', 'a step number (0 or more)', 'step 0', notes.step);
    return { refuse, step: at ?? 0 };
}

function showNotice() {
    $('notice').textContent = [...notes.run, ...notes.step].join(' ');
}

// The address says what is shown: the run's refusal, not the menu's, which
// may be a run not yet ready.
function remember() {
    const query = new URLSearchParams({ refuse: String(result.refuse), step: String(step) });
    history.replaceState(null, '', `${location.pathname}?${query}`);
}

// Text with its spaces and line breaks shown as marks, when asked for.
function visible(text) {
    if (!$('visible').checked) return text;
    return text.replaceAll(' ', '\u2423').replaceAll('\r', '\u240d').replaceAll('\n', '\u21b5\n');
}

// Output as a C string literal.
const literal = (text) => `"${text.replaceAll('\\', '\\\\').replaceAll('"', '\\"').replaceAll('\n', '\\n')}"`;
const english = (text) => (text.includes('Nedostatek pameti.') ? ' ("Not enough memory.")' : '');

function stored(item) {
    const name = named(item.request);
    if (item.request === 1) return item.words.map((w) => `${name}[${w.index}] = ${shown(w.value, true)}`).join(', ');
    const first = item.words[0].index;
    const last = item.words.at(-1).index;
    const values = item.words.map((w) => shown(w.value, false)).join(' ');
    return first === last ? `${name}[${first}] = ${values}` : `${name}[${first}] to ${name}[${last}] = ${values}`;
}

function describe(item) {
    const bytes = (n) => count(n, 'byte');
    switch (item.kind) {
    case 'request':
        return `malloc(${item.size}) returned ${hex(item.block)}, for ${role(item.request)}: ` +
            `request ${item.request}, nothing stored in it yet`;
    case 'refused':
        return `malloc(${item.size}) refused: request ${item.request}, for ${role(item.request)}, returned NULL`;
    case 'store':
        return stored(item);
    case 'print':
        return `printf put ${literal(item.text)}${english(item.text)} in stdio's buffer ` +
            `(${bytes(item.printed - item.from)}), not yet written`;
    case 'release':
        return `free(${hex(item.block)}) gave back ${role(item.request)} (request ${item.request})`;
    case 'write':
        return `${item.line ? '' : "the page's runner: "}the system's write sent ${bytes(item.to - item.from)} ` +
            `to ${item.fd === 1 ? 'standard output' : 'standard error'}'s file: ${literal(item.text)}`;
    default:
        return `main returned ${item.status}; a POSIX shell shows ${item.status & 255}`;
    }
}
const titled = (item) => (item.line ? `line ${item.line}: ` : '') + describe(item);

function showSource() {
    const list = $('source');
    list.replaceChildren(...program.source.replace(/\n$/, '').split('\n').map((text) => {
        const line = document.createElement('li');
        line.append(...czech(text));
        return line;
    }));
}

// Text as nodes, each of the program's Czech messages in it marked as Czech.
function czech(text) {
    return text.split(/("Nedostatek pameti\."|"Chyba zapisu\.(?:\\n)?")/).map((part, i) => {
        if (i % 2 === 0) return document.createTextNode(part);
        const span = document.createElement('span');
        span.lang = 'cs';
        span.textContent = part;
        return span;
    });
}

function showHistory() {
    $('history').replaceChildren(...result.steps.map((item, i) => {
        const entry = document.createElement('li');
        const button = document.createElement('button');
        button.type = 'button';
        button.append(...czech(titled(item)));
        button.addEventListener('click', () => go(i + 1));
        entry.append(button);
        return entry;
    }));
}

// Scrolls a box of its own so that `item` shows, without moving the page.
function reveal(box, item) {
    if (!item) return;
    const top = item.offsetTop; // the box is its offset parent
    if (top < box.scrollTop || top + item.offsetHeight > box.scrollTop + box.clientHeight)
        box.scrollTop = Math.max(0, top - box.clientHeight / 3);
}

function showText() {
    const at = step > 0 ? result.steps[step - 1] : { out: 0, err: 0, printed: 0 };
    $('stdout').textContent = visible(decoder.decode(result.out.slice(0, at.out)));
    $('buffer').textContent = visible(decoder.decode(result.out.slice(at.out, at.printed)));
    $('stderr').textContent = visible(decoder.decode(result.err.slice(0, at.err)));
}

function showStatus() {
    const end = result.steps.findIndex((item) => item.kind === 'return');
    let said = end >= 0 && step > end ? describe(result.steps[end]) : 'main has not returned yet.';
    if (step === result.steps.length && result.code !== result.status)
        said += `; the page's heap wrapper found a fault (on standard error), and the module exited ${result.code}`;
    $('status').textContent = said;
}

function showStep() {
    const total = result.steps.length;
    const item = step > 0 ? result.steps[step - 1] : null;
    $('position').textContent = `step ${step} of ${total}`;
    // At an end a button stays where it is, with the focus if it has it, and
    // does nothing (go keeps the step within the run).
    for (const [id, end] of [['first', 0], ['back', 0], ['forward', total], ['last', total]])
        $(id).setAttribute('aria-disabled', String(step === end));
    // The history is one tab stop, the entry shown, and the focus follows it.
    const entries = [...$('history').querySelectorAll('button')];
    const followed = $('history').contains(document.activeElement);
    entries.forEach((button, i) => {
        button.parentElement.classList.toggle('done', i < step - 1);
        button.tabIndex = i === Math.max(0, step - 1) ? 0 : -1;
        if (i === step - 1) button.setAttribute('aria-current', 'step');
        else button.removeAttribute('aria-current');
    });
    if (followed && step > 0) entries[step - 1].focus({ preventScroll: true });
    reveal($('history'), $('history').children[step - 1]);
    $('source').querySelectorAll('li').forEach((line, i) => {
        if (item && i === item.line - 1) line.setAttribute('aria-current', 'location');
        else line.removeAttribute('aria-current');
    });
    if (item?.line) reveal($('source'), $('source').children[item.line - 1]);
    draw($('drawing'), result.steps, step);
    $('drawing-text').textContent = described(result.steps, step);
    const blocks = blocksAt(result.steps, step);
    const held = blocks.filter((b) => !b.freed).length;
    const given = blocks.length - held;
    $('caption').replaceChildren(...czech((item ? `After ${titled(item)}: ` : 'Before the first step: ') +
        `${count(held, 'block')} held, ${given === 0 ? 'none' : given} given back.`));
    showText();
    showStatus();
    remember();
}

// Shows step `to` of the run shown; a step the reader takes ends what the
// notice said of the address's step.
function go(to, asked = false) {
    if (!result) return;
    if (!asked && notes.step.length > 0) {
        notes.step = [];
        showNotice();
    }
    step = Math.max(0, Math.min(result.steps.length, to));
    showStep();
}

// Runs the program with request `refuse` refused and shows step `at` of it,
// once it is ready and if no later choice has been made meanwhile; until
// then the run shown stays, and so does the address.
async function start(refuse, at, asked = false) {
    const mine = ++latest;
    document.body.dataset.state = 'running';
    const ran = await run(program.module, refuse, program.table);
    if (mine !== latest) return;
    result = { ...ran, refuse };
    if (!asked) {
        notes.run = [];
        notes.step = [];
    }
    if (refuse > result.requests)
        notes.run.push(`The run makes only ${count(result.requests, 'request')}: request ${refuse} is never made, ` +
            'so nothing is refused.');
    if (at > result.steps.length)
        notes.step.push(`The address asks for step ${at}; the run has ${count(result.steps.length, 'step')}: ` +
            'showing the last.');
    showNotice();
    showHistory();
    for (const control of $('controls').elements) control.disabled = false;
    go(at, true);
    document.body.dataset.state = 'ready';
}

// Offers "none", every request of an unrefused run, and one past the last.
async function offer() {
    const plain = await run(program.module, 0, program.table);
    const select = $('refuse');
    const requests = plain.steps.filter((item) => item.kind === 'request');
    const rows = requests.length - 1;
    const columns = (requests[1]?.size ?? 0) / 4;
    $('shape').textContent = `a ${rows} \u00d7 ${columns} matrix as an array of ${count(rows, 'row pointer')}, ` +
        `each pointing at a block of its own for that row's ${count(columns, 'int')}`;
    for (const item of requests) {
        const option = document.createElement('option');
        option.value = String(item.request);
        option.textContent = `${item.request}: ${role(item.request)} (malloc(${item.size}))`;
        select.append(option);
    }
    const past = document.createElement('option');
    past.value = String(requests.length + 1);
    past.textContent = `${requests.length + 1}: past the last request (the run makes ${requests.length})`;
    select.append(past);
}

// Whatever takes the focus scrolls clear of the sticky controls, however
// tall they wrap.
new ResizeObserver(() => {
    document.documentElement.style.scrollPaddingTop = `${$('controls').offsetHeight + 8}px`;
}).observe($('controls'));

async function main() {
    const loaded = await load();
    const module = await WebAssembly.compile(loaded.bytes);
    program = { module, table: { rows: loaded.rows, codeStart: codeStart(loaded.bytes) }, source: loaded.source };
    showSource();
    await offer();
    const { refuse, step: at } = wanted();
    const select = $('refuse');
    if (![...select.options].some((option) => Number(option.value) === refuse)) {
        const option = document.createElement('option');
        option.value = String(refuse);
        option.textContent = `${refuse}: never made`;
        select.append(option);
    }
    select.value = String(refuse);
    select.addEventListener('change', () => start(Number(select.value), 0));
    $('first').addEventListener('click', () => go(0));
    $('back').addEventListener('click', () => go(step - 1));
    $('forward').addEventListener('click', () => go(step + 1));
    $('last').addEventListener('click', () => go(result.steps.length));
    $('visible').addEventListener('change', () => result && showText());
    // The page's keys, where no focused control owns them: a box that
    // scrolls keeps its keys, the menu all but the left and right arrows,
    // and a key with a modifier is the browser's.
    document.addEventListener('keydown', (event) => {
        const target = event.target;
        if (!result || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey ||
            target.closest?.('#source, #stdout, #buffer, #stderr') ||
            (target instanceof HTMLSelectElement && !['ArrowLeft', 'ArrowRight'].includes(event.key)))
            return;
        const keys = { ArrowLeft: step - 1, ArrowRight: step + 1, Home: 0, End: result.steps.length };
        if ($('history').contains(target)) Object.assign(keys, { ArrowUp: step - 1, ArrowDown: step + 1 });
        const to = keys[event.key];
        if (to === undefined) return;
        event.preventDefault();
        go(to);
    });
    await start(refuse, at, true);
}

main().catch((error) => {
    document.body.dataset.state = 'failed';
    const served = location.protocol === 'file:' && !document.getElementById('embedded')
        ? ' Opened from a file, this page cannot fetch its module: serve its folder (see the README), ' +
          'or open matice-page.html, the page in one file.'
        : '';
    $('status').textContent = `The page could not run the program: ${error.message}.${served}`;
    $('caption').textContent = 'Nothing to draw: the program did not run.';
    $('position').textContent = 'not loaded';
});
