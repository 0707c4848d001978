// eslint's rules for the page and the JavaScript that builds and tests it:
// its recommended set, with each file's globals (the browser's for the page,
// node's for the rest), and in the page's scripts no name that hides
// another. The packages are web/tools/package-lock.json's, installed
// where MATICE_NPM_TREE says (the lint build's), or else in web/tools/.
import { createRequire } from 'node:module';
import { env } from 'node:process';

const require = createRequire(env.MATICE_NPM_TREE ? `${env.MATICE_NPM_TREE}/` : new URL('web/tools/', import.meta.url));
const js = require('@eslint/js');
const globals = require('globals');

export default [
    js.configs.recommended,
    { files: ['web/site/*.js'], languageOptions: { globals: globals.browser } },
    { files: ['web/site/*.js'], rules: { 'no-shadow': 'error' } },
    { files: ['**/*.mjs'], languageOptions: { globals: globals.node } },
    // Puppeteer runs some of their functions in the page.
    { files: ['tests/page_test.mjs', 'web/tools/screenshot.mjs', 'bench/page.mjs', 'bench/lab.mjs'], languageOptions: { globals: globals.browser } },
    { linterOptions: { reportUnusedDisableDirectives: 'error' } },
];
