// Runs the page's module (web/page_main.cpp) once and returns its steps:
// what the program did, one thing at a time, each with the line of
// src/main.cpp that did it and the state after it. What a run keeps from
// one call of the module's to the next is its recorder, and each of the
// module's imports is a function of its own that takes it (hooks).
//
// The module calls the page at each function's start, at each basic block
// and before each load and store of src/main.cpp, and at each heap request
// and release. At each call, new Error().stack gives each WebAssembly
// caller's offset in the module; less the code section's start that is a
// DWARF address, and the innermost frame inside src/main.cpp's code gives
// the line (a block's first instruction has line 0 in clang's table, so the
// next row with a line is taken), the others the calls running. A function's
// start gives its frame's base (the stack pointer then), from which DWARF's
// offsets place its parameters and locals. Between two calls the words of
// every block held are compared: what changed is a store, made by the line
// of the call before. Growth of ftell is a print, the system's fd_write
// (wasi.js) is a write, and main's return is marked at the line of the last
// block it entered before its closing brace. A load or a store outside every
// block held is named before it is made. Each line that ran is a step of
// its own unless it made one; the steps by event leave those out.
import { makeWasi } from './wasi.js';

const decoder = new TextDecoder();

// Where the code section's contents start in the module: DWARF's addresses
// for WebAssembly count from there, the stack's from the module's start.
export function codeStart(bytes) {
    const view = new Uint8Array(bytes);
    let at = 8; // the magic number and the version
    const leb = () => {
        let value = 0;
        for (let shift = 0; ; shift += 7) {
            const byte = view[at++];
            value += (byte & 0x7f) * 2 ** shift;
            if (byte < 0x80) return value;
        }
    };
    while (at < view.length) {
        const id = view[at++];
        const size = leb();
        if (id === 10) return at;
        at += size;
    }
    throw new Error('the module has no code section');
}

// The line of src/main.cpp at a code offset, from the rows of web/tools/lines.mjs,
// or -1 outside its code. Where the compiler gave the code no line (0), as
// at the start of a block, the line is that of the next code that has one.
function lineAt(rows, address) {
    let low = 0;
    let high = rows.length;
    while (low < high) {
        const middle = (low + high) >> 1;
        if (rows[middle][0] <= address) low = middle + 1;
        else high = middle;
    }
    if (low === 0) return -1;
    let row = low - 1;
    while (rows[row][1] === 0 && row + 1 < rows.length && rows[row + 1][1] >= 0) row++;
    return rows[row][1];
}

// Whether the module's code at `offset` is src/main.cpp's.
const inSource = (table, offset) => lineAt(table.rows, offset - table.codeStart) > 0;

// The innermost frame of a call stack (now, or an error's) that lies in
// src/main.cpp's code: its line and its function's index in the module,
// with `calls`, the program's calls on the stack, outermost first (each
// function's name, main's as the program names it, the line it is at: that
// of its call of the next, and the code offset and function of lines.mjs
// it is at); or null. Each answer is kept, for its table, by the stack's
// text: a run passes through the same code from the same calls many times.
const placesOf = new WeakMap();
function whereNow(table, stack = null) {
    if (stack === null) {
        const limit = Error.stackTraceLimit;
        Error.stackTraceLimit = 64;
        stack = new Error().stack;
        Error.stackTraceLimit = limit;
    }
    if (!placesOf.has(table)) placesOf.set(table, new Map());
    const places = placesOf.get(table);
    if (!places.has(stack)) places.set(stack, placeIn(table, stack));
    return places.get(stack);
}

// whereNow's answer for the text `stack`, worked out.
function placeIn(table, stack) {
    let place = null;
    const calls = [];
    for (const [, index, offset] of stack.matchAll(/wasm-function\[(\d+)\]:0x([0-9a-f]+)/g)) {
        const address = Number.parseInt(offset, 16) - table.codeStart;
        const line = lineAt(table.rows, address);
        if (line <= 0) continue;
        place ??= { line, function: Number(index) };
        const found = table.functions.find(([from, to]) => address >= from && address < to);
        if (found) calls.unshift({ name: found[2] === 'matice_main' ? 'main' : found[2], line, address, found });
    }
    return place && { ...place, calls };
}

// A function's last line, its closing brace, where it returns: the
// greatest of its code's lines.
function lastLine(rows, [from, to]) {
    let end = 0;
    for (const [address, line] of rows) if (address >= from && address < to) end = Math.max(end, line);
    return end;
}

// The heap seam's fills and guard bytes, seamFills (seam/heap_seam.h),
// which the module exports.
function fillsOf(exports) {
    const [fresh, guard, freed, guardBytes] = new Uint8Array(exports.memory.buffer, exports.seamFills.value, 4);
    return { fresh, guard, freed, guardBytes };
}

// The ints of each block in `live`, as memory holds them now.
function snapshot(memory, live) {
    const view = new Map();
    for (const [block, size] of live) view.set(block, Array.from(new Int32Array(memory.buffer, block, size / 4)));
    return view;
}

// A variable's value at `at`, read as its type says (wasm32: a pointer, an
// int and a long are 4 bytes; a long long 8; a pointer as an unsigned
// address). A type that is none of these is read as an int.
function valueOf(words, at, type) {
    if (type.endsWith('*')) return words.getUint32(at, true);
    const base = type.replace(/^const /, '');
    if (/^(signed )?char$|^bool$/.test(base)) return base === 'bool' ? Boolean(words.getUint8(at)) : words.getInt8(at);
    if (base === 'unsigned char') return words.getUint8(at);
    if (/^(short|unsigned short)$/.test(base)) return base === 'short' ? words.getInt16(at, true) : words.getUint16(at, true);
    if (/^(long long|unsigned long long)$/.test(base))
        return base === 'long long' ? words.getBigInt64(at, true) : words.getBigUint64(at, true);
    if (base === 'float') return words.getFloat32(at, true);
    if (base === 'double') return words.getFloat64(at, true);
    if (/^unsigned|^size_t$/.test(base)) return words.getUint32(at, true);
    return words.getInt32(at, true);
}

// The frames of the program's calls, outermost first, as `calls` of
// whereNow places them: each function's name and line, and its parameters
// and locals whose scope holds the code it is at and whose declaration it
// has reached, each with its name, type and value (null while the frame has
// stored nothing there: not yet set; a pointer as an unsigned address).
function stackOf(memory, frames, calls) {
    const words = new DataView(memory.buffer);
    return calls.map((call, depth) => {
        const frame = frames[depth];
        const variables = frame ? call.found[3].filter(([, , , from, to, line]) =>
            call.address >= from && call.address < to && call.line >= line) : [];
        return { name: call.name, line: call.line, variables: variables.map(([name, type, offset]) => {
            const pointer = type.endsWith('*');
            const value = frame.set.has(offset) ? valueOf(words, frame.base + offset, type) : null;
            return { name, type, value, pointer };
        }) };
    });
}

// What one run may take: calls back (a loop that never ends makes ever
// more), calls running and stack (so does a recursion; the page reads 64
// frames at most), bytes held. Past one, the run stops there, as at a trap.
export const budget = { calls: 50000, depth: 48, stack: 48 * 1024, bytes: 16 * 1024 * 1024 };
const stop = Symbol('stopped');

// Where a call back comes from when no frame of src/main.cpp is on the stack.
const nowhere = { line: 0, function: -1, calls: [] };

// What a run keeps from one call back of the module to the next: `r` in
// what follows. `lines` are its steps by line so far.
function recorder(table, wasi) {
    return {
        table,
        out: wasi.out,
        err: wasi.err,
        lines: [],
        memory: null,
        stackPointer: null,
        stackTop: 0, // the stack pointer as the module starts
        // Where the module's first data lies (wasm-ld puts none below it), if
        // the module exports it: an access below it follows a null pointer.
        firstData: 0,
        fills: null, // fillsOf's
        live: new Map(), // block address -> size in bytes
        owner: new Map(), // block address -> the request that obtained it
        freed: new Map(), // block address -> { size, step }: given back, by the step that did
        frames: [], // the program's frames, outermost first: { base, set (offsets stored), line, ... }
        requests: 0,
        status: null,
        put: [], // each byte given to standard output, at its offset, as printf put it
        // The last moment the program called back: what changes after it, it did.
        last: { line: 0, function: -1, calls: [], view: new Map(), printed: 0 },
        ticks: [], // each tick's place, for main's return
        // The line running (its depth in the calls and its line), how many
        // steps there were when it began, and whether its code has loaded,
        // stored or called anything: one that has, and ends with no step, has a
        // step of its own. A line whose code only branches (the end of a loop's
        // body, which clang gives the body's last line) gets none.
        running: null,
        // A call's step, which waits for the values of its parameters: the
        // called function stores them once it has begun (see stepOfCall).
        calling: null,
        overrunSeen: new Set(), // blocks already said to be written past their end
        nullSeen: new Set(), // lines already said to follow a null pointer
        calledBack: 0,
    };
}

// A step by line, with what holds after it.
function push(r, step) {
    const stack = step.stack ?? stackOf(r.memory, r.frames, step.calls ?? []);
    r.lines.push({ ...step, stack, view: snapshot(r.memory, r.live), printed: r.last.printed, out: r.out.length,
        err: r.err.length, index: r.lines.length + 1 });
    return r.lines.at(-1);
}

// A store or a print joins the step before it when that step is the
// same line doing the same to the same block.
function note(r, step) {
    const previous = r.lines.at(-1);
    if (previous && previous.kind === step.kind && previous.line === step.line && previous.block === step.block &&
        r.running?.start < r.lines.length) {
        if (step.kind === 'store') previous.words.push(...step.words);
        previous.view = snapshot(r.memory, r.live);
        previous.printed = r.last.printed;
        previous.stack = stackOf(r.memory, r.frames, step.calls);
        return;
    }
    push(r, step);
}

// The first byte past a block's end, of its guard bytes, that is no longer
// the guard's: its offset from the block's start, or -1.
function overrunAt(r, block, size) {
    const guard = new Uint8Array(r.memory.buffer, block + size, r.fills.guardBytes);
    const at = guard.findIndex((byte) => byte !== r.fills.guard);
    return at < 0 ? -1 : size + at;
}

// What changed since the last call back, then the new moment.
function observe(r, printed, place) {
    const now = snapshot(r.memory, r.live);
    overruns(r);
    stores(r, now);
    if (printed > r.last.printed) {
        const from = r.last.printed;
        r.last.printed = printed;
        note(r, { kind: 'print', line: r.last.line, calls: r.last.calls, from });
    }
    r.last = { ...r.last, ...place, view: now };
}

// Each block held that is newly written past its end.
function overruns(r) {
    for (const [block, size] of r.live) {
        const at = r.overrunSeen.has(block) ? -1 : overrunAt(r, block, size);
        if (at < 0) continue;
        r.overrunSeen.add(block);
        push(r, { kind: 'overrun', line: r.last.line, calls: r.last.calls, block, request: r.owner.get(block), size, at });
    }
}

// Each block's words that differ from the last moment's: a store.
function stores(r, now) {
    for (const [block, words] of now) {
        const before = r.last.view.get(block);
        if (!before) continue;
        const changed = [];
        words.forEach((word, i) => word !== before[i] && changed.push({ index: i, value: word }));
        if (changed.length)
            note(r, { kind: 'store', line: r.last.line, calls: r.last.calls, block, request: r.owner.get(block), words: changed });
    }
}

// The frames as the stack now stands, `depth` of them: a frame no longer
// on it has returned to its caller, which is a step, at the line it
// returned from.
function unwind(r, depth) {
    while (r.frames.length > Math.max(depth, 1)) {
        const frame = r.frames.pop();
        // Each caller at the line of its call, which it has not left yet.
        const calls = r.last.calls.slice(0, r.frames.length).map((call, i) => ({ ...call, line: r.frames[i].line }));
        push(r, { kind: 'leave', line: frame.end, calls, name: frame.name, to: calls.at(-1),
            from: frame.statement ?? frame.line });
    }
}

// The line at `place` begins unless it is running; the line that ends
// with no step of its own gets one.
function startLine(r, place) {
    const depth = place.calls.length;
    const { running } = r;
    // A function's first tick comes before its frame is made (enter).
    if (!place.line || depth > r.frames.length) return;
    if (running && running.line === place.line && running.depth === depth) return;
    if (running && running.start === r.lines.length && running.done)
        push(r, { kind: 'line', line: running.line, calls: running.calls });
    // A function's first line is its prologue (its opening brace, where
    // it stores its parameters): its call's step, or main's start.
    const frame = r.frames[depth - 1];
    r.running = { line: place.line, depth, calls: place.calls, start: frame?.begun === false ? -1 : r.lines.length,
        done: false };
    if (frame) {
        frame.line = place.line;
        frame.begun = true;
        if (place.line !== frame.end) frame.statement = place.line;
    }
}

// Whether the call's step still waits for a parameter to be stored; its
// stack is that of now.
function callWaits(r) {
    const { step, frame, calls, parameters } = r.calling;
    step.stack = stackOf(r.memory, r.frames, calls);
    return parameters.some(([, , offset]) => !frame.set.has(offset));
}

// What each call back does first: what changed, the frames, the line.
function arrive(r, printed, place) {
    observe(r, printed, place);
    if (r.calling && !callWaits(r)) r.calling = null;
    if (place.calls.length > 0) unwind(r, place.calls.length);
    startLine(r, place);
}

function spend(r, place) {
    r.calledBack += 1;
    if (r.calledBack > budget.calls) throw { [stop]: place, why: 'calls', n: budget.calls };
}

// What the heap seam keeps past a block, or a block given back, that holds
// `address`: the block, or undefined.
function holding(blocks, address, extra) {
    for (const [block, value] of blocks) {
        const size = typeof value === 'number' ? value : value.size;
        if (address >= block && address < block + size + extra) return block;
    }
    return undefined;
}

// The block held that the `size` bytes at `address` lie wholly in.
function within(live, address, size) {
    for (const [block, bytes] of live) if (address >= block && address + size <= block + bytes) return block;
    return undefined;
}

// The start of a basic block of src/main.cpp.
function onTick(r, printed) {
    const place = whereNow(r.table) ?? nowhere;
    spend(r, place);
    arrive(r, printed, place);
    r.ticks.push(place);
}

// A function of src/main.cpp begins: its frame's base is the stack
// pointer now.
function onEnter(r) {
    const place = whereNow(r.table) ?? nowhere;
    spend(r, place);
    const depth = place.calls.length;
    const used = r.stackTop - (r.stackPointer.value >>> 0);
    // Stopped at the call, in its caller's frame.
    if (depth > budget.depth || used > budget.stack)
        throw { [stop]: { line: place.calls.at(-2)?.line ?? 0, calls: place.calls.slice(0, -1) }, why: 'stack',
            depth, bytes: used, most: budget.depth };
    observe(r, r.last.printed, place);
    unwind(r, depth - 1);
    const callee = place.calls.at(-1);
    r.frames.length = depth - 1;
    r.frames.push({ base: r.stackPointer.value >>> 0, set: new Set(), line: callee.line, name: callee.name,
        begun: false, end: lastLine(r.table.rows, callee.found) });
    if (depth > 1) stepOfCall(r, place);
}

// The call of the function just entered: a step of the line that makes
// it, whose stack is that once every parameter is stored.
function stepOfCall(r, place) {
    const depth = place.calls.length;
    const callee = place.calls.at(-1);
    const caller = place.calls[depth - 2];
    if (r.running?.line !== caller.line || r.running.depth !== depth - 1)
        r.running = { line: caller.line, depth: depth - 1, calls: place.calls.slice(0, -1), start: r.lines.length };
    const step = push(r, { kind: 'call', line: caller.line, calls: place.calls, name: callee.name });
    r.calling = { step, frame: r.frames.at(-1), calls: place.calls,
        parameters: callee.found[3].filter((variable) => variable[6]) };
    callWaits(r);
}

// A load or a store of src/main.cpp, before it is made: one of a frame's
// variables is set by its first store.
function onAccess(r, isStore, address, size, printed) {
    const place = whereNow(r.table) ?? nowhere;
    spend(r, place);
    arrive(r, printed, place);
    if (r.running) r.running.done = true;
    const at = address >>> 0;
    const frame = r.frames.at(-1);
    if (isStore && frame && at >= frame.base) frame.set.add(at - frame.base);
    if (within(r.live, at, size) === undefined)
        outside(r, { line: place.line, calls: place.calls, store: isStore === 1, address: at, size });
}

// An access `what` outside every block held: one below the module's first
// data follows a null pointer, one past the end of a block or in a block
// given back is a fault, as is one outside the module's memory (which traps).
function outside(r, what) {
    const { address: at, size } = what;
    if (at < r.firstData) {
        if (!r.nullSeen.has(what.line)) push(r, { kind: 'null', ...what, first: r.firstData });
        r.nullSeen.add(what.line);
        return;
    }
    const past = holding(r.live, at, r.fills.guardBytes);
    if (past !== undefined) {
        if (what.store) r.overrunSeen.add(past);
        push(r, { kind: 'outside', ...what, block: past, request: r.owner.get(past), size: r.live.get(past),
            at: at - past });
        return;
    }
    const gone = holding(r.freed, at, 0);
    if (gone !== undefined) {
        push(r, { kind: 'stale', ...what, block: gone, request: r.owner.get(gone), at: at - gone,
            freedAt: r.freed.get(gone).step });
        return;
    }
    if (at + size > r.memory.buffer.byteLength) push(r, { kind: 'wild', ...what });
}

// A request or a release of the heap seam's. `via` is the function called:
// malloc, calloc, realloc, free, new, ...
function onHeap(r, isRelease, address, size, printed, given, name, length) {
    const via = decoder.decode(new Uint8Array(r.memory.buffer, name >>> 0, length >>> 0));
    const place = whereNow(r.table) ?? nowhere;
    arrive(r, printed, place);
    if (r.running) r.running.done = true;
    if (isRelease) release(r, place, address >>> 0, given, via);
    else request(r, place, address >>> 0, size >>> 0, via);
    r.last.view = r.lines.at(-1).view;
}

// A release names the request whose block it gives back (`given`): 0 for
// none (a pointer never obtained, read out of a freed block, or freed
// already, which `freedAt` then names), -1 for NULL.
function release(r, place, block, given, via) {
    const before = r.lines.findLastIndex((s) => s.kind === 'release' && s.block === block && s.request > 0);
    // A pointer into a block, not at its start: that block, and how far in.
    const into = given === 0 && before < 0 ? holding(r.live, block, 0) ?? holding(r.freed, block, 0) : undefined;
    if (given > 0) r.freed.set(block, { size: r.live.get(block), step: r.lines.length + 1 });
    r.live.delete(block);
    const bytes = new Uint8Array(Uint32Array.of(block).buffer);
    push(r, { kind: 'release', line: place.line, calls: place.calls, block, request: given, via,
        owner: r.owner.get(into ?? block) ?? 0,
        freedAt: given === 0 && before >= 0 ? before + 1 : 0,
        into: into === undefined ? -1 : block - into,
        fromFreed: given === 0 && bytes.every((b) => b === r.fills.freed),
        fromFresh: given === 0 && bytes.every((b) => b === r.fills.fresh) });
}

// A request of `size` bytes, and the block it got (0: refused).
function request(r, place, block, size, via) {
    r.requests += 1;
    const held = [...r.live.values()].reduce((sum, bytes) => sum + bytes, size);
    if (block !== 0 && held > budget.bytes) throw { [stop]: place, why: 'bytes', size, held, most: budget.bytes };
    if (block !== 0) {
        r.live.set(block, size);
        r.owner.set(block, r.requests);
        r.freed.delete(block);
    }
    push(r, { kind: block === 0 ? 'refused' : 'request', line: place.line, calls: place.calls, request: r.requests,
        block, via, size });
}

// A printf of src/main.cpp has put its `length` bytes (web/page_main.cpp):
// a print, at the line that called it, in that line's frame. What the
// program changed before it is of the line before.
function onPrinted(r, bytes, length, printed) {
    const place = whereNow(r.table) ?? nowhere;
    arrive(r, r.last.printed, place);
    if (r.running) r.running.done = true;
    if (printed <= r.last.printed) return;
    // What a write from within this printf sent is in the file; the
    // rest, the text's end, waits in stdio's buffer.
    const from = r.last.printed;
    const waiting = new Uint8Array(r.memory.buffer, bytes >>> 0, length).slice(Math.max(0, length - (printed - from)));
    waiting.forEach((byte, k) => { r.put[printed - waiting.length + k] = byte; });
    r.last.printed = printed;
    note(r, { kind: 'print', line: place.line, calls: place.calls, from });
}

// main's return, with its status: at the last block it entered (main's one
// return block, at its closing brace) after the block that stored the
// value, the return statement's.
function onReturned(r, code) {
    observe(r, r.last.printed, nowhere);
    unwind(r, 1);
    const { running } = r;
    if (running && running.start === r.lines.length && running.done && running.depth > 1)
        push(r, { kind: 'line', line: running.line, calls: running.calls });
    const end = r.ticks.at(-1);
    const from = r.ticks.findLast((t) => t.function === end?.function && t.line !== end.line);
    r.status = code | 0;
    // What main still holds as it returns: a leak, each by its request.
    const held = [...r.live.keys()].map((block) => r.owner.get(block)).sort((a, b) => a - b);
    r.frames.length = 0;
    r.running = null;
    push(r, { kind: 'return', line: from?.line ?? end?.line ?? 0, calls: [], status: r.status, held });
}

// The system's writes, from stdio's buffers (or straight, for standard
// error), by wasi.js's fd_write, `write`.
function onWrite(r, write, fd, iovs, count, written) {
    const file = fd === 2 ? r.err : r.out;
    const before = file.length;
    const result = write(fd, iovs, count, written);
    if ((fd === 1 || fd === 2) && file.length > before) wrote(r, fd, before, file.length);
    return result;
}

// A write of bytes `from` to `to` of standard output or error.
function wrote(r, fd, from, to) {
    const place = whereNow(r.table) ?? nowhere;
    if (place.calls.length > 0) {
        unwind(r, place.calls.length);
        startLine(r, place);
    }
    // A write from within printf (the buffer full, or a line ended while
    // it is line-buffered): wasi-libc hands the system what waited in the
    // buffer and what this printf put, in one write, so that the printf's
    // bytes never wait.
    let put = 0;
    if (fd === 1 && to > r.last.printed) {
        put = to - r.last.printed;
        r.last.printed = to;
    }
    push(r, { kind: 'write', line: place.line, calls: place.calls, fd, from, to, put });
}

// The module's imports from "page" (web/page_main.cpp), each by its name.
const hooks = { tick: onTick, enter: onEnter, access: onAccess, heap: onHeap, printed: onPrinted, returned: onReturned };

// A trap (an access outside the module's memory, as a pointer read out of
// a freed block and followed makes) ends the run where it happened, and so
// does the budget; every step before it is kept. Any other error is not
// the program's.
function ended(r, error) {
    const place = error?.[stop];
    if (place) {
        observe(r, r.last.printed, place);
        push(r, { ...error, kind: 'stopped', line: place.line, calls: place.calls });
        return;
    }
    if (!(error instanceof WebAssembly.RuntimeError)) throw error;
    observe(r, r.last.printed, nowhere);
    const stack = error.stack ?? '';
    const { line, calls } = whereNow(r.table, stack) ?? nowhere;
    // Whether the innermost code was not src/main.cpp's but what it called.
    const [, first] = /wasm-function\[\d+\]:0x([0-9a-f]+)/.exec(stack) ?? [];
    const called = first !== undefined && !inSource(r.table, Number.parseInt(first, 16));
    push(r, { kind: 'trap', line, calls, message: error.message, called });
}

// Runs the module with request `refuse` refused (counted from 1; 0 refuses
// none). `table` is { rows, functions, codeStart }. Returns the bytes written to
// standard output and error (`out`, `err`), what printf put (`printed`, as
// it put it), main's status and the module's (`status`, `code`: 3 when the
// heap seam found a fault), the number of requests, the seam's `fills`
// (fillsOf), and the steps, by line (`lines`) and by event (`events`, see
// byEvent). Each step has `kind` (request, refused, store, print, release,
// write, call, leave, return, and line for a line that did none of these;
// for a fault, overrun, outside, stale, null and wild, and trap and
// stopped, after which nothing follows), `index` (its number by line),
// `line` (0 when no line of src/main.cpp made it), `view` (the words of
// each block held after it), `printed` (bytes given to standard output by
// then, in stdio's buffer or written), `out` and `err` (bytes written to
// each file by then), `calls` (the program's calls running then, outermost
// first), `stack` (their frames, as stackOf gives them), and what its kind
// needs.
export async function run(module, refuse, table) {
    // web/page_main.cpp: the request to refuse, then the program's own arguments.
    const wasi = makeWasi(['matice', String(refuse)]);
    const r = recorder(table, wasi);
    wasi.imports.fd_write = onWrite.bind(null, r, wasi.imports.fd_write);
    const page = Object.fromEntries(Object.entries(hooks).map(([name, hook]) => [name, hook.bind(null, r)]));
    const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.imports, page });
    const { exports } = instance;
    r.memory = exports.memory;
    r.stackPointer = exports.__stack_pointer;
    r.firstData = exports.__global_base?.value ?? 0;
    r.stackTop = r.stackPointer.value >>> 0;
    r.fills = fillsOf(exports);
    let code = null;
    try {
        code = wasi.start(instance) | 0;
    } catch (error) {
        ended(r, error);
    }
    const given = { out: r.out.data, err: r.err.data };
    // What was put but not by printf, or not kept, is as the file has it.
    const printed = Uint8Array.from({ length: r.last.printed }, (_, k) => r.put[k] ?? given.out[k] ?? 0);
    const events = byEvent(r.lines);
    for (const step of [...r.lines, ...events]) {
        if (step.kind === 'print') step.text = decoder.decode(printed.slice(step.from, step.printed));
        if (step.kind === 'write') step.text = decoder.decode(given[step.fd === 2 ? 'err' : 'out'].slice(step.from, step.to));
    }
    return { ...given, printed, status: r.status, code, requests: r.requests, lines: r.lines, events, fills: r.fills };
}

// The steps by event, from those by line: no line step, and the stores or
// prints of one line into one block, with only line steps between them, as
// one. Each has `through`, the number of steps by line up to its last; each
// step by line gets `event`, the number of steps by event up to it.
function byEvent(lines) {
    const events = [];
    let joinable = false; // whether the last event may take the next
    lines.forEach((step, i) => {
        if (step.kind === 'line') {
            step.event = events.length;
            return;
        }
        const previous = events.at(-1);
        if (joinable && (step.kind === 'store' || step.kind === 'print') && previous.kind === step.kind &&
            previous.line === step.line && previous.block === step.block && sameCalls(previous.calls, step.calls)) {
            Object.assign(previous, { ...step, words: step.kind === 'store' ? [...previous.words, ...step.words] : undefined,
                from: previous.from, through: i + 1 });
        } else {
            events.push({ ...step, through: i + 1 });
        }
        joinable = step.kind === 'store' || step.kind === 'print';
        step.event = events.length;
    });
    return events;
}

const sameCalls = (a, b) => a.length === b.length && a.every((call, i) => call.name === b[i].name);
