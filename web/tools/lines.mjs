// Usage: node lines.mjs DWARFDUMP MODULE SOURCE OUT
// Writes OUT, the line table of SOURCE in the WebAssembly MODULE, and its
// functions, as JSON: { "rows": [[address, line], ...], "functions":
// [[from, to, name, variables], ...] }, each sorted by address, an address being an
// offset into the module's code section (as DWARF counts for WebAssembly)
// and each row holding until the next. Line 0 is code of SOURCE that the
// compiler gave no line; -1 is code of another file, or past a sequence's end.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { resolve } from 'node:path';

const [dwarfdump, module, source, out] = process.argv.slice(2);
const dump = execFileSync(dwarfdump, ['--debug-line', module], { encoding: 'utf8', maxBuffer: 1 << 28 });

const rows = [];
for (const table of dump.split(/^debug_line\[/m).slice(1)) {
    const directories = new Map();
    for (const [, n, dir] of table.matchAll(/^include_directories\[\s*(\d+)\] = "(.*)"$/gm))
        directories.set(Number(n), dir);
    let file = null;
    for (const [, n, name, dir] of table.matchAll(/^file_names\[\s*(\d+)\]:\s*name: "(.*)"\s*dir_index: (\d+)/gm))
        if (resolve(directories.get(Number(dir)) ?? '', name) === resolve(source)) file = Number(n);
    if (file === null) continue;
    for (const [, address, line, , index, flags] of table.matchAll(
        /^0x([0-9a-f]+)[ \t]+(\d+)[ \t]+(\d+)[ \t]+(\d+)[ \t]+\d+[ \t]+\d+[ \t]*(.*)$/gm)) {
        const ours = Number(index) === file && !flags.includes('end_sequence');
        rows.push([Number.parseInt(address, 16), ours ? Number(line) : -1]);
    }
}
if (!rows.some(([, line]) => line > 0)) {
    console.error(`lines.mjs: ${module} has no line of ${source} (built without -g?)`);
    process.exit(1);
}
rows.sort((a, b) => a[0] - b[0]);

// Each function of SOURCE: its code's offsets, from and to, its name, and
// its named parameters and locals, each as [name, type, offset from the
// frame base, first and last code offsets of its scope, the line that
// declares it, whether it is a parameter]. At -O0 each lies in memory at a fixed offset (DW_OP_fbreg).
const info = execFileSync(dwarfdump, ['--debug-info', module], { encoding: 'utf8', maxBuffer: 1 << 28 });
const functions = [];
const stack = []; // the entries that enclose the one read, by depth
for (const [, indent, tag, body] of info.matchAll(/^0x[0-9a-f]+:( +)(DW_TAG_\w+|NULL)\n((?:[ \t]+DW_AT.*\n?|[ \t]+\[.*\n?)*)/gm)) {
    const depth = indent.length;
    while (stack.length > 0 && stack.at(-1).depth >= depth) stack.pop();
    if (tag === 'NULL') continue;
    const field = (name) => new RegExp(`${name}\\t\\((.*)\\)`).exec(body)?.[1];
    const entry = { depth, tag, low: field('DW_AT_low_pc'), high: field('DW_AT_high_pc') };
    const scope = [...stack, entry].findLast((e) => e.low && e.high);
    const name = field('DW_AT_name');
    if (tag === 'DW_TAG_subprogram') {
        const file = field('DW_AT_decl_file');
        if (entry.low && entry.high && name && file && resolve(JSON.parse(file)) === resolve(source)) {
            entry.variables = [];
            functions.push([Number.parseInt(entry.low, 16), Number.parseInt(entry.high, 16), JSON.parse(name),
                entry.variables]);
        }
    } else if ((tag === 'DW_TAG_formal_parameter' || tag === 'DW_TAG_variable') && name) {
        const owner = stack.findLast((e) => e.tag === 'DW_TAG_subprogram');
        const offset = /^DW_OP_fbreg ([+-]\d+)$/.exec(field('DW_AT_location') ?? '')?.[1];
        const type = /^0x[0-9a-f]+ "(.*)"$/.exec(field('DW_AT_type') ?? '')?.[1];
        if (owner?.variables && offset !== undefined && type)
            owner.variables.push([JSON.parse(name), type, Number(offset), Number.parseInt(scope.low, 16),
                Number.parseInt(scope.high, 16), Number(field('DW_AT_decl_line')), tag === 'DW_TAG_formal_parameter']);
    }
    stack.push(entry);
}
functions.sort((a, b) => a[0] - b[0]);
writeFileSync(out, JSON.stringify({ rows, functions }) + '\n');
