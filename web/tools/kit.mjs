// Usage: node kit.mjs COMPILE LINK SOURCE DIR COMPILER-FILE...
// Writes DIR/build.json, what the page compiles and links an edit with:
// the arguments that web/tools/clang.mjs recorded for the compile of SOURCE
// (COMPILE) and for the link of the page's module (LINK), with SOURCE as
// /main.cpp, its object as /main.o, the module as /matice.wasm, each other
// file that they name copied into DIR/kit/ and named /kit/NAME, and the
// dependency file's arguments left out; with each COMPILER-FILE's name and
// size, the compiler's download.
import { copyFileSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { basename, join, resolve } from 'node:path';

const [compileFile, linkFile, source, dir, ...compiler] = process.argv.slice(2);
const recorded = (file) => JSON.parse(readFileSync(file, 'utf8'));
const compile = recorded(compileFile);
const link = recorded(linkFile);
const object = compile[compile.indexOf('-o') + 1];
mkdirSync(join(dir, 'kit'), { recursive: true });
const kit = [];
const named = (args, output) => {
    const out = [];
    for (let i = 0; i < args.length; i++) {
        const arg = args[i];
        if (arg === '-MD') continue;
        if (arg === '-MT' || arg === '-MF') {
            i++;
            continue;
        }
        if (args[i - 1] === '-o') out.push(output);
        else if (arg === resolve(source)) out.push('/main.cpp');
        else if (arg === object) out.push('/main.o');
        else if (arg.startsWith('/')) {
            const name = basename(arg);
            if (!kit.includes(name)) {
                copyFileSync(arg, join(dir, 'kit', name));
                kit.push(name);
            }
            out.push(`/kit/${name}`);
        } else out.push(arg);
    }
    return out;
};
const build = {
    compile: named(compile, '/main.o'),
    link: named(link, '/matice.wasm'),
    kit,
    compiler: compiler.map((file) => ({ name: basename(file), size: statSync(file).size })),
};
writeFileSync(join(dir, 'build.json'), JSON.stringify(build, null, 1) + '\n');
