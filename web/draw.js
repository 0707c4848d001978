// Draws the matrix's blocks at one step of a run, as SVG: each block at its
// real address in the module's memory, top to bottom (so that the gaps
// between blocks show), the row-pointer array on the left with an arrow from
// each slot to the block its pointer holds, the rows on the right with their
// ints. A block given back is drawn dashed, with its words as they stood when
// it was released.

const SVG = 'http://www.w3.org/2000/svg';
const PX_PER_BYTE = 2.5;
const TOP = 24;
const AXIS = 8; // x of the address labels
const ARRAY_X = 150;
const SLOT_W = 72;
const ROW_X = 560;
const INT_W = 40;

export const hex = (address) => '0x' + (address >>> 0).toString(16).padStart(8, '0');

// A word still as the heap seam filled the fresh block (tests/heap_seam.cpp:
// the byte 0xa5 in every byte), which the program has not written yet.
const UNWRITTEN = 0xa5a5a5a5 | 0;
const shown = (word, isArray) =>
    word === UNWRITTEN ? '?' : isArray ? (word === 0 ? 'NULL' : `0x${(word >>> 0).toString(16)}`) : String(word);

// What request n obtained, in this program's words.
export const role = (request) => (request === 1 ? 'the row-pointer array' : `row ${request - 2}`);

function element(name, attributes, text) {
    const node = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
    if (text !== undefined) node.textContent = text;
    return node;
}

// The blocks that the run had obtained by step `step` (0: none yet), each with
// its words and whether it had been given back.
export function blocksAt(history, step) {
    const blocks = new Map();
    for (const item of history.slice(0, step)) {
        if (item.kind === 'request')
            blocks.set(item.block, { block: item.block, size: item.size, request: item.request, freed: false });
        if (item.kind === 'release' && blocks.has(item.block)) {
            const entry = blocks.get(item.block);
            entry.freed = true;
            entry.words = item.view.get(item.block);
        }
    }
    const view = step > 0 ? history[step - 1].view : new Map();
    for (const entry of blocks.values()) if (!entry.freed) entry.words = view.get(entry.block);
    return [...blocks.values()].sort((a, b) => a.block - b.block);
}

export function draw(svg, history, step) {
    svg.replaceChildren();
    const blocks = blocksAt(history, step);
    const refused = history.slice(0, step).filter((item) => item.kind === 'refused');
    if (blocks.length === 0) {
        const said = refused.length ? `request ${refused[0].request} was refused: nothing was obtained`
                                    : 'nothing obtained yet';
        svg.setAttribute('viewBox', '0 0 800 60');
        svg.append(element('text', { x: AXIS, y: 36, class: 'note' }, said));
        return;
    }
    const base = blocks[0].block;
    const y = (address) => TOP + (address - base) * PX_PER_BYTE;
    const end = blocks[blocks.length - 1];
    const height = y(end.block + end.size) + TOP;
    svg.setAttribute('viewBox', `0 0 ${ROW_X + 7 * INT_W + 8} ${height}`);
    svg.append(element('defs', {}));
    svg.firstChild.append(element('marker', { id: 'head', viewBox: '0 0 10 10', refX: 10, refY: 5,
        markerWidth: 7, markerHeight: 7, orient: 'auto-start-reverse' }));
    svg.querySelector('marker').append(element('path', { d: 'M 0 0 L 10 5 L 0 10 z' }));

    const place = new Map(); // block -> its left edge and middle, for arrows
    let previousEnd = null;
    for (const entry of blocks) {
        const top = y(entry.block);
        const h = entry.size * PX_PER_BYTE;
        const isArray = entry.request === 1;
        const x = isArray ? ARRAY_X : ROW_X;
        const cellW = isArray ? SLOT_W : INT_W;
        const words = entry.words ?? [];
        const group = element('g', { class: entry.freed ? 'block freed' : 'block', 'data-block': hex(entry.block),
            'data-request': entry.request, 'data-freed': entry.freed });
        group.append(element('title', {}, `${role(entry.request)}: ${entry.size} bytes at ${hex(entry.block)}` +
            `, from request ${entry.request}${entry.freed ? ', given back' : ''}`));
        group.append(element('text', { x: AXIS, y: top + 12, class: 'address' }, hex(entry.block)));
        group.append(element('text', { x: AXIS, y: top + 26, class: 'label' },
            `${isArray ? 'row-pointer array' : role(entry.request)}${entry.freed ? ' (freed)' : ''}`));
        if (previousEnd !== null && entry.block > previousEnd)
            group.append(element('text', { x: AXIS, y: top - 3, class: 'gap' }, `${entry.block - previousEnd} bytes between`));
        for (let i = 0; i < words.length; i++) {
            group.append(element('rect', { x: x + i * cellW, y: top, width: cellW, height: h, class: 'cell' }));
            group.append(element('text', { x: x + i * cellW + cellW / 2, y: top + h / 2 + 4, class: 'word' },
                shown(words[i], isArray)));
        }
        svg.append(group);
        place.set(entry.block, { entry, x, top, h });
        previousEnd = Math.max(previousEnd ?? 0, entry.block + entry.size);
    }

    // An arrow from each slot of the array to the block its pointer holds.
    const array = blocks.find((entry) => entry.request === 1);
    for (const [i, pointer] of (array?.words ?? []).entries()) {
        const target = place.get(pointer >>> 0);
        if (!target || target.entry.request === 1) continue;
        const from = place.get(array.block);
        const x1 = from.x + i * SLOT_W + SLOT_W / 2;
        const y1 = from.top + from.h;
        const x2 = target.x - 2;
        const y2 = target.top + target.h / 2;
        const dangling = array.freed || target.entry.freed;
        svg.append(element('path', { d: `M ${x1} ${y1} C ${x1} ${y2}, ${x1} ${y2}, ${x2} ${y2}`,
            class: dangling ? 'arrow dangling' : 'arrow', 'marker-end': 'url(#head)',
            'data-arrow': `${i}`, 'data-to': hex(target.entry.block) }));
    }
}
