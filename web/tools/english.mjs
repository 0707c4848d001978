// Usage: node english.mjs SITE OUT
// Writes OUT, SITE's index.html with each element that names an entry of
// the page's catalog (data-text, data-label) given the entry's English, so
// that the page reads as a page before its script has run; the script then
// puts in the reader's language.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { parts } from '../site/words.js';

const [site, out] = process.argv.slice(2);
const catalog = JSON.parse(readFileSync(join(site, 'en.json'), 'utf8'));
const escaped = (text) => text.replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;')
    .replaceAll('"', '&quot;');

// An entry as HTML: its marks as elements (as words.js makes them), the
// introduction's shape as the span that the script fills.
function html(key) {
    const text = catalog[key];
    if (typeof text !== 'string') throw new Error(`english.mjs: en.json has no text "${key}"`);
    return parts(text).map(({ mark, text: part, value }) => {
        if (value === 'shape') return `<span id="shape">${escaped(catalog['shape.loading'])}</span>`;
        if (value) return `{${value}}`;
        if (mark === 'cs') return `<span lang="cs">${escaped(part)}</span>`;
        return mark ? `<${mark}>${escaped(part)}</${mark}>` : escaped(part);
    }).join('');
}

const page = readFileSync(join(site, 'index.html'), 'utf8')
    .replace(/(<(\w+)[^>]*\sdata-text="([^"]+)"[^>]*>)(<\/\2>)/g, (_, open, name, key, close) => `${open}${html(key)}${close}`)
    .replace(/\sdata-label="([^"]+)"/g, (whole, key) => `${whole} aria-label="${escaped(catalog[key])}"`);
writeFileSync(out, page);
