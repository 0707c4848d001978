// Draws the matrix's blocks after one step of a run, as SVG, one below the
// other at their real addresses in the module's memory (lowest at the top,
// so that the gaps between them show): each block's words in cells, the
// array's slots with an arrow to the block each pointer holds, and at a step
// that reaches past a block's end its guard bytes after it. A block
// given back is drawn dashed and empty: its bytes are no longer the
// program's (the heap wrapper keeps them, filled, until the run ends).

import { stand, t } from './words.js';

const SVG = 'http://www.w3.org/2000/svg';
const PX_PER_BYTE = 1.5;
const RUN = 4; // between the arrows' runs under the array
const INTO = 5; // an arrow's run into a block, above it
const GAP_TEXT = 11; // a gap's words, above that run
// The stack's pointers, left of the heap: a column of their names, each
// with a lane of its own and a run of its own above the block it holds.
const TAGS = 100;
const LOCAL_LANE = 5;
const LOCAL_RUN = 4;
const LOCAL_ROW = 34; // two lines: the frame's name, then the pointer's

// Two sizes. The wide one: each block's address, name and size left of it.
// The narrow one, where the wide would not fit unscaled: smaller cells and
// 12 px text, a row's labels right of it and the array's above it, and a
// gap named by its size alone.
// A guard cell, labelled with its 4 bytes in two lines of 12 px, is `guard` wide.
const WIDE = { label: 80, slot: 76, cell: 36, guard: 36, lane: 6, top: 8, narrow: false };
const NARROW = { label: 0, slot: 52, cell: 26, guard: 32, lane: 5, top: 24, narrow: true, labels: 64 };

export const hex = (address) => `0x${(address >>> 0).toString(16)}`;

// The heap wrapper's fills (seamFills, seam/heap_seam.h), given with each
// run (run.js); each as the word of its byte, with its name; and a word
// still as the fresh block was filled, which the program has not stored
// into yet. useFills tells whether they are other than the last run's.
export let fills = null;
let fillWords = new Map();
let unwritten = 0;
export function useFills(seam) {
    const word = (byte) => byte * 0x1010101 | 0;
    if (JSON.stringify(seam) === JSON.stringify(fills)) return false;
    fills = seam;
    unwritten = word(seam.fresh);
    fillWords = new Map([[unwritten, 'fill.fresh'], [word(seam.freed), 'fill.freed'], [word(seam.guard), 'fill.guard']]);
    stand({ freshFill: hex(seam.fresh), freshWord: hex(unwritten), freedFill: hex(seam.freed), guardFill: hex(seam.guard), guardBytes: seam.guardBytes });
    return true;
}
export const shown = (word, isArray) =>
    word === unwritten ? '?' : isArray ? (word === 0 ? 'NULL' : hex(word)) : String(word);

// What a word that holds one of the heap wrapper's fills (each of its 4
// bytes the same) is, or '' for any other; a word with that said beside it,
// as a number or (`isArray`) as an address; and so in words, where a word
// still as the fresh block was filled is a ? as in its cell.
export const filled = (word) => (fillWords.has(word | 0) ? t(fillWords.get(word | 0)) : '');
export const noted = (word, isArray) => {
    const fill = filled(word);
    if (!fill) return isArray ? (word === 0 ? 'NULL' : hex(word)) : String(word);
    return isArray ? `${hex(word)} (${fill})` : `${word | 0} (${hex(word)}: ${fill})`;
};
export const said = (word, isArray) => (word === unwritten ? '?' : noted(word, isArray));

// What request n obtained, as the program names it.
export const named = (request) => (request === 1 ? 'matice' : `matice[${request - 2}]`);
export const role = (request) => (request === 1 ? t('role.array') : t('role.row', { i: request - 2 }));
const bytes = (n) => t('bytes', { n });

function element(name, attributes, text) {
    const node = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, String(value));
    if (text !== undefined) node.textContent = text;
    return node;
}

// What holds for the whole run of `steps`, worked out once: the requests
// that obtained a block; the lowest address and the highest end of those
// blocks, so that each block is drawn in one place and the drawing is as
// tall at its first block as at its last; and the most of the stack's
// pointers that hold a block obtained, at any step.
const runs = new WeakMap();
function runOf(steps) {
    if (runs.has(steps)) return runs.get(steps);
    const obtained = [];
    const blocks = new Set();
    let most = 0;
    for (const item of steps) {
        if (item.kind === 'request') {
            obtained.push(item);
            blocks.add(item.block);
        }
        const n = (item.stack ?? []).reduce((sum, frame) =>
            sum + frame.variables.filter((v) => v.pointer && blocks.has(v.value)).length, 0);
        most = Math.max(most, n);
    }
    const run = { obtained, most, low: Math.min(...obtained.map((item) => item.block)),
        high: Math.max(...obtained.map((item) => item.block + item.size)) };
    runs.set(steps, run);
    return run;
}

// Draws `layer` again from `wanted`, each [name, attributes, text], unless
// they are what it was drawn from last: into the elements there are, each
// element of the name wanted kept and only what changed in it set (an
// arrow moved is its path's d, not an element new to lay out and style).
function redraw(state, name, layer, wanted) {
    const key = JSON.stringify(wanted);
    if (state[name] === key) return;
    state[name] = key;
    wanted.forEach(([tag, attributes, text], i) => {
        const node = layer.children[i];
        if (node?.localName !== tag) {
            const made = element(tag, attributes, text);
            if (node) node.replaceWith(made);
            else layer.append(made);
            return;
        }
        for (const [attribute, value] of Object.entries(attributes)) changed(node, attribute, String(value));
        for (const { name: attribute } of [...node.attributes])
            if (!(attribute in attributes)) node.removeAttribute(attribute);
        if (text !== undefined && node.textContent !== text) node.textContent = text;
    });
    while (layer.children.length > wanted.length) layer.lastChild.remove();
}

// Sets an attribute only if it changes: a drawing's transform or viewBox
// set again is all of it laid out again, and any attribute set again is
// style to redo (page.js sets the page's with it too).
export function changed(node, name, value) {
    if (node.getAttribute(name) !== value) node.setAttribute(name, value);
}

// The blocks the run had obtained after `step` steps (0: none yet), lowest
// address first, each with its words (none once given back); kept with
// the steps, since the drawing, its words and the caption each ask.
const blocksOf = new WeakMap();
export function blocksAt(steps, step) {
    if (!blocksOf.has(steps)) blocksOf.set(steps, []);
    const kept = blocksOf.get(steps);
    if (kept[step]) return kept[step];
    const blocks = new Map();
    for (const item of steps.slice(0, step)) {
        if (item.kind === 'request')
            blocks.set(item.block, { block: item.block, size: item.size, request: item.request, freed: false });
        if (item.kind === 'release' && blocks.has(item.block)) blocks.get(item.block).freed = true;
    }
    const view = step > 0 ? steps[step - 1].view : new Map();
    for (const entry of blocks.values()) entry.words = entry.freed ? [] : view.get(entry.block) ?? [];
    kept[step] = [...blocks.values()].sort((a, b) => a.block - b.block);
    return kept[step];
}

// The block whose guard bytes the step reaches (a read or a write past its
// end), and the guard word it reaches, counted from the first; or null.
function guarded(steps, step) {
    const item = steps[step - 1];
    if (!item || (item.kind !== 'outside' && item.kind !== 'overrun')) return null;
    // A block of a size not a whole number of words ends in a part of one.
    return { block: item.block, word: Math.max(0, Math.floor(item.at / 4) - Math.ceil(item.size / 4)),
        index: Math.floor(item.at / 4) };
}

// What each drawing holds, as drawn last: its layers, and what each was
// drawn from (see draw).
const drawn = new WeakMap();

// `room` is the width that the drawing may take, its parent's unless said
// (so that a caller that knows it spares a layout).
//
// The drawing has three layers: the blocks (their cells and labels), the
// arrows from the array's slots, and the stack's pointers. Each block, and
// each of the other two layers, is drawn again only when it would be drawn
// otherwise than it is. The words in the cells are then written into the
// blocks there are, so that a step that stores an element (most of all by
// line) draws nothing again.
export function draw(svg, steps, step, room = svg.parentElement?.clientWidth ?? Infinity) {
    const run = runOf(steps);
    const { most } = run;
    const blocks = blocksAt(steps, step);
    const guard = guarded(steps, step);
    const refused = steps.slice(0, step).find((item) => item.kind === 'refused');
    let state = drawn.get(svg);
    // The drawing's size and layout: those of the whole run, so that a block
    // or a call that comes moves nothing; only a step past a block's end
    // widens it, by the guard bytes that it draws.
    const guardsOf = (entry) => (guard?.block === entry.block && !entry.freed ? fills.guardBytes / 4 : 0);
    const widthOf = (size) => {
        const cellOf = (entry) => (entry.request === 1 ? size.slot : size.cell);
        const across = (entry, guards) => Math.ceil(entry.size / 4) * cellOf(entry) + guards * size.guard +
            (size.narrow && entry.request !== 1 ? size.labels : 0);
        const widest = Math.max(...run.obtained.map((entry) => across(entry, 0)),
            ...blocks.map((entry) => across(entry, guardsOf(entry))));
        return { cellOf, lanes: size.label + widest + 2 * size.lane, width: size.label + widest + 8 * size.lane };
    };
    const size = widthOf(WIDE).width <= room ? WIDE : NARROW;
    const geometry = { ...widthOf(size), size, base: run.low };
    const tagsWidth = TAGS + LOCAL_LANE * most + 6;
    const tagged = !size.narrow && most > 0 && geometry.width + tagsWidth <= room;
    const shift = tagged ? tagsWidth : 0;
    const down = tagged ? LOCAL_RUN * most : 0;
    const width = geometry.width + shift;
    const height = Math.max(size.top + down + (run.high - geometry.base) * PX_PER_BYTE,
        tagged ? size.top + down + LOCAL_ROW * most : 0) + 8;
    const sized = (w, h, narrow) => {
        changed(svg, 'viewBox', `0 0 ${w} ${h}`);
        if (svg.style.width !== `${w}px`) svg.style.width = `${w}px`;
        svg.classList.toggle('narrow', narrow);
    };
    if (blocks.length === 0) {
        const note = refused ? t('drawing.refused', { request: refused.request }) : t('drawing.empty');
        // A run that obtains no block: a line of words, as wide as it needs.
        const none = run.obtained.length === 0;
        const narrow = none ? room < 400 : size.narrow;
        const key = JSON.stringify([note, narrow, none || [width, height]]);
        if (state?.empty === key) return;
        drawn.set(svg, { empty: key });
        svg.replaceChildren(element('text', { x: 0, y: 26, class: 'note', 'aria-hidden': 'true' }, note));
        if (none) sized(narrow ? 300 : 400, 40, narrow);
        else sized(width, height, narrow);
        return;
    }
    if (!state || state.empty) {
        const defs = element('defs', {});
        const marker = element('marker', { id: 'head', viewBox: '0 0 10 10', refX: 9, refY: 5, markerWidth: 6,
            markerHeight: 6, orient: 'auto-start-reverse' });
        marker.append(element('path', { d: 'M 0 0 L 10 5 L 0 10 z' }));
        defs.append(marker);
        // Hidden from a screen reader, which reads the drawing's words instead.
        state = { heap: element('g', { class: 'heap', 'aria-hidden': 'true' }), locals: element('g', { 'aria-hidden': 'true' }) };
        state.heap.append(element('g', {}), element('g', {}));
        svg.replaceChildren(defs, state.heap, state.locals);
        drawn.set(svg, state);
    }
    const [layerBlocks, layerArrows] = state.heap.children;
    const place = drawBlocks(layerBlocks, state, blocks, geometry, guardsOf, guard);
    const array = blocks.find((entry) => entry.request === 1 && !entry.freed);
    redraw(state, 'arrowsFrom', layerArrows, array ? arrowsOf(array, place, geometry) : []);

    // The stack's pointers that hold a block drawn, each named left of the
    // heap with an arrow to it, where the wide drawing has room for them.
    // Their room is that of the most that any step of the run has, so that
    // the heap stays where it is when a call or a return comes.
    const held = new Set(blocks.map((entry) => entry.block));
    const locals = (steps[step - 1]?.stack ?? []).flatMap((frame) => frame.variables
        .filter((v) => v.pointer && held.has(v.value)).map((v) => ({ frame: frame.name, name: v.name, value: v.value })));
    redraw(state, 'localsFrom', state.locals,
        tagged ? localsOf(locals, place, { top0: size.top + down, shift, down, left: size.label }) : []);
    changed(state.heap, 'transform', `translate(${shift} ${down})`);
    sized(width, height, size.narrow);

    // The words' text nodes, found again only when a block was drawn again.
    state.words ??= [...layerBlocks.querySelectorAll('.word:not(.guard)')].map((word) => word.firstChild);
    let k = 0;
    for (const entry of blocks) {
        for (const word of entry.words) {
            const text = shown(word, entry.request === 1);
            if (state.words[k].data !== text) state.words[k].data = text;
            k++;
        }
    }
}

// Draws `blocks` into `layer`, one below the other by address from
// `geometry.base`, each block's words as ? until they are written; returns
// where each block is drawn, for the arrows. A block drawn as it was last
// time (`state.groups`) is kept, not drawn again: a step that obtains or
// gives back a block draws that block alone.
function drawBlocks(layer, state, blocks, { size, cellOf, base }, guardsOf, guard) {
    const left = size.label;
    const y = (address) => size.top + (address - base) * PX_PER_BYTE;
    const place = new Map(); // block -> where it is drawn, for arrows
    const groups = new Map();
    let previousEnd = null;
    let labelsEnd = -Infinity; // in the narrow size, where the row above's labels end
    for (const entry of blocks) {
        const top = y(entry.block);
        const h = entry.size * PX_PER_BYTE;
        const cellW = cellOf(entry);
        const cells = Math.ceil(entry.size / 4);
        const guards = guardsOf(entry);
        const gap = previousEnd !== null && entry.block > previousEnd ? entry.block - previousEnd : 0;
        place.set(entry.block, { entry, top, h });
        previousEnd = Math.max(previousEnd ?? 0, entry.block + entry.size);
        // In the narrow size a gap's words go only where the labels of the
        // row above, right of it, have ended: under a row shorter than its
        // labels they would run into them.
        const gapSaid = gap > 0 && (!size.narrow || labelsEnd <= top - GAP_TEXT - 12);
        if (size.narrow && entry.request !== 1) labelsEnd = top + 12 + 13 * 2 + 4;
        const key = JSON.stringify([entry.block, entry.size, entry.request, entry.freed, entry.words.length, guards,
            guards && guard.word, top, gap, gapSaid, size.narrow, cellW]);
        const kept = state.groups?.get(key);
        if (kept) {
            groups.set(key, kept);
            continue;
        }
        const group = element('g', { class: entry.freed ? 'block freed' : 'block' });
        group.append(element('title', {}, t(entry.freed ? 'drawing.title.freed' : 'drawing.title',
            { role: role(entry.request), bytes: bytes(entry.size), address: hex(entry.block), request: entry.request })));
        if (gapSaid)
            group.append(element('text', { x: left, y: top - GAP_TEXT, class: 'gap' },
                t(gap > fills.guardBytes && !size.narrow ? 'drawing.gap.guard' : 'drawing.gap',
                    { bytes: bytes(gap), rest: gap - fills.guardBytes })));
        // The address, the name and the size: left of the block, or in the
        // narrow size right of a row and in a line above the array.
        const labels = [['address', hex(entry.block)], ['label', named(entry.request)], ['size', bytes(entry.size)]];
        labels.forEach(([kind, text], k) => {
            const at = !size.narrow ? { x: 0, y: top + 14 + 15 * k }
                : entry.request === 1 ? { x: 58 * k, y: top - 8 }
                    : { x: left + cells * cellW + guards * size.guard + 6, y: top + 12 + 13 * k };
            group.append(element('text', { ...at, class: kind }, text));
        });
        if (entry.freed) {
            group.append(element('rect', { x: left, y: top, width: cells * cellW, height: h, class: 'cell' }));
            // In the narrow size, a line for each part of the words.
            const lines = size.narrow ? t('drawing.freed').split(/(?<=:) /) : [t('drawing.freed')];
            lines.forEach((line, k) => group.append(element('text',
                { x: left + 6, y: top + h / 2 + 5 + 14 * (k - (lines.length - 1) / 2), class: 'said' }, line)));
        }
        for (let i = 0; i < entry.words.length; i++) {
            group.append(element('rect', { x: left + i * cellW, y: top, width: cellW, height: h, class: 'cell' }));
            group.append(element('text', { x: left + i * cellW + cellW / 2, y: top + h / 2 + 5, class: 'word' }, '?'));
        }
        // The guard bytes that the step reaches, after the block's words:
        // what the heap wrapper put there, the word reached marked.
        for (let g = 0; g < guards; g++) {
            const x = left + cells * cellW + g * size.guard;
            group.append(element('rect', { x, y: top, width: size.guard, height: h,
                class: g === guard.word ? 'cell guard reached' : 'cell guard' }));
            const half = fills.guard.toString(16).padStart(2, '0').repeat(2);
            const label = element('text', { class: 'word guard' });
            label.append(element('tspan', { x: x + size.guard / 2, y: top + h / 2 - 2 }, half),
                element('tspan', { x: x + size.guard / 2, y: top + h / 2 + 11 }, half));
            group.append(label);
        }
        groups.set(key, group);
    }
    // The groups no longer drawn go first, so that those kept stay where
    // they are and only the new ones are put in among them.
    const wanted = new Set(groups.values());
    for (const group of [...layer.children]) {
        if (wanted.has(group)) continue;
        group.remove();
        state.words = null;
    }
    let next = layer.firstChild;
    for (const group of wanted) {
        if (group === next) {
            next = next.nextSibling;
            continue;
        }
        layer.insertBefore(group, next);
        state.words = null;
    }
    state.groups = groups;
    return place;
}

// From each slot of the array, down and out to a lane of its own, down
// to just above the block its pointer holds, and back along it onto its
// element [0]. The later a slot, the higher its run under the array and
// the further out its lane, so that no two arrows cross.
function arrowsOf(array, place, { size, lanes }) {
    const from = place.get(array.block);
    const left = size.label;
    return array.words.flatMap((pointer, i) => {
        const target = place.get(pointer >>> 0);
        if (!target || target.entry.request === 1) return [];
        const x1 = left + i * size.slot + size.slot / 2;
        const y1 = from.top + from.h;
        const lane = lanes + i * size.lane;
        const below = y1 + 3 + RUN * (array.words.length - 1 - i);
        const y2 = target.top - INTO;
        return [['path', {
            d: `M ${x1} ${y1} V ${below} H ${lane} V ${y2} H ${left + size.cell / 2} V ${target.top}`,
            class: target.entry.freed ? 'arrow dangling' : 'arrow',
            'marker-end': 'url(#head)',
        }]];
    });
}

// Each of the stack's pointers in `locals`, outermost frame first: its
// frame's name and its own, one above the other, in the column left of the
// heap, and an arrow from there to a lane of its own, up to a run of its own
// above the block it holds, and down onto the block's first word. The later
// a pointer, the further its lane and the lower its run and the nearer its
// end, so that no two arrows cross. The heap is drawn `shift` right and
// `down` lower than `place` says.
function localsOf(locals, place, { top0, shift, down, left }) {
    const n = locals.length;
    return locals.flatMap(({ frame, name, value }, k) => {
        const target = place.get(value);
        const top = target.top + down;
        const at = top0 + LOCAL_ROW * k + 28;
        const lane = TAGS + LOCAL_LANE * k;
        const run = top - 3 - LOCAL_RUN * (n - 1 - k);
        const into = shift + left + 6 + 10 * (n - 1 - k);
        return [
            ['text', { x: 0, y: at - 15, class: 'local frame' }, frame],
            ['text', { x: 0, y: at, class: 'local' }, name],
            ['path', {
                d: `M ${TAGS - 4} ${at - 4} H ${lane} V ${run} H ${into} V ${top}`,
                class: target.entry.freed ? 'arrow local dangling' : 'arrow local',
                'marker-end': 'url(#head)',
            }],
        ];
    });
}

// The drawing in words, for a reader who cannot see it: each block with its
// size and its words, where each slot of the array points, which blocks are
// given back and which pointers point at one.
export function described(steps, step) {
    const blocks = blocksAt(steps, step);
    if (blocks.length === 0) return t('described.none');
    const at = new Map(blocks.map((entry) => [entry.block, entry]));
    const guard = guarded(steps, step);
    return blocks.map((entry) => {
        const head = t('described.head', { role: role(entry.request), bytes: bytes(entry.size), address: hex(entry.block) });
        if (guard?.block === entry.block && !entry.freed) {
            const words = entry.words.map((word) => said(word, entry.request === 1)).join(' ');
            return t('described.guard', { head, words, index: guard.index });
        }
        if (entry.freed) return t('described.freed', { head });
        if (entry.words.length === 0) return t('described.empty', { head });
        const words = entry.words.map((word, i) => {
            const value = said(word, entry.request === 1);
            if (entry.request !== 1) return value;
            const target = at.get(word >>> 0);
            const slot = !target ? 'described.slot' : target.freed ? 'described.slot.dangling' : 'described.slot.to';
            return t(slot, { i, value, name: target ? named(target.request) : '' });
        });
        return t('described.words', { head, words: words.join(entry.request === 1 ? '; ' : ' ') });
    }).join(' ');
}
