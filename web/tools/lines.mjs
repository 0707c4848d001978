// Usage: node lines.mjs MODULE SOURCE OUT
// Writes OUT, the line table of SOURCE in the WebAssembly MODULE and its
// functions, as JSON (web/site/dwarf.js, which the page reads its own
// builds with too, says what), with `built`: the source that the module was
// built from, its name and when it was last changed, for the page to say.
import { readFileSync, statSync, writeFileSync } from 'node:fs';
import { basename } from 'node:path';
import { cwd } from 'node:process';

import { linesOf } from '../site/dwarf.js';

const [module, source, out] = process.argv.slice(2);
// Relative paths in the DWARF are the compiler's working directory's.
const table = linesOf(readFileSync(module), source, cwd());
const built = { name: `src/${basename(source)}`, changed: statSync(source).mtime.toISOString() };
writeFileSync(out, JSON.stringify({ ...table, built }) + '\n');
