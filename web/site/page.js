// The page: runs the program with the request named in the address refused
// (?refuse=N, 0 or none for no refusal) and shows it after the step named
// there (&step=K, 0 before the first), by event or, with &by=line, a step
// for every line that ran. Changing any of them updates the address,
// so that a link opens the same case. The one-file page (web/tools/bundle.mjs)
// carries the module, its line table and its source in #embedded; the
// served one fetches them, and so with the page's words in each language
// (?lang= one of words.js's languages, else the browser's language).
import { blocksAt, changed, described, draw, filled, hex, named, noted, role, said, useFills } from './draw.js';
import { chosen, current, languages, nodes, t, use } from './words.js';

const $ = (id) => document.getElementById(id);
const decoder = new TextDecoder();
let program = null; // { source, plain: the run with none refused, runs: each run made, by refusal, run, stop (runner) }
let result = null; // the run shown (run.js), with its refusal and `steps`: its `lines` or its `events`
let step = 0;
let faults = null; // faults.js, once a run goes wrong
let latest = 0; // the number of the run chosen last; an older one that ends later is dropped
let languageNamed = false; // whether the address named the language, which it then keeps
// What the notice says, in two parts: of the run shown, true while it is
// shown, and of the step that the address asked for, true until the reader
// steps.
const notes = { run: [], step: [], fault: null }; // fault: which of run's says where the run goes wrong

// The glossary starts open where the screen has room for it and the
// controls together: not on a phone, nor at a projector's 768 px.
if (!matchMedia('(min-width: 40rem) and (min-height: 50rem)').matches) document.querySelector('header details').open = false;

const embedded = (() => {
    const element = document.getElementById('embedded');
    return element ? JSON.parse(element.textContent) : null;
})();

// A file of the page's, which the build compressed with gzip, inflated.
async function fetched(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
    return inflated(await response.arrayBuffer());
}

// Bytes compressed with gzip, inflated; bytes that a server has already
// inflated (Content-Encoding: gzip) are taken as they are.
async function inflated(bytes) {
    const view = new Uint8Array(bytes);
    if (view[0] !== 0x1f || view[1] !== 0x8b) return bytes;
    return new Response(new Blob([view]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
}

// The catalog of `language`'s words.
async function catalogOf(language) {
    if (embedded) return embedded.catalogs[language];
    return JSON.parse(decoder.decode(await fetched(`${language}.json.gz`)));
}

async function load() {
    if (embedded) {
        const bytes = Uint8Array.from(atob(embedded.module), (c) => c.charCodeAt(0));
        return { bytes: await inflated(bytes), lines: embedded.lines, source: embedded.source };
    }
    // Not compileStreaming: a plain file server may not say application/wasm.
    const [bytes, lines, source] = await Promise.all(['matice.wasm.gz', 'lines.json.gz', 'main.cpp.gz'].map(fetched));
    return { bytes, lines: JSON.parse(decoder.decode(lines)), source: decoder.decode(source) };
}

// Text from the address as it may be shown: no control or formatting
// character (a right-to-left override would turn the sentence round) but as
// its code, and no more than 40 characters.
function quoted(text) {
    const shown = text.replace(/[\p{Cc}\p{Cf}\p{Zl}\p{Zp}]/gu,
        (c) => `U+${c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}`);
    return t('quoted', { text: shown.length > 40 ? `${shown.slice(0, 40)}\u2026` : shown });
}

// The address's query, a + in it read as the plus that it is (a form's
// space, which no address of the page's holds).
const query = () => new URLSearchParams(location.search.replaceAll('+', '%2B'));

// The largest request or step that the address may name: more than the runner
// can read would be another number by the time it reached it.
const most = 999999;

const unusable = (name, text, why) =>
    t('notice.unusable', { name, text: quoted(text), why, instead: t(`instead.${name}`) });

// What the address asks for; what it cannot use is said in the notes (a
// language it names that the page lacks, with those of the step).
function wanted(unknownLanguage) {
    const asked = query();
    const number = (name, unusables) => {
        const text = asked.get(name);
        if (text === null || text === '') return null;
        if (/^[0-9]+$/.test(text) && Number(text) <= most) return Number(text);
        unusables.push(unusable(name, text, /^[0-9]+$/.test(text) ? t('why.large', { most: most.toLocaleString(current()) }) : t(`why.${name}`)));
        return null;
    };
    notes.run = [];
    notes.step = [];
    if (unknownLanguage !== null) notes.step.push(unusable('lang', unknownLanguage, t('why.lang', { languages: languages.join(', ') })));
    const refuse = number('refuse', notes.run) ?? 0;
    const at = number('step', notes.step);
    const by = asked.get('by');
    if (by !== null && by !== 'line' && by !== 'event') notes.step.push(unusable('by', by, t('why.by')));
    return { refuse, step: at ?? 0, byLine: by === 'line' };
}

function showNotice() {
    $('notice').textContent = [...notes.run, ...notes.step].join(' ');
}

// The address says what is shown: the run's refusal, not the menu's, which
// may be a run not yet ready. A step by a key waits until the key is let go
// (or the page loses the focus): a browser allows a page only so many
// changes of its address a second, and each takes a held key's time.
let held = false;
function remember() {
    if (held) return;
    const at = { refuse: String(result.refuse), step: String(step), ...($('by-line').checked ? { by: 'line' } : {}) };
    const address = new URLSearchParams(languageNamed ? { lang: current(), ...at } : at);
    history.replaceState(null, '', `${location.pathname}?${address}`);
    for (const link of $('languages').querySelectorAll('a'))
        link.href = `?${new URLSearchParams({ lang: link.lang, ...at })}`;
}

// The page's own words, in its language: each element's that names its
// entry (data-text, data-label), the title, and the language switch.
function translate() {
    document.documentElement.lang = current();
    for (const element of document.querySelectorAll('[data-text]'))
        element.replaceChildren(...nodes(element.dataset.text, { shape: shapeSpan() }));
    for (const element of document.querySelectorAll('[data-label]'))
        element.setAttribute('aria-label', t(element.dataset.label));
    for (const link of $('languages').querySelectorAll('a')) {
        if (link.lang === current()) link.setAttribute('aria-current', 'true');
        else link.removeAttribute('aria-current');
    }
}

// The span of the introduction that names the matrix's shape, once the
// run has shown it.
let shape = null;
function shapeSpan() {
    const span = document.createElement('span');
    span.id = 'shape';
    span.textContent = shape ?? t('shape.loading');
    return span;
}

// An element's text, written only when it changes (each write is layout
// to redo, and a held key makes many steps), and into the text node there
// if it is one alone and stays so (a node kept is less to lay out again
// than a node new); `marked`: with the program's Czech messages in it
// marked as Czech (see czech).
function put(id, text, marked = false) {
    const element = $(id);
    if (element.textContent === text) return;
    const pieces = marked ? czech(text) : [text];
    const only = element.firstChild;
    if (pieces.length === 1 && only?.nodeType === Node.TEXT_NODE && only === element.lastChild) only.data = text;
    else element.replaceChildren(...pieces);
}

// Text with its spaces and line breaks shown as marks, when asked for.
function visible(text) {
    if (!$('visible').checked) return text;
    return text.replaceAll(' ', '\u2423').replaceAll('\r', '\u240d').replaceAll('\n', '\u21b5\n');
}

// Output as a C string literal.
const literal = (text) => `"${text.replaceAll('\\', '\\\\').replaceAll('"', '\\"').replaceAll('\n', '\\n')}"`;
const meaning = (text) => (text.includes('Nedostatek pameti.') ? t('meaning.refused') : '') + fillsIn(text);
// Each number in printed text that is one of the heap wrapper's fills, said.
const fillsIn = (text) => [...new Set(text.match(/-?\d+/g) ?? [])]
    .filter((n) => String(Number(n) | 0) === n && filled(Number(n)))
    .map((n) => t('fill.printed', { value: n, word: hex(Number(n)), fill: filled(Number(n)) })).join('');

function stored(item) {
    const name = named(item.request);
    if (item.request === 1) return item.words.map((w) => `${name}[${w.index}] = ${said(w.value, true)}`).join(', ');
    const first = item.words[0].index;
    const last = item.words.at(-1).index;
    const values = item.words.map((w) => said(w.value, false)).join(' ');
    return t(first === last ? 'store.one' : 'store.many', { name, first, last, values });
}

const other = (item) => item.via && item.via !== 'malloc';

function describe(item) {
    if (faulty(item)) return faults.said(item, { lines: result.lines, source: program.source, numbered, valued });
    const values = { size: item.size, address: hex(item.block ?? 0), role: role(item.request), request: item.request,
        function: item.via, bytes: t('bytes', { n: item.size }) };
    switch (item.kind) {
    // A block from another function than malloc, where the seam names it
    // (`via`), is said with that function's name and the bytes it gave.
    case 'request':
        return t(other(item) ? 'step.request.via' : 'step.request', values);
    case 'refused':
        return t(other(item) ? 'step.refused.via' : 'step.refused', values);
    case 'store':
        return stored(item);
    case 'print':
        return t('step.print', { text: literal(item.text), meaning: meaning(item.text),
            bytes: t('bytes', { n: item.printed - item.from }) });
    case 'release':
        if (item.request > 0) return t('step.release', values);
        return t('step.release.null');
    case 'call':
        return t('step.call', { caller: item.calls.at(-2).name, name: item.name,
            values: item.stack.at(-1).variables.map((v) => valued(v, item)).join(', ') });
    case 'leave':
        return t('step.leave', { name: item.name, caller: item.to.name, line: item.to.line });
    case 'line':
        return t('step.ran');
    case 'write': {
        const bytes = t('bytes', { n: item.to - item.from });
        const words = item.put > 0 ? t('step.write.put', { bytes, text: literal(item.text),
            waited: t('bytes', { n: item.to - item.from - item.put }), put: t('bytes', { n: item.put }) })
            : t(item.fd === 1 ? 'step.write.out' : 'step.write.err', { bytes, text: literal(item.text) });
        return item.line ? words : t('step.runner', { what: words });
    }
    case 'return':
        return t('step.return', { status: item.status, shown: item.status & 255 });
    default:
        throw new Error(`page.js: no words for a step of kind ${item.kind}`);
    }
}
// The frames shown, each as [function, line, its variables and their
// values], and the text nodes of each one's line and values. A frame of
// the function that it was is kept, and its line and values written into
// those nodes: by line, a step changes most often one frame's line and
// another's values, and the rest of the pane stays as it is.
let shownStack = null;
const stackText = [];
function showStack(frames) {
    if (shownStack === null || (shownStack.length === 0) !== (frames.length === 0))
        $('calls').replaceChildren(...nodes(frames.length === 0 ? 'calls.none' : 'calls'));
    const list = $('stack');
    frames.forEach(([name, line, values], k) => {
        const was = shownStack?.[k];
        if (was?.[0] === name && Boolean(was[2]) === Boolean(values)) {
            if (was[1] !== line) stackText[k].line.data = String(line);
            if (was[2] !== values) stackText[k].values.data = values;
            return;
        }
        const text = { line: document.createTextNode(String(line)), values: document.createTextNode(values) };
        const frame = document.createElement('li');
        const code = document.createElement('code');
        code.textContent = name;
        frame.append(...nodes('calls.item', { name: code, line: text.line }));
        if (values) {
            const shown = document.createElement('code');
            shown.append(text.values);
            frame.append(': ', shown);
        }
        stackText[k] = text;
        if (list.children[k]) list.children[k].replaceWith(frame);
        else list.append(frame);
    });
    while (list.children.length > frames.length) list.lastChild.remove();
    shownStack = frames;
}

// A step by line, as numbered in the steps shown.
const numbered = (at) => ($('by-line').checked ? at : result.lines[at - 1].event);

// A variable of a frame and its value after step `item`: ? while unset, a
// pointer by its address and the block it points at, held or given back.
function valued({ name, value, pointer }, item) {
    if (value === null) return `${name} = ?`;
    if (!pointer) return `${name} = ${noted(value, false)}`;
    if (value === 0) return `${name} = nullptr`;
    const obtained = result.lines.find((s) => s.kind === 'request' && s.block === value);
    if (!obtained) return `${name} = ${noted(value, true)}`;
    return t(item.view.has(value) ? 'pointer' : 'pointer.freed', { name, address: hex(value), block: named(obtained.request) });
}
const titled = (item) => (item.line ? t('step.line', { line: item.line, what: describe(item) }) : describe(item));

function showSource() {
    const list = $('source');
    places.delete(list);
    marked.line = 0;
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

// What each step shown did, as its history entry says it, and so the
// caption: said once, when the history is made.
let titles = [];
function showHistory() {
    marked.step = null; // every entry to be marked
    titles = result.steps.map(titled);
    places.delete($('history'));
    $('history').replaceChildren(...result.steps.map((item, i) => {
        const entry = document.createElement('li');
        const button = document.createElement('button');
        button.type = 'button';
        button.append(...czech(titles[i]));
        if (faulty(item)) entry.classList.add('fault');
        button.addEventListener('click', () => go(i + 1));
        entry.append(button);
        return entry;
    }));
}

// Where the items of a box that scrolls stand in it, and its height: read
// once, until the items are made again or the box is resized.
const places = new Map();
function placesOf(box) {
    if (!places.has(box)) places.set(box, { height: box.clientHeight, tops: [...box.children].map((item) => item.offsetTop),
        heights: [...box.children].map((item) => item.offsetHeight) });
    return places.get(box);
}
const resized = new ResizeObserver((entries) => entries.forEach(({ target }) => places.delete(target)));
resized.observe($('history'));
resized.observe($('source'));

// Scrolls a box of its own so that its item `at` shows, with `context`
// items either side of it, without moving the page.
function reveal(box, at, context = 0) {
    const { height, tops, heights } = placesOf(box);
    if (at < 0 || at >= tops.length) return;
    const [first, last] = [Math.max(0, at - context), Math.min(tops.length - 1, at + context)];
    const scrolled = box.scrollTop;
    if (tops[first] >= scrolled && tops[last] + heights[last] <= scrolled + height) return;
    // A third of the box above it, or less if so it would not fit, and
    // no less than the items before it that are to show.
    box.scrollTop = Math.max(0, Math.min(tops[first] - 4, tops[at] - Math.max(0, Math.min(height / 3, height - heights[at]))));
}

// What the output shown was made from, kept by a step that prints nothing.
let textOf = null;
function showText() {
    const at = step > 0 ? result.steps[step - 1] : { out: 0, err: 0, printed: 0 };
    const of = [result, at.out, at.printed, at.err, $('visible').checked];
    if (textOf?.every((value, i) => value === of[i])) return;
    textOf = of;
    put('stdout', visible(decoder.decode(result.out.slice(0, at.out))));
    put('buffer', visible(decoder.decode(result.printed.slice(at.out, at.printed))));
    put('stderr', visible(decoder.decode(result.err.slice(0, at.err))));
}

// A step that breaks a rule of C or ends the run where the program went wrong.
const faulty = (item) => ['overrun', 'outside', 'stale', 'wild', 'trap', 'null', 'stopped'].includes(item.kind) ||
    (item.kind === 'release' && item.request === 0) || (item.kind === 'return' && item.held.length > 0);

function statusOf(at) {
    const end = result.steps.findIndex((item) => item.kind === 'return');
    const trap = result.steps.findIndex((item) => item.kind === 'trap');
    let status = end >= 0 && at > end ? describe(result.steps[end]) : t('status.running');
    if (trap >= 0 && at > trap) status = t('status.trapped', { line: result.steps[trap].line });
    const stopped = result.steps.at(-1)?.kind === 'stopped' ? result.steps.length : 0;
    if (stopped && at === stopped) status = t('status.stopped', { line: result.steps.at(-1).line });
    if (at === result.steps.length && result.code !== null && result.code !== result.status)
        status = t('status.fault', { said: status, code: result.code });
    return status;
}


// The step whose history entry, and the source line, are marked as shown
// (null: none yet, of entries just made).
const marked = { step: 0, line: 0 };

function showStep() {
    const item = step > 0 ? result.steps[step - 1] : null;
    revealShown(item);
    showPosition();
    markHistory();
    markSource(item);
    showFrames();
    showDrawing();
    showCaption();
    showText();
    put('status', wordsAt(step).status);
    remember();
}

// The history entry shown and the source line of step `item`, each
// scrolled into its box: first, while the page is laid out as the step
// before left it, so that the box's scroll, read, lays nothing out.
function revealShown(item) {
    reveal($('history'), Math.max(0, step - 1));
    if (item?.line) reveal($('source'), item.line - 1, 2);
}

// The step's number, and at an end the buttons that go past it marked
// disabled: such a button stays where it is, with the focus if it has it,
// and does nothing (go keeps the step within the run).
function showPosition() {
    const total = result.steps.length;
    put('position', wordsAt(step).position);
    for (const [id, end] of [['first', 0], ['back', 0], ['forward', total], ['last', total]])
        changed($(id), 'aria-disabled', String(step === end));
}

// The history is one tab stop, the entry shown, and the focus follows it.
// Only the entries between the step shown before and this one change,
// so that a held key redoes two or three of them, not all.
function markHistory() {
    const entries = $('history').children;
    const followed = $('history').contains(document.activeElement);
    // When the focus moves there to another entry, that entry says what the
    // step did, and the caption, which says it too, is not spoken as well.
    const moved = followed && document.activeElement !== (step > 0 ? entries[step - 1].firstChild : $('history'));
    changed($('caption'), 'aria-live', moved ? 'off' : 'polite');
    const from = marked.step === null ? 0 : Math.max(0, Math.min(marked.step, step) - 2);
    const to = marked.step === null ? entries.length : Math.min(entries.length, Math.max(marked.step, step) + 1);
    for (let i = from; i < to; i++) {
        const button = entries[i].firstChild;
        button.classList.toggle('done', i < step - 1);
        changed(button, 'tabindex', i === step - 1 ? '0' : '-1');
        if (i === step - 1) changed(button, 'aria-current', 'step');
        else button.removeAttribute('aria-current');
    }
    marked.step = step;
    // Before the first step the history's stop is the list itself.
    changed($('history'), 'tabindex', step === 0 ? '0' : '-1');
    if (followed) (step > 0 ? entries[step - 1].firstChild : $('history')).focus({ preventScroll: true });
}

// The source line that made step `item` marked, and no other.
function markSource(item) {
    const lines = $('source').children;
    const line = item?.line ?? 0;
    if (line === marked.line) return;
    lines[marked.line - 1]?.removeAttribute('aria-current');
    marked.line = line;
    lines[line - 1]?.setAttribute('aria-current', 'location');
}

// The calls running after the step shown, outermost first, each
// function's name as code and each with its variables.
function showFrames() {
    showStack(wordsAt(step).frames);
}
const framesOf = (item) => (item?.stack ?? []).map(({ name, line, variables }) =>
    [name, line, variables.map((v) => valued(v, item)).join(', ')]);

// Step `at`'s drawing, at the width that its box gives it.
const drawAt = (at) => draw($('drawing'), result.steps, at, drawnFor ?? undefined);

// The drawing and its words; draw redraws only what the step changed (most
// lines, nothing).
function showDrawing() {
    drawAt(step);
    scrollable();
    put('drawing-text', wordsAt(step).drawing);
}

// What the step did, and the blocks held and given back after it.
function showCaption() {
    put('caption', wordsAt(step).caption, true);
}
function captionOf(at) {
    const blocks = blocksAt(result.steps, at);
    const holding = blocks.filter((b) => !b.freed).length;
    const given = blocks.length - holding;
    const state = t(given === 0 ? 'caption.none' : 'caption.some',
        { held: t('blocks', { n: holding }), given: t('blocks', { n: given }) });
    return at > 0 ? t('caption.after', { what: titles[at - 1], state }) : t('caption.before', { state });
}

// The words of step `at` of the steps shown, for the stack, the caption,
// the drawing, the status and the step's number, made once (ahead of the reader, in
// idle time, or by the step itself) and kept with those steps.
const wordsOf = new WeakMap();
function wordsAt(at) {
    if (!wordsOf.has(result.steps)) wordsOf.set(result.steps, []);
    const kept = wordsOf.get(result.steps);
    kept[at] ??= { frames: framesOf(result.steps[at - 1]), caption: captionOf(at), drawing: described(result.steps, at),
        position: t('position', { step: at, total: result.steps.length }), status: statusOf(at) };
    return kept[at];
}

// The words of each step of the run shown, and where the boxes' items
// stand, made whenever the page is idle, for a held key's first pass
// through the run to find; and the first step of each kind that the run
// has rehearsed. Each is done as many at a time as the idle time holds.
function sayAhead() {
    const steps = result.steps;
    const idle = (then) => (window.requestIdleCallback ? requestIdleCallback(then)
        : setTimeout(() => { const end = performance.now() + 4; then({ timeRemaining: () => end - performance.now() }); }));
    // `work` done while `more` says so and `spare` ms of idle time are left.
    const whileIdle = (more, work, spare) => {
        const some = (deadline) => {
            if (result?.steps !== steps) return;
            do work(); while (more() && deadline.timeRemaining() > spare);
            if (more()) idle(some);
        };
        if (more()) idle(some);
    };
    idle(() => ['history', 'source'].forEach((id) => placesOf($(id))));
    const firsts = new Map();
    steps.forEach((item, i) => firsts.has(item.kind) || firsts.set(item.kind, i + 1));
    const rehearsed = [...firsts.values(), steps.length];
    whileIdle(() => rehearsed.length > 0, () => rehearse(rehearsed.shift()), 8);
    let at = 1;
    whileIdle(() => at <= steps.length, () => wordsAt(at++), 1);
}

// Step `at`'s drawing and stack made and laid out, then the step shown's
// made again, in one task, so that none of it is painted: the first step
// like it that the reader takes finds the code that makes it compiled, and
// its styles and its text's shapes worked out.
function rehearse(at) {
    drawAt(at);
    showStack(wordsAt(at).frames);
    void document.body.offsetHeight;
    drawAt(step);
    showFrames();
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
    // The run with none refused is the one that the menu was made from;
    // every other, once tried, is kept.
    // A run that takes a while can be stopped; the run shown then stays.
    const slow = setTimeout(() => { $('stop').hidden = false; }, 300);
    let ran;
    try {
        ran = await (program.runs.get(refuse) ?? program.run(refuse));
    } catch (error) {
        if (error !== stopped) throw error;
        if (mine !== latest) return;
        if (result) $('refuse').value = String(result.refuse);
        notes.run = [t('notice.stopped'), ...notes.run.filter((note) => note !== t('notice.stopped'))];
        showNotice();
        document.body.dataset.state = 'ready';
        return;
    } finally {
        clearTimeout(slow);
        if (mine === latest) $('stop').hidden = true;
    }
    program.runs.set(refuse, ran);
    // The words of what goes wrong, for a run that needs them.
    if (ran.lines.some(faulty)) faults ??= await import('./faults.js');
    if (mine !== latest) return;
    result = { ...ran, refuse };
    if (useFills(result.fills)) translate(); // the entries that name the fills
    chooseSteps();
    if (!asked) {
        notes.run = [];
        notes.step = [];
    }
    if (refuse > result.requests)
        notes.run.push(t('notice.unmade', { requests: t('requests', { n: result.requests }), refuse }));
    notes.fault = faultNote();
    if (notes.fault) notes.run.push(notes.fault);
    if (at > result.steps.length)
        notes.step.push(t('notice.past', { step: at, steps: t('stepCount', { n: result.steps.length }) }));
    showNotice();
    showHistory();
    for (const control of $('controls').elements) control.disabled = false;
    go(at, true);
    document.body.dataset.state = 'ready';
    sayAhead();
}

// What the notice says of where the run shown goes wrong, its step as the
// steps shown number it; or null.
function faultNote() {
    const fault = result.steps.findIndex(faulty);
    if (fault < 0) return null;
    return t('notice.fault', { step: fault + 1, line: result.steps[fault].line,
        frame: faults.frameOf(result.steps[fault], valued) || 'main', what: describe(result.steps[fault]) });
}

// The steps shown: by event, or by line.
function chooseSteps() {
    result.steps = $('by-line').checked ? result.lines : result.events;
}

// Offers "none", every request of an unrefused run, and one past the last.
async function offer() {
    const plain = await program.run(0);
    program.plain = plain;
    program.runs.set(0, plain);
    const select = $('refuse');
    const requests = plain.lines.filter((item) => item.kind === 'request');
    const rows = requests.length - 1;
    const columns = (requests[1]?.size ?? 0) / 4;
    shape = t(Number.isInteger(columns) ? 'shape' : 'shape.bytes', { rows, columns, pointers: t('rowPointers', { n: rows }),
        ints: t('ints', { n: columns }), bytes: t('bytes', { n: requests[1].size }) });
    $('shape').textContent = shape;
    for (const item of requests) {
        const option = document.createElement('option');
        option.value = String(item.request);
        option.textContent = t(other(item) ? 'menu.request.via' : 'menu.request', { request: item.request,
            role: role(item.request), size: item.size, function: item.via, bytes: t('bytes', { n: item.size }) });
        select.append(option);
    }
    const past = document.createElement('option');
    past.value = String(requests.length + 1);
    past.textContent = t('menu.past', { request: requests.length + 1, made: requests.length });
    select.append(past);
}

// Whatever takes the focus scrolls clear of the sticky controls, however
// tall they wrap; and the drawing takes the size that its room allows.
new ResizeObserver(() => {
    document.documentElement.style.scrollPaddingTop = `${$('controls').offsetHeight + 8}px`;
}).observe($('controls'));
let drawnFor = null;
new ResizeObserver(() => {
    const width = $('picture').clientWidth;
    const redrawn = result && width !== drawnFor;
    if (redrawn) draw($('drawing'), result.steps, step, width);
    drawnFor = width;
    if (redrawn) scrollable();
}).observe($('picture'));

// The drawing's box, where the drawing is wider than it and so scrolls, is a
// tab stop, so that the keys scroll it too.
function scrollable() {
    const box = $('drawing-box');
    const scrolls = parseFloat($('drawing').style.width) > (drawnFor ?? box.clientWidth);
    if (scrolls === box.hasAttribute('tabindex')) return;
    if (scrolls) box.tabIndex = 0;
    else box.removeAttribute('tabindex');
}

async function main() {
    const { language, unknown } = chosen(query());
    languageNamed = query().get('lang')?.toLowerCase() === language;
    const loading = load(); // meanwhile; a failure is said where it is awaited
    loading.catch(() => {});
    use(language, await catalogOf(language));
    translate();
    const loaded = await loading;
    program = { source: loaded.source, runs: new Map(), ...runner(loaded) };
    $('stop').addEventListener('click', () => program.stop());
    showSource();
    const { built } = loaded.lines;
    if (built) put('built', t('built', { name: built.name, changed: new Date(built.changed).toLocaleString(current()) }));
    await offer();
    const { refuse, step: at, byLine } = wanted(unknown);
    $('by-line').checked = byLine;
    const select = $('refuse');
    if (![...select.options].some((option) => Number(option.value) === refuse)) {
        const option = document.createElement('option');
        option.value = String(refuse);
        option.textContent = t('menu.unmade', { request: refuse });
        select.append(option);
    }
    select.value = String(refuse);
    select.addEventListener('change', () => start(Number(select.value), 0));
    $('first').addEventListener('click', () => go(0));
    $('back').addEventListener('click', () => go(step - 1));
    $('forward').addEventListener('click', () => go(step + 1));
    $('last').addEventListener('click', () => go(result.steps.length));
    $('visible').addEventListener('change', () => result && showText());
    // The same moment, in the other steps: a step by event is its last line's.
    $('by-line').addEventListener('change', () => {
        if (!result) return;
        const moment = step === 0 ? 0 : $('by-line').checked ? result.events[step - 1].through : result.lines[step - 1].event;
        const faultAt = notes.run.indexOf(notes.fault);
        chooseSteps();
        if (faultAt >= 0) notes.run[faultAt] = notes.fault = faultNote();
        markMenu();
        showNotice();
        showHistory();
        go(moment);
        sayAhead();
    });
    // The page's keys, where no focused control owns them: a box that
    // scrolls keeps its keys, the menu all but the left and right arrows,
    // and a key with a modifier is the browser's.
    document.addEventListener('keydown', (event) => {
        const target = event.target;
        if (!result || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey ||
            target.closest?.('#source, #stdout, #buffer, #stderr, #editor') ||
            (target instanceof HTMLSelectElement && !['ArrowLeft', 'ArrowRight'].includes(event.key)))
            return;
        const keys = { ArrowLeft: step - 1, ArrowRight: step + 1, Home: 0, End: result.steps.length };
        if ($('history').contains(target)) Object.assign(keys, { ArrowUp: step - 1, ArrowDown: step + 1 });
        const to = keys[event.key];
        if (to === undefined) return;
        event.preventDefault();
        held = true;
        go(to);
    });
    const letGo = () => {
        if (!held) return;
        held = false;
        if (result) remember();
    };
    document.addEventListener('keyup', letGo);
    window.addEventListener('blur', letGo);
    offerEditing(program.source);
    await start(refuse, at, true);
    setTimeout(tryAll);
}

// Where the program runs: in a worker of its own (worker.js), which Stop
// ends and starts again, so that no run holds up the page; in the one-file
// page, whose modules a worker cannot import, here. `run(refuse)` gives the
// run with that request refused, and a run that Stop ends gives `stopped`;
// `end()` ends the runner of a program that an edit's takes the place of.
const stopped = Symbol('stopped');
function runner(loaded) {
    const table = (codeStart) => ({ rows: loaded.lines.rows, functions: loaded.lines.functions,
        codeStart: codeStart(loaded.bytes) });
    if (embedded) {
        const here = import('./run.js').then(async ({ codeStart, run }) =>
            ({ run, module: await WebAssembly.compile(loaded.bytes), table: table(codeStart) }));
        return { run: async (refuse) => {
            const { run, module, table: lines } = await here;
            return run(module, refuse, lines);
        }, stop: () => {}, end: () => {} };
    }
    const waiting = new Map();
    let worker = null;
    let sent = false;
    let count = 0;
    const begin = () => {
        worker = new Worker(new URL('worker.js', import.meta.url), { type: 'module' });
        sent = false;
        worker.onmessage = ({ data }) => {
            const { resolve, reject } = waiting.get(data.id);
            waiting.delete(data.id);
            if (data.error) reject(new Error(data.error));
            else resolve(data.ran);
        };
        worker.onerror = (event) => {
            for (const { reject } of waiting.values()) reject(new Error(event.message || 'worker.js did not start'));
            waiting.clear();
        };
    };
    begin();
    return {
        run: (refuse) => new Promise((resolve, reject) => {
            const id = ++count;
            waiting.set(id, { resolve, reject });
            worker.postMessage(sent ? { id, refuse } : { id, refuse, bytes: loaded.bytes, lines: loaded.lines });
            sent = true;
        }),
        stop: () => {
            worker.terminate();
            for (const { reject } of waiting.values()) reject(stopped);
            waiting.clear();
            begin();
        },
        end: () => worker.terminate(),
    };
}

// Each option of the menu whose run goes wrong: its own words, and the run.
const wrongRuns = new Map();

// Marks each option whose run goes wrong with the step where it does, as
// the steps shown number it.
function markMenu() {
    for (const [option, { text, ran }] of wrongRuns) {
        const fault = ($('by-line').checked ? ran.lines : ran.events).findIndex(faulty);
        option.textContent = t('menu.wrong', { option: text, step: fault + 1 });
    }
}

// Runs the program with each request of the menu refused in turn, one at a
// time between the reader's steps, and marks each option whose run goes
// wrong; then body's data-tried is "all".
async function tryAll() {
    const tried = program;
    for (const option of $('refuse').options) {
        if (program !== tried) return; // an edit's run replaced it
        const refuse = Number(option.value);
        await new Promise((done) => setTimeout(done));
        let ran = program.runs.get(refuse);
        try {
            ran ??= await program.run(refuse);
        } catch {
            continue; // stopped, or the worker failed: left unmarked
        }
        if (program !== tried) return;
        program.runs.set(refuse, ran);
        if (!ran.events.some(faulty)) continue;
        wrongRuns.set(option, { text: option.textContent, ran });
        markMenu();
    }
    document.body.dataset.tried = 'all';
}

// The editor (lab.js), loaded when the reader first asks for it, or at
// once if the browser keeps an edit. The one-file page only says that it
// has none.
function offerEditing(source) {
    const button = $('edit');
    button.hidden = false;
    let opened = false; // lab.js then answers the button itself
    const open = () => {
        if (opened) return;
        opened = true;
        if (embedded) {
            $('lab').hidden = false;
            put('lab-note', t('lab.oneFile'));
            return;
        }
        import('./lab.js').then(({ startLab }) => startLab({ source, show: showBuilt }));
    };
    button.addEventListener('click', open, { once: true });
    let kept = null;
    try {
        kept = localStorage.getItem('matice.edit');
    } catch {
        // no storage: nothing kept
    }
    if (!embedded && kept !== null) open();
}

// A module that the page's editor built from an edit, run and shown as
// the page's own is, from its first step with none refused.
async function showBuilt({ wasm, lines, source }) {
    program.end();
    program = { source, runs: new Map(), ...runner({ bytes: wasm, lines }) };
    showSource();
    const select = $('refuse');
    while (select.options.length > 1) select.lastChild.remove();
    for (const [option, { text }] of wrongRuns) option.textContent = text;
    wrongRuns.clear();
    await offer();
    select.value = '0';
    await start(0, 0);
    tryAll();
}

// A page that cannot run says why, in its language if it has its words.
main().catch((error) => {
    document.body.dataset.state = 'failed';
    const inLanguage = (key, values) => {
        try {
            return t(key, values);
        } catch {
            return null;
        }
    };
    const file = location.protocol === 'file:' && !embedded;
    $('status').textContent = inLanguage(file ? 'failed.file' : 'failed', { why: error.message }) ?? error.message;
    $('caption').textContent = inLanguage('caption.failed') ?? '';
    $('position').textContent = inLanguage('position.failed') ?? '';
});
