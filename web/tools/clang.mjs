// Usage: node clang.mjs NPM-TREE [--record FILE] COMPILER ARGUMENT...
// CMake's launcher for the page's module: runs, in place of COMPILER
// (Debian's clang++, as CMake names it), the clang++ or the linker of
// YoWASP's Clang/LLD built for WebAssembly, from NPM-TREE, with the same
// arguments: the compiler that the page carries. It runs in a file system
// of its own, so each file that an argument names (an input, a header, each
// file of a directory given with -I) is read into it at its absolute path,
// and the output (-o) and the dependency file (-MF) written back, the latter
// with only the files that the host has. --record writes the arguments, made
// absolute, to FILE as JSON, for the page to compile and link the same way.
import { existsSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { dirname, isAbsolute, join, resolve } from 'node:path';
import { argv, cwd, exit, stderr } from 'node:process';
import { pathToFileURL } from 'node:url';

let [npmTree, ...rest] = argv.slice(2);
let record = null;
if (rest[0] === '--record') [, record, ...rest] = rest;
// Its clang calls wasm32-wasi by the name that WASI's first snapshot has
// now (the old one is deprecated, an error under -Werror).
const args = rest.slice(1).map((arg) => (arg === '--target=wasm32-wasi' ? '--target=wasm32-wasip1' : arg));

const isFile = (path) => existsSync(path) && statSync(path).isFile();
const tree = {};
const add = (path) => {
    const parts = path.split('/').filter(Boolean);
    let dir = tree;
    for (const part of parts.slice(0, -1)) dir = dir[part] ??= {};
    dir[parts.at(-1)] = readFileSync(path);
};
const take = (files, path) => path.split('/').filter(Boolean).reduce((dir, part) => dir?.[part], files);

const absolute = (path) => (isAbsolute(path) ? path : resolve(cwd(), path));
let output = null;
let depfile = null;
const made = args.map((arg, i) => {
    const before = args[i - 1];
    if (before === '-o' || before === '-MF') {
        const path = absolute(arg);
        if (before === '-o') output = path;
        else depfile = path;
        return path;
    }
    if (arg.startsWith('-I')) {
        const dir = absolute(arg.slice(2));
        for (const name of readdirSync(dir)) if (isFile(join(dir, name))) add(join(dir, name));
        return `-I${dir}`;
    }
    if (!arg.startsWith('-') && isFile(arg)) {
        // with the files beside it, which its #include "..." finds there
        const dir = dirname(absolute(arg));
        for (const name of readdirSync(dir)) if (isFile(join(dir, name))) add(join(dir, name));
        return absolute(arg);
    }
    return arg;
});
if (record) writeFileSync(record, JSON.stringify(made) + '\n');

const { runClang, runLLVM } = await import(pathToFileURL(join(npmTree, 'node_modules/@yowasp/clang/gen/bundle.js')));
await runLLVM(null, {}, { fetchProgress: () => {} }); // the compiler's files read, with nothing said
const write = (bytes) => bytes && stderr.write(bytes);
let files;
try {
    // Written in the compiler's file system at places of its own: what it
    // writes under /tmp, where a build tree may be, it does not give back.
    const into = made.map((arg, i) => (made[i - 1] === '-o' ? '/out/made' : made[i - 1] === '-MF' ? '/out/made.d' : arg));
    files = await runClang(['clang++', ...into], tree, { stdout: write, stderr: write, decodeASCII: false });
} catch (error) {
    if (error.code === undefined) throw error;
    exit(error.code);
}
if (output) writeFileSync(output, take(files, '/out/made'));
if (depfile) {
    const said = new TextDecoder().decode(take(files, '/out/made.d')).replace(/\\\n/g, ' ');
    const [target, deps] = said.split(/:\s/, 2);
    const kept = deps.trim().split(/\s+/).filter((dep) => isFile(dep));
    writeFileSync(depfile, `${target}: ${kept.join(' ')}\n`);
}
