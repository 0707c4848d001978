// Runs the program off the page's thread, for page.js: given the module's
// bytes and line table with the first request, then a refusal at a time, it
// answers each, in turn, with the run (run.js) or why it could not.
//
// run.js and wasi.js come compressed, as the module does (under a third of
// the bytes): each, inflated, is a module of a blob: URL, run.js's import of
// wasi.js pointed at wasi.js's.
async function inflated(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
    const bytes = new Uint8Array(await response.arrayBuffer());
    const stream = new Blob([bytes]).stream();
    // A server may have inflated it already (Content-Encoding: gzip).
    return new Response(bytes[0] === 0x1f && bytes[1] === 0x8b ? stream.pipeThrough(new DecompressionStream('gzip'))
        : stream).text();
}
const url = (text) => URL.createObjectURL(new Blob([text], { type: 'text/javascript' }));
const runner = Promise.all(['run.js.gz', 'wasi.js.gz'].map(inflated))
    .then(([run, wasi]) => import(url(run.replace("from './wasi.js'", `from '${url(wasi)}'`))));
runner.catch(() => {});

let program = null;
let turn = Promise.resolve();
onmessage = ({ data }) => {
    turn = turn.then(async () => {
        try {
            const { codeStart, run } = await runner;
            if (data.bytes) {
                const module = await WebAssembly.compile(data.bytes);
                program = { module, table: { rows: data.lines.rows, functions: data.lines.functions,
                    codeStart: codeStart(data.bytes) } };
            }
            postMessage({ id: data.id, ran: await run(program.module, data.refuse, program.table) });
        } catch (error) {
            postMessage({ id: data.id, error: error.message });
        }
    });
};
