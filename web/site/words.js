// The page's words in the reader's language, from its catalog (en.json,
// cs.json): each entry a text with {name} for each value put in it, or for
// a count one text for each plural category of the language
// (Intl.PluralRules), {n} the count. A few entries hold <code>, <strong>
// and <cs> (Czech text) marks, which nodes() makes into elements.
//
// The page's languages, each a catalog LANGUAGE.json beside this file: the
// one list of them, which the build, the served page's links and its words
// before its script runs (web/tools/english.mjs), the one-file page and the
// tests read. English first: the language of a browser that asks for none
// of these, and of the page before its script runs.
export const languages = ['en', 'cs'];

let language = 'en';
let catalog = {};
let rules = new Intl.PluralRules('en');

// The language that the address names (lang=, in any case), else the first of the
// browser's that the page has, else English; and what the address named
// that the page does not have, or null.
export function chosen(query, preferred = navigator.languages) {
    const asked = query.get('lang');
    if (asked !== null && languages.includes(asked.toLowerCase())) return { language: asked.toLowerCase(), unknown: null };
    const known = preferred.map((tag) => tag.toLowerCase().split('-')[0]).find((tag) => languages.includes(tag));
    return { language: known ?? 'en', unknown: asked };
}

export function use(name, strings) {
    language = name;
    catalog = strings;
    rules = new Intl.PluralRules(name);
}

export const current = () => language;

// Values that any entry may name, such as the heap wrapper's fills.
let standing = {};
export const stand = (values) => { standing = values; };

// The entry `key`, with `values` put in.
export function t(key, values = {}) {
    let text = catalog[key];
    if (text !== null && typeof text === 'object') text = text[rules.select(values.n)] ?? text.other;
    if (typeof text !== 'string') throw new Error(`the ${language} catalog has no "${key}"`);
    return text.replace(/\{(\w+)\}/g, (whole, name) =>
        (name in values ? String(values[name]) : name in standing ? String(standing[name]) : whole));
}

// A text in its parts: { text }, { mark, text } for a mark (code, strong,
// cs), and { value } for a {name} left in it.
export function parts(text) {
    return text.split(/(<(?:code|strong|cs)>.*?<\/(?:code|strong|cs)>|\{\w+\})/).filter(Boolean).map((part) => {
        const mark = /^<(code|strong|cs)>(.*)<\/\1>$/.exec(part);
        if (mark) return { mark: mark[1], text: mark[2] };
        const value = /^\{(\w+)\}$/.exec(part)?.[1];
        return value ? { value } : { text: part };
    });
}

// The entry `key` as nodes: text, and an element for each mark in it; a
// value that is a node goes in as that node.
export function nodes(key, values = {}) {
    const strings = {};
    const given = {};
    for (const [name, value] of Object.entries(values)) {
        if (value instanceof Node) given[name] = value;
        else strings[name] = value;
    }
    return parts(t(key, strings)).map(({ mark, text, value }) => {
        if (value) return given[value] ?? document.createTextNode(`{${value}}`);
        if (!mark) return document.createTextNode(text);
        const element = document.createElement(mark === 'cs' ? 'span' : mark);
        if (mark === 'cs') element.lang = 'cs';
        element.textContent = text;
        return element;
    });
}
