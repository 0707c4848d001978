// Serves files over HTTP on 127.0.0.1, for the page's test and its
// benchmark: `fileOf(path)` names the file for a request's path (decoded),
// or throws for one that is not to be served (a 404), and may wait. Returns
// { base, sent, close }: the address to open, a count of the bytes sent so
// far (which the caller may set back to 0), and a close.
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname } from 'node:path';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.gz': 'application/gzip',
    '.json': 'application/json' };

export async function serve(fileOf) {
    const counter = { base: '', sent: 0, close: () => server.close() };
    const server = createServer(async (request, response) => {
        try {
            const path = await fileOf(decodeURIComponent(new URL(request.url, 'http://host').pathname));
            const body = await readFile(path);
            counter.sent += body.length;
            response.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream' });
            response.end(body);
        } catch {
            response.writeHead(404);
            response.end();
        }
    });
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
    counter.base = `http://127.0.0.1:${server.address().port}/`;
    return counter;
}
