// Checks the page's catalogs (web/site/en.json, cs.json) against each other
// and against the page's code: the same entries in each, each once; a count's entry
// with a text for each plural category that the language gives whole
// numbers (Intl.PluralRules), and no other; the same values put in each
// language's text, and no text left as in English; and every entry that the code names (data-text and
// data-label in index.html, a key in quotes in the modules) in the
// catalogs, and every entry of the catalogs named there.
//
// usage: node catalog_test.mjs SITE
import { readFile, readdir } from 'node:fs/promises';
import { join } from 'node:path';
import { argv, exit } from 'node:process';

import { languages } from '../web/site/words.js';

const [site] = argv.slice(2);
const failures = [];
const catalogs = Object.fromEntries(await Promise.all(languages.map(async (language) =>
    [language, JSON.parse(await readFile(join(site, `${language}.json`), 'utf8'))])));
const [first, ...others] = languages;

// An entry written twice, which JSON.parse takes as the last of them.
for (const language of languages) {
    const keys = (await readFile(join(site, `${language}.json`), 'utf8')).match(/^ {2}"[^"]+"(?=:)/gm) ?? [];
    for (const [k, key] of keys.entries())
        if (keys.indexOf(key) !== k) failures.push(`${language}.json: the entry ${key.trim()} stands twice`);
}

const categories = (language) => {
    const rules = new Intl.PluralRules(language);
    return [...new Set(Array.from({ length: 1000 }, (_, n) => rules.select(n)))].sort();
};
const placed = (text) => [...new Set(text.match(/\{\w+\}/g) ?? [])].sort();
const valuesOf = (entry) => (typeof entry === 'string' ? placed(entry)
    : [...new Set(Object.values(entry).flatMap(placed))].sort());

for (const language of languages) {
    const wanted = categories(language);
    for (const [key, entry] of Object.entries(catalogs[language])) {
        if (typeof entry === 'string') continue;
        const has = Object.keys(entry).sort();
        if (JSON.stringify(has) !== JSON.stringify(wanted))
            failures.push(`${language}.json "${key}": the forms ${has.join(', ')}; ${language} counts with ${wanted.join(', ')}`);
    }
}
for (const language of others) {
    for (const key of Object.keys(catalogs[first]))
        if (!(key in catalogs[language])) failures.push(`${language}.json lacks "${key}"`);
    for (const [key, entry] of Object.entries(catalogs[language])) {
        const theirs = catalogs[first][key];
        if (theirs === undefined) {
            failures.push(`${first}.json lacks "${key}"`);
            continue;
        }
        if ((typeof entry === 'string') !== (typeof theirs === 'string'))
            failures.push(`"${key}" is a count's entry in one catalog and not in the other`);
        // The same text in both is a text not translated, unless its only
        // words are the program's and C's, which no language changes.
        const words = JSON.stringify(entry).replace(/\{\w+\}|<\/?\w+>/g, ' ')
            .replace(/\b(malloc|free|printf|main|NULL|stdio|src|cpp|matice|one|few|other)\b/g, ' ');
        if (JSON.stringify(entry) === JSON.stringify(theirs) && /\p{L}{2,}/u.test(words))
            failures.push(`${language}.json "${key}" is as in ${first}.json, not translated`);
        const [mine, wanted] = [valuesOf(entry), valuesOf(theirs)];
        if (JSON.stringify(mine) !== JSON.stringify(wanted) && entry !== '')
            failures.push(`${language}.json "${key}" puts in ${mine.join(' ') || 'nothing'}; ${first}.json ${wanted.join(' ') || 'nothing'}`);
    }
}

// The entries that the code names: in index.html's attributes, and in the
// modules as a string in quotes, or a template whose ${...} stands for any
// part of a name.
const code = await Promise.all((await readdir(site)).filter((name) => /\.(js|html)$/.test(name))
    .map((name) => readFile(join(site, name), 'utf8')));
const keys = Object.keys(catalogs[first]);
const named = new Set();
const patterns = [];
for (const text of code) {
    for (const [, key] of text.matchAll(/data-(?:text|label)="([^"]+)"/g)) named.add(key);
    for (const [, key] of text.matchAll(/'([a-zA-Z.]+)'/g)) if (keys.includes(key)) named.add(key);
    for (const [, template] of text.matchAll(/`([a-zA-Z.]*\$\{\w+\}[a-zA-Z.]*)`/g))
        patterns.push(new RegExp(`^${template.replace(/\./g, '\\.').replace(/\$\{\w+\}/g, '[a-zA-Z]+')}$`));
    for (const [, key] of text.matchAll(/\b(?:t|nodes)\(\s*'([^']+)'/g))
        if (!keys.includes(key)) failures.push(`the code names "${key}", which the catalogs lack`);
    for (const [, key] of text.matchAll(/data-(?:text|label)="([^"]+)"/g))
        if (!keys.includes(key)) failures.push(`index.html names "${key}", which the catalogs lack`);
}
for (const key of keys)
    if (!named.has(key) && !patterns.some((pattern) => pattern.test(key)))
        failures.push(`no code names the catalogs' "${key}"`);

for (const failure of failures) console.error(failure);
if (failures.length > 0) exit(1);
console.log(`${keys.length} entries in ${languages.join(' and ')}, each named by the page's code`);
