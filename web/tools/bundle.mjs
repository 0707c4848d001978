// Usage: node bundle.mjs SITE OUT
// Writes OUT, the page of SITE in one HTML file that opens with no server:
// its style sheet inline, its modules as data: URLs that an import map
// names (so that none is fetched), and the
// program's module (compressed, as served), line table and source, and the page's catalogs, in a
// script element of type application/json, #embedded, which page.js reads
// instead of fetching.
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { gunzipSync } from 'node:zlib';

import { languages } from '../site/words.js';

const [site, out] = process.argv.slice(2);

// Every module that page.js needs, by the name it is given here: each
// relative import becomes that bare name, and an import map (below) maps the
// name to a data: URL of the module's text.
const modules = new Map();
function gather(file) {
    const name = `page:${relative(site, file)}`;
    if (modules.has(name)) return name;
    modules.set(name, null);
    const text = readFileSync(file, 'utf8').replace(/(\bfrom\s*|\bimport\(\s*)(["'])(\.[^"']+)\2/g,
        (_, from, quote, path) => `${from}${quote}${gather(join(dirname(file), path))}${quote}`);
    modules.set(name, text);
    return name;
}
const entry = gather(join(site, 'page.js'));
const imports = {};
for (const [name, text] of modules)
    if (name !== entry) imports[name] = `data:text/javascript;base64,${Buffer.from(text).toString('base64')}`;

// Inside a script element, "</" would end it.
const safe = (text) => text.replaceAll('</', '<\\/');

const embedded = {
    module: readFileSync(join(site, 'matice.wasm.gz')).toString('base64'),
    lines: JSON.parse(gunzipSync(readFileSync(join(site, 'lines.json.gz'))).toString('utf8')),
    source: gunzipSync(readFileSync(join(site, 'main.cpp.gz'))).toString('utf8'),
    catalogs: Object.fromEntries(languages.map((language) =>
        [language, JSON.parse(gunzipSync(readFileSync(join(site, `${language}.json.gz`))).toString('utf8'))])),
};
let page = readFileSync(join(site, 'index.html'), 'utf8');
const replace = (from, to) => {
    if (!page.includes(from)) throw new Error(`bundle.mjs: index.html has no ${from}`);
    page = page.replace(from, () => to);
};
replace('<link rel="stylesheet" href="page.css">', `<style>\n${readFileSync(join(site, 'page.css'), 'utf8')}</style>`);
// The modules are in the page: nothing to preload.
const preloads = /<!--[^>]*-->\n(<link rel="modulepreload"[^>]*>\n)+/;
if (!preloads.test(page)) throw new Error('bundle.mjs: index.html has no modulepreload links');
page = page.replace(preloads, '');
page = page.replace(/<script type="module" src="page.js"[^>]*><\/script>/, '<script type="module" src="page.js"></script>');
replace('<script type="module" src="page.js"></script>',
    `<script type="application/json" id="embedded">${safe(JSON.stringify(embedded))}</script>\n` +
    `<script type="importmap">${safe(JSON.stringify({ imports }))}</script>\n` +
    `<script type="module">\n${safe(modules.get(entry))}</script>`);
writeFileSync(out, page);
