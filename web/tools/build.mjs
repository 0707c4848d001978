// Usage: node build.mjs NPM-TREE CLANG-DIR SOURCE SCRIPT DIR
// The page's module built from a copy of SOURCE changed by the sed SCRIPT,
// as the page builds an edit (web/site/build.js, with CLANG-DIR's
// build.json and kit/), into DIR: the copy (main.cpp), and compressed, the
// module, its line table and the copy. DIR/made.txt says whether it was
// built, or why not: the script changed nothing, or the copy did not
// compile (with what the compiler said). It fails only when it cannot run.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

import { build, clangOf } from '../site/build.js';

const [npmTree, clangDir, source, script, dir] = process.argv.slice(2);
const { runClang, runLLVM } = await import(pathToFileURL(join(npmTree, 'node_modules/@yowasp/clang/gen/bundle.js')));
mkdirSync(dir, { recursive: true });
for (const name of ['matice.wasm.gz', 'lines.json.gz', 'main.cpp.gz']) rmSync(join(dir, name), { force: true });
const original = readFileSync(source, 'utf8');
const copy = execFileSync('sed', ['-e', script, source], { encoding: 'utf8' });
writeFileSync(join(dir, 'main.cpp'), copy);
const said = (text) => {
    writeFileSync(join(dir, 'made.txt'), text);
    if (!text.startsWith('built')) console.log(`${dir}: ${text.trimEnd()}`);
};
if (copy === original) {
    said('skipped: the mistake\'s sed script changes nothing in the source\n');
} else {
    const kit = JSON.parse(readFileSync(join(clangDir, 'build.json'), 'utf8'));
    const files = Object.fromEntries(kit.kit.map((name) => [`/kit/${name}`, readFileSync(join(clangDir, 'kit', name))]));
    const made = await build(clangOf(runClang, runLLVM), kit, files, copy);
    if (!made.wasm) {
        said(`skipped: the copy with the mistake does not compile:\n${made.said}`);
    } else {
        const gz = (name, bytes) => writeFileSync(join(dir, name), gzipSync(bytes, { level: 9 }));
        gz('matice.wasm.gz', made.wasm);
        gz('lines.json.gz', JSON.stringify(made.lines) + '\n');
        gz('main.cpp.gz', copy);
        said('built\n');
    }
}
