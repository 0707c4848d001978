// Usage: node lines.mjs DWARFDUMP MODULE SOURCE OUT
// Writes OUT, the line table of SOURCE in the WebAssembly MODULE, and its
// functions, as JSON: { "rows": [[address, line], ...], "functions":
// [[from, to, name], ...] }, each sorted by address, an address being an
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

// Each function of SOURCE: its code's offsets, from and to, and its name.
const info = execFileSync(dwarfdump, ['--debug-info', module], { encoding: 'utf8', maxBuffer: 1 << 28 });
const functions = [];
for (const entry of info.split(/^0x[0-9a-f]+:\s+DW_TAG_subprogram$/m).slice(1)) {
    const record = entry.split(/\n\s*\n/)[0];
    const field = (name) => new RegExp(`${name}\\t\\((.*)\\)`).exec(record)?.[1];
    const [low, high, name, file] = ['DW_AT_low_pc', 'DW_AT_high_pc', 'DW_AT_name', 'DW_AT_decl_file'].map(field);
    if (low && high && name && file && resolve(JSON.parse(file)) === resolve(source))
        functions.push([Number.parseInt(low, 16), Number.parseInt(high, 16), JSON.parse(name)]);
}
functions.sort((a, b) => a[0] - b[0]);
writeFileSync(out, JSON.stringify({ rows, functions }) + '\n');
