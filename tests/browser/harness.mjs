// What the browser tests stand on: free loopback ports, a static server for
// the demo page (one per origin), and the reader service (under wine, or the
// Linux build natively) in a scratch folder laid out as an installation with
// the simulated reader.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const ROOT = path.resolve(fileURLToPath(new URL('../../', import.meta.url)));

// Where a test finds the service's build and leaves its scratch, from the environment that ctest
// sets (the defaults fit a tree built by scripts/build): IDMOD_ARCH x86 (default), x64 or linux,
// IDMOD_SERVICE_BIN, IDMOD_TEST_OUT, CHROMIUM.
const arch = process.env.IDMOD_ARCH ?? 'x86';
const tree = { x86: 'build/win', x64: 'build/win64', linux: 'build/linux' }[arch] ?? 'build/win';
export const TEST_BUILD = {
  arch,
  binDir: process.env.IDMOD_SERVICE_BIN ?? path.join(ROOT, tree, 'bin'),
  outDir: process.env.IDMOD_TEST_OUT ?? path.join(ROOT, tree, 'browser-tests'),
  chromium: process.env.CHROMIUM ?? '/usr/bin/chromium',
};

/**
 * The service of TEST_BUILD, started in `folder` of the scratch folder on a free port.
 * @param {string} folder
 * @param {string[]} allowedOrigins
 * @param {object} [more]  further ServiceUnderWine options
 */
export async function startTestService(folder, allowedOrigins, more = {}) {
  fs.mkdirSync(TEST_BUILD.outDir, { recursive: true });
  const service = new ServiceUnderWine({
    binDir: TEST_BUILD.binDir,
    arch: TEST_BUILD.arch,
    wineRun: path.join(ROOT, 'scripts/wine-run'),
    workDir: path.join(TEST_BUILD.outDir, folder),
    port: await freePort(),
    allowedOrigins,
    ...more,
  });
  await service.start();
  return service;
}

// Root in a container has no user namespaces for Chromium's sandbox. Two pages listen at once:
// the one behind keeps its timers and events running.
const BROWSER_ARGS = ['--no-sandbox', '--no-first-run', '--no-default-browser-check',
  '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
  '--disable-backgrounding-occluded-windows'];

/** Headless Chromium of TEST_BUILD for the page tests, with `args` in place of the usual ones. */
export async function launchBrowser(args = BROWSER_ARGS) {
  const { default: puppeteer } = await import('puppeteer-core');
  return puppeteer.launch({ executablePath: TEST_BUILD.chromium, headless: true, args });
}

/** A loopback port that nothing listens on right now. */
export async function freePort() {
  const server = net.createServer();
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  server.close();
  await once(server, 'close');
  return port;
}

const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
};

// Only the page and its client are served; nothing else of the tree.
const SERVED = ['examples/web/', 'clients/js/'];

/**
 * Serves the demo page and the client from the source tree on a loopback
 * port of its own; its origin is "http://127.0.0.1:<port>".
 * @returns {Promise<{origin: string, close: () => Promise<void>}>}
 */
export async function startPageServer() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const relative = path.posix.normalize(decodeURIComponent(url.pathname)).replace(/^\/+/, '');
    const file = path.join(ROOT, relative);
    const allowed = SERVED.some((prefix) => relative.startsWith(prefix)) && !relative.includes('..');
    if (req.method !== 'GET' || !allowed || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found');
      return;
    }
    res.writeHead(200, {
      'Content-Type': MIME[path.extname(file)] ?? 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    fs.createReadStream(file).pipe(res);
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    close: async () => {
      server.closeAllConnections();
      server.close();
      await once(server, 'close');
    },
  };
}

function crlf(lines) {
  return lines.map((line) => `${line}\r\n`).join('');
}

// What each build's installation holds, and the simulated reader's path separator.
const BUILDS = {
  windows: {
    program: 'idmod-service.exe',
    files: ['idmod-service.exe', 'Idmod.dll', 'sdtapi_U.dll', 'sdtapi_D.dll', 'WltRS.dll'],
    separator: '\\',
  },
  linux: {
    program: 'idmod-service',
    files: ['idmod-service', 'libidmod.so', 'libsdtapi_U.so', 'libsdtapi_D.so', 'libWltRS.so'],
    separator: '/',
  },
};

/**
 * The reader service under wine: `idmod-service.exe` with Idmod.dll, the
 * simulated reader module and photo decoder and the sample cards in a
 * scratch folder, its settings file beside it. With arch "linux" the Linux
 * build instead, `idmod-service` with libidmod.so, run natively.
 */
export class ServiceUnderWine {
  /**
   * @param {{binDir: string, workDir: string, wineRun: string, arch: string,
   *          allowedOrigins: string[], port: number, readerPort?: number,
   *          trace?: boolean}} options  trace: the simulated reader lists its calls in calls.trace,
   *          and the service keeps its access log, idmod-access.log
   */
  constructor(options) {
    this.options = { readerPort: 1001, ...options };
    this.build = BUILDS[options.arch === 'linux' ? 'linux' : 'windows'];
    this.dir = options.workDir;
    this.baseUrl = `http://127.0.0.1:${options.port}`;
    this.child = null;
    this.output = '';
    this.stamp = Date.now() / 1000;
  }

  layOut() {
    const { binDir } = this.options;
    fs.rmSync(this.dir, { recursive: true, force: true });
    fs.mkdirSync(path.join(this.dir, 'cards'), { recursive: true });
    for (const name of this.build.files) {
      const from = path.join(binDir, name);
      if (!fs.existsSync(from)) throw new Error(`${from} is missing: build its tree first`);
      fs.copyFileSync(from, path.join(this.dir, name));
    }
    for (const card of fs.readdirSync(path.join(ROOT, 'samples/cards'))) {
      if (card.endsWith('.card')) fs.copyFileSync(path.join(ROOT, 'samples/cards', card), path.join(this.dir, 'cards', card));
    }
    fs.writeFileSync(
      path.join(this.dir, 'idmod-service.ini'),
      crlf([
        '[Service]',
        `Port=${this.options.port}`,
        `AllowedOrigins=${this.options.allowedOrigins.join(' ')}`,
        'PollIntervalMs=100',
        'Fingerprint=0',
        ...(this.options.trace ? ['Log=idmod.log'] : []),
      ]),
    );
    this.placeCard('resident', true);
  }

  /**
   * Lays a sample card on the simulated reader or takes it off; `results`
   * forces reader-module entry points to return the codes given. The module
   * re-reads its settings when their time stamp moves, so every write moves
   * it a second on, even two writes within one tick of the clock.
   * @param {string} card
   * @param {boolean} present
   * @param {Object<string, number>} [results] entry point name: code
   */
  placeCard(card, present, results = {}) {
    const file = path.join(this.dir, 'sdtapi.ini');
    fs.writeFileSync(
      file,
      crlf([
        '[Card]',
        `File=cards${this.build.separator}${card}.card`,
        `Present=${present ? 1 : 0}`,
        '[Module]',
        `Ports=${this.options.readerPort}`,
        '[Results]',
        ...Object.entries(results).map(([entry, code]) => `${entry}=${code}`),
        ...(this.options.trace ? ['[Trace]', 'File=calls.trace'] : []),
      ]),
    );
    this.stamp = Math.max(this.stamp + 1, Date.now() / 1000);
    fs.utimesSync(file, this.stamp, this.stamp);
  }

  /** How many card reads the simulated reader has been asked for (with trace set). */
  readsSoFar() {
    const file = path.join(this.dir, 'calls.trace');
    if (!fs.existsSync(file)) return 0;
    return fs.readFileSync(file, 'utf8').split('\n').filter((line) => line.includes('\tSDT_ReadBase')).length;
  }

  /** The lines of the service's access log (with trace set). */
  accessLog() {
    const file = path.join(this.dir, 'idmod-access.log');
    return fs.existsSync(file) ? fs.readFileSync(file, 'utf8').split('\n') : [];
  }

  async start({ timeoutMs = 60000 } = {}) {
    this.layOut();
    const native = this.options.arch === 'linux';
    const command = native ? path.join(this.dir, this.build.program) : this.options.wineRun;
    const args = native ? [] : ['--arch', this.options.arch, this.build.program];
    // Headless: wine shows no window and no message box waits for a person.
    const env = { ...process.env };
    delete env.DISPLAY;
    // Its own process group, so that stopping it reaches wine's processes too.
    this.child = spawn(command, args, {
      cwd: this.dir,
      detached: true,
      stdio: ['ignore', 'pipe', 'pipe'],
      env,
    });
    this.child.stdout.on('data', (d) => (this.output += d));
    this.child.stderr.on('data', (d) => (this.output += d));
    const exited = once(this.child, 'exit').then(([code]) => {
      throw new Error(`${this.build.program} ended at start (exit ${code}):\n${this.output}`);
    });
    exited.catch(() => {});
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const ready = await Promise.race([this.answersStatus(), exited]);
      if (ready) return;
      if (Date.now() > deadline) {
        await this.stop();
        throw new Error(`${this.build.program} did not answer within ${timeoutMs} ms:\n${this.output}`);
      }
      await new Promise((r) => setTimeout(r, 200));
    }
  }

  async answersStatus() {
    try {
      const response = await fetch(`${this.baseUrl}/v1/status`, { signal: AbortSignal.timeout(2000) });
      await response.arrayBuffer();
      return response.status === 200;
    } catch {
      return false;
    }
  }

  async stop() {
    const child = this.child;
    if (!child || child.exitCode !== null || child.signalCode !== null) return;
    const exited = once(child, 'exit');
    try {
      process.kill(-child.pid, 'SIGTERM');
    } catch {
      return;
    }
    const timer = setTimeout(() => {
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch {
        // Already gone.
      }
    }, 5000);
    await exited;
    clearTimeout(timer);
    // What the service reported, for a failed run to be looked into.
    fs.writeFileSync(path.join(this.dir, 'service-console.log'), this.output);
  }
}
