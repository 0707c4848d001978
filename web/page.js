// The page: runs the program with the request named in the address refused
// (?refuse=N, 0 or none for no refusal), shows its output, status and
// history, and draws the heap at the step named there (&step=K, 0 before
// the first event). Changing either updates the address, so a link opens
// the same case.
import { blocksAt, draw, hex, role } from './draw.js';
import { run } from './run.js';

const $ = (id) => document.getElementById(id);
// Not compileStreaming: a plain file server may not say application/wasm.
const module = fetch('matice.wasm')
    .then((response) => (response.ok ? response.arrayBuffer() : Promise.reject(new Error(`matice.wasm: ${response.status}`))))
    .then((bytes) => WebAssembly.compile(bytes));
let result = null;
let step = 0;

// What the address asks for, with anything unreadable taken as the default.
function wanted() {
    const query = new URLSearchParams(location.search);
    const number = (name) => {
        const value = Number.parseInt(query.get(name) ?? '', 10);
        return Number.isInteger(value) && value >= 0 ? value : null;
    };
    return { refuse: number('refuse') ?? 0, step: number('step') };
}

function remember() {
    const query = new URLSearchParams({ refuse: String(Number($('refuse').value)), step: String(step) });
    history.replaceState(null, '', `${location.pathname}?${query}`);
}

// Text with its spaces and line breaks shown as marks, when asked for.
function visible(text) {
    if (!$('visible').checked) return text;
    return text.replaceAll(' ', '\u2423').replaceAll('\r', '\u240d').replaceAll('\n', '\u21b5\n');
}

function describe(item) {
    switch (item.kind) {
    case 'request':
        return `request ${item.request}: malloc(${item.size}) returned ${hex(item.block)}, ${role(item.request)}`;
    case 'refused':
        return `request ${item.request}: malloc(${item.size}) refused, returned NULL (${role(item.request)})`;
    case 'release':
        return `free(${hex(item.block)}): ${role(item.request)}, the block of request ${item.request}`;
    default:
        return `wrote ${new TextEncoder().encode(item.text).length} bytes to standard output: `;
    }
}

function showText() {
    $('stdout').textContent = visible(result.stdout);
    $('stderr').textContent = visible(result.stderr);
    for (const pre of document.querySelectorAll('#history pre')) pre.textContent = visible(pre.dataset.text);
}

function showHistory() {
    const list = $('history');
    list.replaceChildren();
    result.history.forEach((item, i) => {
        const entry = document.createElement('li');
        entry.dataset.kind = item.kind;
        if (item.request !== undefined) entry.dataset.request = String(item.request);
        if (item.block !== undefined) entry.dataset.block = hex(item.block);
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = describe(item);
        button.addEventListener('click', () => go(i + 1));
        entry.append(button);
        if (item.kind === 'output') {
            const pre = document.createElement('pre');
            pre.dataset.text = item.text;
            entry.append(pre);
        }
        list.append(entry);
    });
}

function showStep() {
    const total = result.history.length;
    $('position').textContent = `step ${step} of ${total}`;
    $('first').disabled = $('back').disabled = step === 0;
    $('last').disabled = $('forward').disabled = step === total;
    document.querySelectorAll('#history li').forEach((entry, i) => {
        entry.classList.toggle('done', i < step);
        if (i === step - 1) entry.setAttribute('aria-current', 'step');
        else entry.removeAttribute('aria-current');
    });
    draw($('drawing'), result.history, step);
    const blocks = blocksAt(result.history, step);
    const held = blocks.filter((b) => !b.freed).length;
    $('caption').textContent = step === 0
        ? 'Before the first request.'
        : `After "${describe(result.history[step - 1]).replace(/: $/, '')}": ${held} block(s) held, ` +
          `${blocks.length - held} given back.`;
    remember();
}

function go(to) {
    step = Math.max(0, Math.min(result.history.length, to));
    showStep();
}

async function start(refuse, at) {
    document.body.dataset.state = 'running';
    result = await run(await module, refuse);
    const shell = result.code & 255;
    $('status').textContent = `main returned ${result.code}; a shell reports ${shell}` +
        (refuse > result.requests ? ` (the run made only ${result.requests} requests: nothing was refused)` : '');
    $('status').dataset.code = String(result.code);
    $('status').dataset.shell = String(shell);
    showHistory();
    showText();
    go(at ?? result.history.length);
    document.body.dataset.state = 'ready';
}

// Offers "none" and every request of an unrefused run, and one past the last.
async function offer() {
    const plain = await run(await module, 0);
    const select = $('refuse');
    for (let n = 1; n <= plain.requests + 1; n++) {
        const option = document.createElement('option');
        option.value = String(n);
        option.textContent = n <= plain.requests ? `${n}: ${role(n)}` : `${n}: one past the last`;
        select.append(option);
    }
}

async function main() {
    await offer();
    const { refuse, step: at } = wanted();
    const select = $('refuse');
    if (![...select.options].some((option) => Number(option.value) === refuse)) {
        const option = document.createElement('option');
        option.value = String(refuse);
        option.textContent = `${refuse}`;
        select.append(option);
    }
    select.value = String(refuse);
    select.addEventListener('change', () => start(Number(select.value), null));
    $('first').addEventListener('click', () => go(0));
    $('back').addEventListener('click', () => go(step - 1));
    $('forward').addEventListener('click', () => go(step + 1));
    $('last').addEventListener('click', () => go(result.history.length));
    $('visible').addEventListener('change', showText);
    document.addEventListener('keydown', (event) => {
        if (event.target instanceof HTMLSelectElement || event.altKey || event.ctrlKey || event.metaKey) return;
        const to = { ArrowLeft: step - 1, ArrowRight: step + 1, Home: 0, End: result.history.length }[event.key];
        if (to === undefined) return;
        event.preventDefault();
        go(to);
    });
    await start(refuse, at);
}

main().catch((error) => {
    document.body.dataset.state = 'failed';
    $('status').textContent = `The page could not run the program: ${error}`;
    throw error;
});
