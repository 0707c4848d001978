// The page's compile worker (lab.js starts it): builds an edit of the
// program as the page's own build does (build.js), off the page's thread,
// so that the page can end it at any time. The compiler (clang/) is fetched
// at the first build, its compressed files counted as they come and each
// kept in the browser's Cache Storage, so that later loads take it from
// there, also offline.
//   in:  { kind: 'build', source }, { kind: 'check', source, names }
//   out: { kind: 'progress', done, total }, { kind: 'fetched' },
//        { kind: 'built', said, diagnostics, wasm?, lines? },
//        { kind: 'checked', mistakes } (none for a check that a later
//        build has made moot), { kind: 'failed', why }
import { build, clangOf, sizeofMistakes } from './build.js';

let ready = null; // { clang, kit, files }
let builds = 0; // builds asked for: a check of an earlier one's edit gives way

// The compiler's files, inflated, from the cache or else fetched and kept.
async function prepare() {
    const kit = await (await fetch('clang/build.json', { cache: 'no-cache' })).json();
    const total = kit.compiler.reduce((sum, file) => sum + file.size, 0);
    const name = `matice-compiler-${kit.compiler.map((file) => file.size).join('-')}`;
    const cache = globalThis.caches ? await caches.open(name).catch(() => null) : null;
    if (cache) for (const old of await caches.keys()) if (old.startsWith('matice-compiler-') && old !== name) await caches.delete(old);
    let done = 0;
    const plain = globalThis.fetch.bind(globalThis);
    const compressed = new Set(kit.compiler.map((file) => file.name).filter((n) => n.endsWith('.gz')).map((n) => n.slice(0, -3)));
    const counted = async (url) => {
        const response = (await cache?.match(url)) ?? await plain(url);
        if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
        const copy = cache && !(await cache.match(url)) ? response.clone() : null;
        const reader = response.body.getReader();
        const chunks = [];
        for (let read = await reader.read(); !read.done; read = await reader.read()) {
            chunks.push(read.value);
            done += read.value.length;
            postMessage({ kind: 'progress', done: Math.min(done, total), total });
        }
        if (copy) await cache.put(url, copy).catch(() => {});
        return new Blob(chunks);
    };
    globalThis.fetch = async (url, init) => {
        const asked = new URL(url, location.href);
        const file = asked.pathname.split('/').pop();
        if (!compressed.has(file)) return plain(url, init);
        let blob = await counted(new URL(`${file}.gz`, asked).href);
        const head = new Uint8Array(await blob.slice(0, 2).arrayBuffer());
        if (head[0] === 0x1f && head[1] === 0x8b)
            blob = await new Response(blob.stream().pipeThrough(new DecompressionStream('gzip'))).blob();
        const type = file.endsWith('.wasm') ? 'application/wasm' : 'application/octet-stream';
        return new Response(blob, { headers: { 'Content-Type': type } });
    };
    // The rest of what a build needs, kept with the compiler for a load
    // offline (the page's service worker gives them from here).
    if (cache) {
        await Promise.all(['clang/bundle.js', 'clang/build.json', ...kit.kit.map((n) => `clang/kit/${n}`)].map(async (path) => {
            const url = new URL(path, location.href).href;
            if (!(await cache.match(url))) await cache.add(url).catch(() => {});
        }));
    }
    const { runClang, runLLVM } = await import('./clang/bundle.js');
    done += kit.compiler.find((file) => file.name === 'bundle.js')?.size ?? 0;
    postMessage({ kind: 'progress', done: Math.min(done, total), total });
    const files = {};
    await Promise.all(kit.kit.map(async (file) => {
        const response = await plain(new URL(`clang/kit/${file}`, location.href));
        files[`/kit/${file}`] = new Uint8Array(await response.arrayBuffer());
    }));
    const clang = clangOf(runClang, runLLVM);
    await clang(['--version'], {});
    postMessage({ kind: 'fetched' });
    return { clang, kit, files };
}

addEventListener('message', async ({ data }) => {
    if (data.kind === 'build') builds += 1;
    try {
        ready ??= prepare();
        const { clang, kit, files } = await ready;
        if (data.kind === 'build') {
            const made = await build(clang, kit, files, data.source);
            postMessage({ kind: 'built', ...made });
        } else if (data.kind === 'check') {
            const asked = builds;
            const mistakes = await sizeofMistakes(clang, kit, files, data.source, data.names, () => builds !== asked);
            if (mistakes && builds === asked) postMessage({ kind: 'checked', mistakes });
        }
    } catch (error) {
        ready = null;
        postMessage({ kind: 'failed', why: error.message });
    }
});
