// Runs the page's module (web/page_main.cpp) once and returns its steps:
// what the program did, one thing at a time, each with the line of
// src/main.cpp that did it and the state after it.
//
// At each call from the module, new Error().stack gives each WebAssembly
// caller's offset in the module; less the code section's start that is a
// DWARF address, and the innermost frame inside src/main.cpp's code gives
// the line (a block's first instruction has line 0 in clang's table, so the
// next row with a line is taken). Between two calls the words of every block
// held are compared: what changed is a store, made by the line of the call
// before. Growth of ftell is a print, the system's fd_write (wasi.js) is a
// write, and main's return is marked at the line of the last block it
// entered before its closing brace. Consecutive stores or prints of one line
// into one block are one step.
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

// The innermost frame of a call stack (now, or an error's) that lies in
// src/main.cpp's code: its line and its function's index in the module,
// with `calls`, the program's calls on the stack, outermost first (each
// function's name, main's as the program names it, and the line it is at:
// that of its call of the next); or null.
function whereNow(table, stack = null) {
    if (stack === null) {
        const limit = Error.stackTraceLimit;
        Error.stackTraceLimit = 64;
        stack = new Error().stack;
        Error.stackTraceLimit = limit;
    }
    let place = null;
    const calls = [];
    for (const [, index, offset] of stack.matchAll(/wasm-function\[(\d+)\]:0x([0-9a-f]+)/g)) {
        const address = Number.parseInt(offset, 16) - table.codeStart;
        const line = lineAt(table.rows, address);
        if (line <= 0) continue;
        place ??= { line, function: Number(index) };
        const found = table.functions.find(([from, to]) => address >= from && address < to);
        if (found) calls.unshift({ name: found[2] === 'matice_main' ? 'main' : found[2], line });
    }
    return place && { ...place, calls };
}

// What the heap wrapper (seam/heap_seam.cpp) puts past each block, and
// into a block once it is freed.
const GUARD_BYTES = 16;
const GUARD = 0xfd;
const FREED = 0xdd;

// The first byte past a block's end, of its guard bytes, that is no longer
// the guard's: its offset from the block's start, or -1.
function overrun(memory, block, size) {
    const guard = new Uint8Array(memory.buffer, block + size, GUARD_BYTES);
    const at = guard.findIndex((byte) => byte !== GUARD);
    return at < 0 ? -1 : size + at;
}

// The ints of each block in `live`, as memory holds them now.
function snapshot(memory, live) {
    const view = new Map();
    for (const [block, size] of live) view.set(block, Array.from(new Int32Array(memory.buffer, block, size / 4)));
    return view;
}

// Runs the module with request `refuse` refused (counted from 1; 0 refuses
// none). `table` is { rows, functions, codeStart }. Returns the bytes written to
// standard output and error (`out`, `err`), main's status and the module's
// (`status`, `code`: 3 when the heap wrapper found a fault), the number of
// requests, and the steps. Each step has `kind` (request, refused, store,
// print, release, write, return; and for a fault, overrun and trap, after
// which nothing follows), `line` (0 when no line of
// src/main.cpp made it), `view` (the words of each block held after it),
// `printed` (bytes given to standard output by then, in stdio's buffer or
// written), `out` and `err` (bytes written to each file by then), `calls`
// (the program's calls running then, outermost first), and what its kind
// needs.
export async function run(module, refuse, table) {
    // web/page_main.cpp: the request to refuse, then the program's own arguments.
    const wasi = makeWasi(['matice', String(refuse)]);
    const { out, err } = wasi;
    const steps = [];
    const live = new Map(); // block address -> size in bytes
    const owner = new Map(); // block address -> the request that obtained it
    let memory = null;
    let requests = 0;
    let status = null;
    // The last moment the program called back: what changes after it, it did.
    let last = { line: 0, function: -1, calls: [], view: new Map(), printed: 0 };
    const nowhere = { line: 0, function: -1, calls: [] };
    const ticks = []; // each tick's place, for main's return

    const push = (step) => {
        steps.push({ ...step, view: snapshot(memory, live), printed: last.printed, out: out.length, err: err.length });
    };
    // A store or a print joins the step before it when that step is the
    // same line doing the same to the same block.
    const note = (step) => {
        const previous = steps.at(-1);
        if (previous && previous.kind === step.kind && previous.line === step.line && previous.block === step.block) {
            if (step.kind === 'store') previous.words.push(...step.words);
            previous.view = snapshot(memory, live);
            previous.printed = last.printed;
            return;
        }
        push(step);
    };
    const overrunSeen = new Set(); // blocks already said to be written past their end
    // What changed since the last call back, then the new moment.
    const observe = (printed, place) => {
        const now = snapshot(memory, live);
        for (const [block, size] of live) {
            const at = overrunSeen.has(block) ? -1 : overrun(memory, block, size);
            if (at < 0) continue;
            overrunSeen.add(block);
            push({ kind: 'overrun', line: last.line, calls: last.calls, block, request: owner.get(block), size, at });
        }
        for (const [block, words] of now) {
            const before = last.view.get(block);
            if (!before) continue;
            const changed = [];
            words.forEach((word, i) => word !== before[i] && changed.push({ index: i, value: word }));
            if (changed.length)
                note({ kind: 'store', line: last.line, calls: last.calls, block, request: owner.get(block), words: changed });
        }
        if (printed > last.printed) {
            const from = last.printed;
            last.printed = printed;
            note({ kind: 'print', line: last.line, calls: last.calls, from });
        }
        last = { ...last, ...place, view: now };
    };

    const page = {
        tick: (printed) => {
            const place = whereNow(table) ?? nowhere;
            observe(printed, place);
            ticks.push(place);
        },
        // A release names the request whose block it gives back: 0 for
        // none (a pointer never obtained, read out of a freed block, or
        // freed already, which `freedAt` then names), -1 for NULL.
        heap: (isRelease, address, size, printed, given) => {
            const place = whereNow(table) ?? nowhere;
            observe(printed, place);
            const block = address >>> 0;
            if (isRelease) {
                const before = steps.findLastIndex((s) => s.kind === 'release' && s.block === block && s.request > 0);
                live.delete(block);
                push({ kind: 'release', line: place.line, calls: place.calls, block, request: given,
                    owner: owner.get(block) ?? 0,
                    freedAt: given === 0 && before >= 0 ? before + 1 : 0,
                    fromFreed: given === 0 && new Uint8Array(Uint32Array.of(block).buffer).every((b) => b === FREED) });
            } else {
                requests += 1;
                if (block !== 0) {
                    live.set(block, size >>> 0);
                    owner.set(block, requests);
                }
                push({ kind: block === 0 ? 'refused' : 'request', line: place.line, calls: place.calls,
                    request: requests, block,
                    size: size >>> 0 });
            }
            last.view = steps.at(-1).view;
        },
        // main's return is the last block it entered (main's one return
        // block, at its closing brace) after the block that stored the value:
        // the return statement's.
        returned: (code) => {
            observe(last.printed, nowhere);
            const end = ticks.at(-1);
            const from = ticks.findLast((t) => t.function === end?.function && t.line !== end.line);
            status = code | 0;
            // What main still holds as it returns: a leak, each by its request.
            const held = [...live.keys()].map((block) => owner.get(block)).sort((a, b) => a - b);
            push({ kind: 'return', line: from?.line ?? end?.line ?? 0, calls: [], status, held });
        },
    };
    // The system's writes, from stdio's buffers (or straight, for standard error).
    const write = wasi.imports.fd_write;
    wasi.imports.fd_write = (fd, iovs, count, written) => {
        const before = fd === 2 ? err.length : out.length;
        const result = write(fd, iovs, count, written);
        const after = fd === 2 ? err.length : out.length;
        if ((fd === 1 || fd === 2) && after > before) {
            const { line, calls } = whereNow(table) ?? nowhere;
            // A write from within printf (the buffer full, or a line ended
            // while it is line-buffered): wasi-libc hands the system what
            // waited in the buffer and what this printf put, in one write,
            // so that the printf's bytes never wait.
            let put = 0;
            if (fd === 1 && after > last.printed) {
                put = after - last.printed;
                last.printed = after;
            }
            push({ kind: 'write', line, calls, fd, from: before, to: after, put });
        }
        return result;
    };

    const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.imports, page });
    memory = instance.exports.memory;
    // A trap (an access outside the module's memory, as a pointer read out
    // of a freed block and followed makes) ends the run where it happened;
    // every step before it is kept.
    let code = null;
    try {
        code = wasi.start(instance) | 0;
    } catch (error) {
        if (!(error instanceof WebAssembly.RuntimeError)) throw error;
        observe(last.printed, nowhere);
        const { line, calls } = whereNow(table, error.stack ?? '') ?? nowhere;
        push({ kind: 'trap', line, calls, message: error.message });
    }
    const given = { out: out.data, err: err.data };
    for (const step of steps) {
        if (step.kind === 'print') step.text = decoder.decode(given.out.slice(step.from, step.printed));
        if (step.kind === 'write') step.text = decoder.decode(given[step.fd === 2 ? 'err' : 'out'].slice(step.from, step.to));
    }
    return { ...given, status, code, requests, steps };
}
