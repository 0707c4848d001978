// Usage: node english.mjs SITE OUT
// Writes OUT, SITE's index.html with each element that names an entry of
// the page's catalog (data-text, data-label) given the entry's English, so
// that the page reads as a page before its script has run; the script then
// puts in the reader's language. Of every language of words.js: a link
// to the page in it, named in its own words, in place of the one link that
// names language.name; and the entries that the script's data-words names,
// which its onerror says in the reader's language when page.js cannot load.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { languages, parts } from '../site/words.js';

const [site, out] = process.argv.slice(2);
const catalogs = Object.fromEntries(languages.map((language) =>
    [language, JSON.parse(readFileSync(join(site, `${language}.json`), 'utf8'))]));
const catalog = catalogs.en;
const escaped = (text) => text.replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;')
    .replaceAll('"', '&quot;');

// A language's text of `key`.
const entry = (language, key) => {
    if (typeof catalogs[language][key] !== 'string') throw new Error(`english.mjs: ${language}.json has no text "${key}"`);
    return catalogs[language][key];
};

// An entry as HTML: its marks as elements (as words.js makes them), the
// introduction's shape as the span that the script fills; an entry that
// names a value only a run gives (the heap wrapper's fills) is left to the
// script.
function html(key) {
    const text = entry('en', key);
    if (parts(text).some(({ value }) => value && value !== 'shape')) return '';
    return parts(text).map(({ mark, text: part, value }) => {
        if (value === 'shape') return `<span id="shape">${escaped(catalog['shape.loading'])}</span>`;
        if (value) return `{${value}}`;
        if (mark === 'cs') return `<span lang="cs">${escaped(part)}</span>`;
        return mark ? `<${mark}>${escaped(part)}</${mark}>` : escaped(part);
    }).join('');
}

let page = readFileSync(join(site, 'index.html'), 'utf8');
const replace = (from, to) => {
    if (!from.test(page)) throw new Error(`english.mjs: index.html has no ${from}`);
    page = page.replace(from, to);
};
replace(/<a data-text="language\.name"><\/a>/, () => languages.map((language) =>
    `<a href="?lang=${language}" lang="${language}" hreflang="${language}">${escaped(entry(language, 'language.name'))}</a>`)
    .join('\n'));
replace(/\sdata-words="([^"]+)"/, (_, keys) => ` data-words="${escaped(JSON.stringify(Object.fromEntries(languages.map(
    (language) => [language, Object.fromEntries(keys.split(' ').map((key) => [key, entry(language, key)]))]))))}"`);
replace(/(<(\w+)[^>]*\sdata-text="([^"]+)"[^>]*>)(<\/\2>)/g, (_, open, name, key, close) => `${open}${html(key)}${close}`);
replace(/\sdata-label="([^"]+)"/g, (whole, key) => `${whole} aria-label="${escaped(catalog[key])}"`);
writeFileSync(out, page);
