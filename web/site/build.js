// Builds the page's module from a copy of src/main.cpp as the page's own
// build does: compiled and linked by the compiler that the page carries
// (YoWASP's Clang/LLD, its runClang), with the arguments that the build
// recorded and the files that they name (clang/build.json and clang/kit/,
// web/tools/kit.mjs), then its line table read from its DWARF. The page's
// compile worker (compile.js) and the build of the page's mistakes
// (web/tools/build.mjs) both build with it.
import { linesOf } from './dwarf.js';

export const sourcePath = '/main.cpp';

// `runClang` as a function of the arguments and the files, which tells what
// the compiler said and its status: { status, files, out, said }.
export function clangOf(runClang, runLLVM) {
    let fetched = null;
    return async (args, files) => {
        fetched ??= runLLVM(null, {}, { fetchProgress: () => {} }); // the compiler's files, with nothing said
        await fetched;
        const decoder = new TextDecoder();
        const text = { out: '', said: '' };
        const to = (key) => (bytes) => {
            if (bytes) text[key] += decoder.decode(bytes, { stream: true });
        };
        try {
            const made = await runClang(['clang++', ...args], files,
                { stdout: to('out'), stderr: to('said'), decodeASCII: false });
            return { status: 0, files: made, ...text };
        } catch (error) {
            if (typeof error.code !== 'number') throw error;
            return { status: error.code, files: error.files ?? {}, ...text };
        }
    };
}

// The files of a build, as the compiler's tree: each path's parts a folder.
function treeOf(files) {
    const tree = {};
    for (const [path, bytes] of Object.entries(files)) {
        const parts = path.split('/').filter(Boolean);
        let dir = tree;
        for (const part of parts.slice(0, -1)) dir = dir[part] ??= {};
        dir[parts.at(-1)] = bytes;
    }
    return tree;
}
const taken = (tree, path) => path.split('/').filter(Boolean).reduce((dir, part) => dir?.[part], tree);

// What the compiler said of the source, line by line: each error, warning
// and note at its line and column.
export function diagnosticsOf(said) {
    return said.split('\n').flatMap((text) => {
        const found = /^\/main\.cpp:(\d+):(\d+): (fatal error|error|warning|note): (.*)$/.exec(text);
        if (!found) return [];
        const kind = found[3] === 'fatal error' ? 'error' : found[3];
        return [{ line: Number(found[1]), column: Number(found[2]), kind, text: found[4] }];
    });
}

// `source` built with the build's `kit` (build.json) and its files (each
// /kit/NAME's bytes): { said, diagnostics } and, if it compiled and linked,
// the module (`wasm`) and its line table (`lines`).
export async function build(clang, kit, files, source) {
    const compiled = await clang(kit.compile, treeOf({ ...files, [sourcePath]: source }));
    const result = { said: compiled.said, diagnostics: diagnosticsOf(compiled.said) };
    if (compiled.status !== 0) return result;
    const linked = await clang(kit.link, compiled.files);
    result.said += linked.said;
    if (linked.status !== 0) return result;
    const wasm = taken(linked.files, '/matice.wasm');
    return { ...result, wasm, lines: linesOf(wasm, sourcePath) };
}

// Each request for memory in `source` whose sizeof names another type than
// the one its result is cast to points at, found in the compiler's own
// syntax tree (-ast-dump=json) of the functions named: [{ line, asked,
// cast, wanted, wasm32, bits64 }], at the line of the sizeof, with what
// sizeof gives for the type asked and the type wanted (sizes()).
// sizeof(int) for an array of int * is a mistake that no run in wasm32
// shows, where both are 4 bytes.
// Each function's tree is a compile of its own; between them, the check
// lets the worker's other messages in, and gives null at once when
// `superseded()` says that a later build has come.
export async function sizeofMistakes(clang, kit, files, source, names, superseded = () => false) {
    const args = kit.compile.filter((arg, i) => arg !== '-c' && arg !== '-o' && kit.compile[i - 1] !== '-o');
    const found = new Map();
    const state = { line: 0, file: '' };
    for (const name of names) {
        await new Promise((resume) => setTimeout(resume));
        if (superseded()) return null;
        const dumped = await clang([...args, '-fsyntax-only', '-Xclang', '-ast-dump=json', '-Xclang',
            `-ast-dump-filter=${name}`], treeOf({ ...files, [sourcePath]: source }));
        for (const text of dumped.out.split(/^(?=\{$)/m).filter((part) => part.trim().startsWith('{')))
            visit(JSON.parse(text), state, [], null, found);
    }
    return [...found.values()].sort((a, b) => a.line - b.line);
}

// What sizeof gives for the types that it most often names: in wasm32, and
// on a 64-bit machine where the type's size is the same on each (Linux's
// LP64, Windows's LLP64); null for any other type.
const sizesOf = { bool: 1, char: 1, 'signed char': 1, 'unsigned char': 1, short: 2, 'unsigned short': 2, int: 4,
    'unsigned int': 4, float: 4, 'long long': 8, 'unsigned long long': 8, double: 8 };
function sizes(asked, wanted) {
    const plain = (type) => type.replace(/\b(?:const|volatile)\b/g, ' ').replace(/\s+/g, ' ').trim();
    const wasm32 = (type) => (/\*$/.test(plain(type)) ? 4 : { long: 4, 'unsigned long': 4, ...sizesOf }[plain(type)] ?? null);
    const bits64 = (type) => (/\*$/.test(plain(type)) ? 8 : sizesOf[plain(type)] ?? null);
    return { wasm32: [wasm32(asked), wasm32(wanted)], bits64: [bits64(asked), bits64(wanted)] };
}

const allocators = new Set(['malloc', 'calloc', 'realloc', 'aligned_alloc', 'reallocarray']);
const casts = new Set(['CXXStaticCastExpr', 'CStyleCastExpr', 'CXXReinterpretCastExpr', 'CXXFunctionalCastExpr']);
const spaceless = (type) => type.replace(/\s+/g, '');

// A location of the dump: each gives its line and file only where they
// change, so the last ones given are kept in `state`.
function located(loc, state) {
    if (!loc) return state.line;
    if (loc.spellingLoc) {
        located(loc.spellingLoc, state);
        return located(loc.expansionLoc, state);
    }
    if (typeof loc.file === 'string') state.file = loc.file;
    if (typeof loc.line === 'number') state.line = loc.line;
    return state.line;
}

// Walks a node of the dump in the order written, with the types that the
// explicit casts around it cast to, and the allocator's call it lies in.
function visit(node, state, castTo, call, found) {
    if (Array.isArray(node)) {
        for (const item of node) visit(item, state, castTo, call, found);
        return;
    }
    if (node === null || typeof node !== 'object') return;
    let line = state.line;
    if (node.loc) located(node.loc, state);
    if (node.range) {
        line = located(node.range.begin, state);
        located(node.range.end, state);
    }
    if (call && node.kind === 'UnaryExprOrTypeTraitExpr' && node.name === 'sizeof' && /main\.cpp$/.test(state.file)) {
        const asked = node.argType?.qualType ?? node.inner?.[0]?.type?.qualType;
        const wanted = call.cast?.replace(/\s*\*\s*$/, '');
        if (asked && wanted && call.cast.trim().endsWith('*') && spaceless(asked) !== spaceless(wanted))
            found.set(`${line} ${asked}`, { line, asked, cast: call.cast, wanted, ...sizes(asked, wanted) });
    }
    if (!node.inner) return;
    if (casts.has(node.kind)) castTo = [...castTo, node.type.qualType];
    if (node.kind === 'CallExpr' && allocators.has(callee(node.inner[0]))) call = { cast: castTo.at(-1) ?? null };
    visit(node.inner, state, castTo, call, found);
}

// The name of the function that a call's callee refers to.
function callee(node) {
    if (!node || typeof node !== 'object') return null;
    if (node.kind === 'DeclRefExpr') return node.referencedDecl?.name ?? null;
    return callee(node.inner?.[0]);
}
