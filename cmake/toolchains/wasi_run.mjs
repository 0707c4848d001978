// Runs a WASI program (a .wasm module) under node with the arguments given,
// its standard streams node's own, and exits with the program's status.
// With --imports, checks instead that the module imports from exactly the
// modules named.
//
// usage: node --experimental-wasi-unstable-preview1 wasi_run.mjs PROGRAM.wasm [ARGUMENT...]
//        node wasi_run.mjs --imports PROGRAM.wasm MODULE...
import { readFile } from 'node:fs/promises';
import { argv, exit, stderr } from 'node:process';
import { WASI } from 'node:wasi';

if (argv[2] === '--imports') {
    const [program, ...want] = argv.slice(3);
    const module = await WebAssembly.compile(await readFile(program));
    const have = [...new Set(WebAssembly.Module.imports(module).map((i) => i.module))].sort();
    if (have.join(' ') !== want.sort().join(' ')) {
        stderr.write(`FAIL: ${program} imports from ${have.join(' ')}; expected ${want.join(' ')}\n`);
        exit(1);
    }
    exit(0);
}

const [program, ...args] = argv.slice(2);
const wasi = new WASI({ version: 'preview1', args: [program, ...args], env: {}, returnOnExit: true });
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.wasiImport });
exit(wasi.start(instance));
