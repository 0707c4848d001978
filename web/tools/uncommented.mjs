// Usage: node uncommented.mjs NPM-TREE OUT-DIR FILE...
// Copies each FILE into OUT-DIR as the page serves it: a script (.js)
// without the lines that hold only a comment, which every reader would
// otherwise download at every load (a third of the bytes of some); any
// other file as it is. The comments are found by a JavaScript parser
// (acorn), so that a // in a string, a template or a regular expression
// stays; a script that does not parse fails the build.
import { readFileSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { argv } from 'node:process';
import { pathToFileURL } from 'node:url';

const [npmTree, outDir, ...files] = argv.slice(2);
const { parse } = await import(pathToFileURL(join(npmTree, 'node_modules', 'acorn', 'dist', 'acorn.mjs')).href);

// `text` without each comment that stands alone on its lines, those lines
// with it.
function uncommented(text) {
    const comments = [];
    parse(text, { ecmaVersion: 'latest', sourceType: 'module', onComment: (block, body, start, end) => comments.push([start, end]) });
    let kept = '';
    let from = 0;
    for (const [start, end] of comments) {
        const lineStart = text.lastIndexOf('\n', start - 1) + 1;
        if (lineStart < from) continue;
        const newline = text.indexOf('\n', end);
        const lineEnd = newline < 0 ? text.length : newline + 1;
        if (text.slice(lineStart, start).trim() !== '' || text.slice(end, lineEnd).trim() !== '') continue;
        kept += text.slice(from, lineStart);
        from = lineEnd;
    }
    return kept + text.slice(from);
}

for (const file of files) {
    const text = readFileSync(file);
    writeFileSync(join(outDir, basename(file)), file.endsWith('.js') ? uncommented(text.toString('utf8')) : text);
}
