// A tiny static file server on 127.0.0.1 for the tests and the benchmark:
// the site's folder as it is, on a port of the system's choosing, nothing
// from anywhere else. Files are read on each request (a test may rebuild
// the site between loads); a path outside the folder is a 404.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
};

// serve(root) -> { url, close(), requests } where url ends with '/'.
export async function serve(root) {
  const base = path.resolve(root);
  const requests = [];
  const server = createServer(async (request, response) => {
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    requests.push(pathname);
    let file = path.join(base, pathname);
    if (file !== base && !file.startsWith(base + path.sep)) {
      response.writeHead(404).end();
      return;
    }
    try {
      if ((await stat(file)).isDirectory()) file = path.join(file, 'index.html');
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': TYPES[path.extname(file).toLowerCase()] ?? 'application/octet-stream',
        'Content-Length': body.length,
        // Always asked again: the service worker, not the HTTP cache, is
        // what keeps the page offline.
        'Cache-Control': 'no-cache',
        'X-Content-Type-Options': 'nosniff',
      });
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found');
    }
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    requests,
    close: () => new Promise((resolve) => {
      server.closeAllConnections?.();
      server.close(() => resolve());
    }),
  };
}

// Serves the site and calls visit(kind, url) for each browser in turn. An
// error is a failed check of that browser (check from the script's tally),
// and the other browsers still run.
export async function eachBrowser(site, browsers, check, visit) {
  const server = await serve(site);
  try {
    for (const kind of browsers) {
      try {
        await visit(kind, server.url);
      } catch (error) {
        check(false, `${kind}: ${error.message.split('\n')[0]}`);
      }
    }
  } finally {
    await server.close();
  }
}
