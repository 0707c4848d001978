// Runs matice.wasm once, in this page, and returns what the run did: its
// standard output and error, its status, and its history, one item per
// request, release and piece of output, in the order they happened.
import { File, OpenFile, WASI } from './shim/index.js';

const decoder = new TextDecoder();

// Runs the module with request `refuse` refused (counted from 1; 0 refuses
// none). Each history item has `view`, the words of every block live after
// it, read from the module's memory at the moment that shows them: a row as
// the heap gave it or as it stood when it was released, the array's slots
// once the program has stored in them the pointer it was given.
export async function run(module, refuse) {
    const out = new File([]);
    const err = new File([]);
    const streams = [new OpenFile(new File([])), new OpenFile(out), new OpenFile(err)];
    // tests/refusing_main.cpp: the request to refuse, then the program's own arguments.
    const wasi = new WASI(['matice', String(refuse)], [], streams);
    const history = [];
    const live = new Map(); // block address -> bytes
    const owner = new Map(); // block address -> the request that obtained it
    let memory = null;
    let requests = 0;
    let shown = 0; // bytes of standard output already in the history
    let waiting = []; // items whose view is what the next callback sees

    const snapshot = () => {
        const view = new Map();
        for (const [block, size] of live)
            view.set(block, Array.from(new Int32Array(memory.buffer, block, size / 4)));
        return view;
    };
    // The program calls back: what it did since the last call is done.
    const arrive = (printed) => {
        const view = snapshot();
        for (const item of waiting) item.view = view;
        waiting = [];
        if (printed > shown) {
            // Still in the C library's buffer, perhaps: its text is read at the end.
            history.push({ kind: 'output', from: shown, to: printed, view });
            shown = printed;
        }
    };
    // The seam's events, as the program makes them (web/page_watch.cpp).
    const request = (address, size, printed) => {
        arrive(printed);
        requests += 1;
        const block = address >>> 0;
        const item = { kind: block === 0 ? 'refused' : 'request', request: requests, size };
        history.push(item);
        waiting.push(item);
        if (block === 0) return;
        item.block = block;
        live.set(block, size);
        owner.set(block, requests);
        item.own = snapshot();
    };
    const release = (address, printed) => {
        arrive(printed);
        const block = address >>> 0;
        history.push({ kind: 'release', block, request: owner.get(block) ?? 0, view: snapshot() });
        live.delete(block);
    };
    const page = {
        event: (isRelease, address, size, printed) =>
            isRelease ? release(address, printed) : request(address, size >>> 0, printed),
    };

    const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.wasiImport, page });
    memory = instance.exports.memory;
    const code = wasi.start(instance);
    arrive(out.data.length);
    for (const item of history)
        if (item.kind === 'output') item.text = decoder.decode(out.data.slice(item.from, item.to));
    // A request's rows as the heap gave them, its array slots as stored after it.
    for (const item of history) {
        if (!item.own) continue;
        for (const [block, words] of item.view) if (owner.get(block) === 1) item.own.set(block, words);
        item.view = item.own;
        delete item.own;
    }
    return {
        stdout: decoder.decode(out.data),
        stderr: decoder.decode(err.data),
        code: code | 0,
        requests,
        history,
    };
}
