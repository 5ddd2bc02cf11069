// A small static file server for the built page, on 127.0.0.1 and a free port.
import { createServer } from 'node:http';
import { promises as fs } from 'node:fs';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.txt': 'text/plain; charset=utf-8',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};

// Serves the files under root at the URL path prefix, and a few extra files (path -> bytes)
// outside it; resolves to {url, close, requests} once it listens.
export async function serveFolder(root, { prefix = '/', extra = {} } = {}) {
  const base = path.resolve(root);
  const requests = []; // every request: {path, status, bytes}
  const server = createServer(async (request, response) => {
    let status = 200;
    let body = null;
    let type = 'application/octet-stream';
    try {
      const url = new URL(request.url, 'http://127.0.0.1');
      const relative = decodeURIComponent(url.pathname);
      const file = path.resolve(base, '.' + relative.slice(prefix.length - 1));
      if (request.method !== 'GET' && request.method !== 'HEAD') {
        status = 405;
      } else if (Object.hasOwn(extra, url.pathname)) {
        body = Buffer.from(extra[url.pathname]);
        type = TYPES[path.extname(url.pathname).toLowerCase()] || type;
      } else if (!relative.startsWith(prefix)) {
        status = 404;
      } else if (file !== base && !file.startsWith(base + path.sep)) {
        status = 403;
      } else {
        const target = (await fs.stat(file)).isDirectory() ? path.join(file, 'index.html') : file;
        body = await fs.readFile(target);
        type = TYPES[path.extname(target).toLowerCase()] || type;
      }
    } catch (error) {
      status = status === 200 ? 404 : status;
    }
    requests.push({ path: request.url, status, bytes: body ? body.length : 0 });
    if (status !== 200) {
      response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end(String(status));
      return;
    }
    response.writeHead(200, {
      'Content-Type': type,
      'Content-Length': body.length,
      'Cache-Control': 'no-store',
    });
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    requests,
    close: () =>
      new Promise((resolve) => {
        server.close(resolve);
        server.closeAllConnections();
      }),
  };
}
