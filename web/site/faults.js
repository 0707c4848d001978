// What a step that goes wrong says, as valgrind and AddressSanitizer say it:
// the access, and the history of the block it touches (the request that
// obtained it, with its size, step and line, and the release that gave it
// back). page.js loads this only for a run that goes wrong. `run` is
// { lines: the run's steps by line, source: its text, numbered: a step by
// line as the steps shown number it, valued: a variable as the stack shows it }.
import { fills, hex, named, role } from './draw.js';
import { t } from './words.js';

// Where the block of request `request` came from: the function that asked
// (the heap seam names it, `via`; malloc where it does not), its size, step
// and line.
function asked(request, { lines, numbered }) {
    const made = lines.find((s) => (s.kind === 'request' || s.kind === 'refused') && s.request === request);
    if (!made) return named(request);
    const values = { size: made.size, bytes: t('bytes', { n: made.size }), step: numbered(made.index), line: made.line,
        request, function: made.via };
    return t(made.via && made.via !== 'malloc' ? 'asked.via' : 'asked', values);
}

// What a block past whose end a step reaches is room for: whole elements
// of what the program keeps in it (a row's ints, the array's pointers),
// and the bytes left over. Only the element just past a block of a whole
// number of them is where a loop's one step too many lands.
function past(item, run) {
    const elements = t(item.request === 1 ? 'pointers' : 'ints', { n: Math.floor(item.size / 4) });
    const room = t(item.size % 4 === 0 ? 'room' : 'room.part', { bytes: t('bytes', { n: item.size }),
        asked: asked(item.request, run), elements, rest: t('bytes', { n: item.size % 4 }) });
    return { name: named(item.request), index: Math.floor(item.at / 4), role: role(item.request), room,
        hint: item.at === item.size && item.size % 4 === 0 ? t('hint.next') : '' };
}

// A step's frame as the stack pane shows it: its function and values.
export function frameOf(item, valued) {
    const frame = item.stack?.at(-1);
    if (!frame) return '';
    const values = frame.variables.map((v) => valued(v, item)).join(', ');
    return values ? `${frame.name} (${values})` : frame.name;
}

// Where a null pointer that a step follows came from: the frame's null
// pointers, the last return of a null before it (a return statement of
// nullptr, NULL or 0) and the refusal before that.
function nullFrom(item, run) {
    const before = run.lines.slice(0, item.index - 1);
    const source = run.source.split('\n');
    const frame = item.stack?.at(-1);
    const held = frame?.variables.filter((v) => v.pointer && v.value === 0).map((v) => `${v.name} = nullptr`) ?? [];
    const gave = before.findLast((s) => s.kind === 'leave' && /\breturn\s+(nullptr|NULL|0)\s*;/.test(source[s.from - 1] ?? ''));
    const refused = before.findLast((s) => s.kind === 'refused' && (!gave || s.index < gave.index));
    let from = held.length ? t('null.held', { names: held.join(', '), name: frame.name }) : '';
    if (gave) from += t('null.returned', { name: gave.name, step: run.numbered(gave.index), line: gave.from });
    if (refused) from += t('null.refused', { asked: asked(refused.request, run) });
    return from;
}

// What an address followed out of the module's memory is: the heap
// wrapper's filling of a block (freed, fresh) or its guard bytes.
function filled(address) {
    const bytes = new Uint8Array(Uint32Array.of(address).buffer).slice(1);
    const keys = [[fills.freed, 'wild.fill.freed'], [fills.guard, 'wild.fill.guard'], [fills.fresh, 'wild.fill.fresh']];
    for (const [byte, key] of keys)
        if (bytes.every((b) => b === byte)) return t(key);
    return '';
}

// Where each block still held at main's return `end` was last reachable:
// the step by line after which no pointer of a frame running, nor any
// block reached from one, held it (most often a function's return), by
// request, with that step's number and the function and line it left.
function lost(end, lines) {
    const reaches = (step, target) => {
        const blocks = [...step.view.keys()];
        const todo = step.stack.flatMap((frame) => frame.variables.filter((v) => v.pointer && v.value).map((v) => v.value));
        const seen = new Set();
        while (todo.length > 0) {
            const pointer = todo.pop() >>> 0;
            const block = blocks.find((b) => pointer >= b && pointer < b + Math.max(4, 4 * step.view.get(b).length));
            if (block === undefined || seen.has(block)) continue;
            if (block === target) return true;
            seen.add(block);
            todo.push(...step.view.get(block));
        }
        return false;
    };
    return end.held.map((request) => {
        const obtained = lines.find((step) => step.kind === 'request' && step.request === request);
        let at = end;
        let reached = false;
        for (const step of lines.slice(obtained.index, end.index - 1)) {
            const now = reaches(step, obtained.block);
            if (reached && !now) at = step;
            reached = now;
        }
        const left = at.kind === 'leave' ? { name: at.name, line: at.from } : { name: 'main', line: end.line };
        return { request, step: at.index, ...left };
    });
}

const access = (item) => t(item.store ? 'wild.store' : 'wild.load');

export function said(item, run) {
    const { lines, numbered } = run;
    const values = { address: hex(item.block ?? 0), role: role(item.owner), asked: asked(item.owner, run) };
    switch (item.kind) {
    case 'release':
        if (item.freedAt > 0)
            return t('step.release.twice', { ...values, step: numbered(item.freedAt), line: lines[item.freedAt - 1].line });
        if (item.into > 0) return t('step.release.inside', { ...values, offset: t('bytes', { n: item.into }) });
        return t(item.fromFreed ? 'step.release.freed' : item.fromFresh ? 'step.release.fresh' : 'step.release.unknown',
            values);
    case 'overrun':
        return t('step.overrun', past(item, run));
    case 'outside':
        return t(item.store ? 'step.outside.store' : 'step.outside.load', past(item, run));
    case 'stale':
        return t(item.store ? 'step.stale.store' : 'step.stale.load', { ...past(item, run), step: numbered(item.freedAt),
            line: lines[item.freedAt - 1].line, asked: asked(item.request, run) });
    case 'null':
        return t('step.null', { what: access(item), address: hex(item.address), first: hex(item.first),
            from: nullFrom(item, run) });
    case 'wild':
        return t('step.wild', { address: hex(item.address), what: access(item), fill: filled(item.address) });
    case 'stopped': {
        const { why } = item;
        return t(`step.stopped.${why}`, { ...item, bytes: t('bytes', { n: item.bytes }),
            most: item.why === 'stack' ? item.most : t('bytes', { n: item.most }), size: t('bytes', { n: item.size }),
            held: t('bytes', { n: item.held }) });
    }
    case 'trap': {
        const before = lines[item.index - 2];
        const at = before?.kind === 'wild' ? t('trap.at', { what: access(before), address: hex(before.address) }) : '';
        const waiting = item.printed > item.out ? t('trap.waiting', { bytes: t('bytes', { n: item.printed - item.out }) })
            : '';
        return t('step.trap', { message: item.message, at: item.called ? t('trap.called') : at, waiting });
    }
    case 'return': {
        // A leak, at main's return: each block with where it was obtained,
        // and the return (its statement, or else the closing brace) after
        // which nothing pointed at it.
        const source = run.source.split('\n');
        const blocks = lost(item, lines).map(({ request, step, name, line }) => t('leaked', { name: named(request), request,
            asked: asked(request, run), function: name, step: numbered(step),
            line: /\breturn\b/.test(source[line - 1] ?? '') ? line : lines[step - 1].line }));
        return t('step.return.leak', { said: t('step.return', { status: item.status, shown: item.status & 255 }),
            blocks: blocks.join('; ') });
    }
    default:
        throw new Error(`faults.js: no words for a step of kind ${item.kind}`);
    }
}
