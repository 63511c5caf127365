// The npm client as a web developer meets it: the tarball that scripts/package put in dist/,
// installed offline into an empty project, imported by name, and type-checked with TypeScript.
//   node --test tests/packages/npm-package.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import ts from 'typescript';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const version = JSON.parse(fs.readFileSync(path.join(root, 'clients/js/package.json'), 'utf8')).version;
const tarball = path.join(root, 'dist', `idmod-client-${version}.tgz`);
const tsc = path.join(here, 'node_modules/typescript/bin/tsc');

function emptyProject() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'idmod-npm-'));
  fs.writeFileSync(path.join(dir, 'package.json'), JSON.stringify({ name: 'desk', private: true, type: 'module' }));
  return dir;
}

function install(dir) {
  // Offline: the tarball holds everything, so npm needs neither the registry nor its cache.
  execFileSync('npm', ['install', tarball, '--offline', '--no-audit', '--no-fund', '--loglevel=error'], {
    cwd: dir,
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, npm_config_cache: path.join(dir, '.npm-cache') },
  });
}

function typeCheck(dir, file, source) {
  fs.writeFileSync(path.join(dir, file), source);
  fs.writeFileSync(
    path.join(dir, 'tsconfig.json'),
    JSON.stringify({
      compilerOptions: { strict: true, module: 'nodenext', moduleResolution: 'nodenext', target: 'es2022', lib: ['es2022', 'dom'], noEmit: true, types: [] },
      files: [file],
    }),
  );
  return spawnSync(process.execPath, [tsc, '--noEmit', '-p', dir], { encoding: 'utf8' });
}

test('the tarball holds the modules, their declarations and the README only', () => {
  const listing = execFileSync('tar', ['-tzf', tarball], { encoding: 'utf8' }).split('\n').filter(Boolean).sort();
  const modules = fs.readdirSync(path.join(root, 'clients/js')).filter((name) => /\.(js|d\.ts)$/.test(name));
  assert.ok(modules.includes('idmod.js') && modules.includes('idmod.d.ts'));
  const expected = [...modules, 'README.md', 'package.json'].map((name) => `package/${name}`).sort();
  assert.deepEqual(listing, expected);
});

test('installs offline into an empty project and imports by its name', () => {
  const dir = emptyProject();
  install(dir);
  const program = `
    import { createClient, jpegDataUrl, IdmodError } from 'idmod-client';
    const answers = [{ status: 200, body: { kind: 'resident' } }, { status: 422, body: { error: { code: 'NoCard', message: 'no card', moduleCode: 128 } } }];
    const fetch = async () => { const a = answers.shift(); return { ok: a.status < 400, status: a.status, text: async () => JSON.stringify(a.body) }; };
    const client = createClient({ fetch });
    const card = await client.readCard();
    let error;
    try { await client.readCard(); } catch (e) { error = e; }
    console.log(JSON.stringify([card.kind, error instanceof IdmodError, error.code, error.moduleCode, jpegDataUrl('AA')]));
  `;
  fs.writeFileSync(path.join(dir, 'desk.mjs'), program);
  const out = execFileSync(process.execPath, ['desk.mjs'], { cwd: dir, encoding: 'utf8' });
  assert.deepEqual(JSON.parse(out), ['resident', true, 'NoCard', 128, 'data:image/jpeg;base64,AA']);
});

test('its declarations type-check a host, and refuse a host that misuses them', () => {
  const dir = emptyProject();
  install(dir);
  const good = typeCheck(dir, 'desk.ts', `
    import { createClient, onCard, readCard, status, IdmodError, CLIENT_CODES, type Card, type CardEvent } from 'idmod-client';
    const client = createClient({ baseUrl: 'http://127.0.0.1:17615' });
    async function show(): Promise<string> {
      const s = await status();
      const card: Card = await client.readCard({ faces: true });
      const name: string | number | undefined = card.fields['PeopleName'];
      return String(s.cardPresent) + card.kind + String(name) + (card.faces?.front ?? '');
    }
    const stop: () => void = onCard((event: CardEvent) => {
      if (event.type === 'error' && event.error instanceof IdmodError) console.log(event.error.code, event.retrying);
    });
    void show(); void readCard(); stop();
    console.log(CLIENT_CODES.ServiceUnreachable);
  `);
  assert.equal(good.status, 0, good.stdout + good.stderr);
  const bad = typeCheck(dir, 'wrong.ts', `
    import { readCard } from 'idmod-client';
    const card = await readCard({ mode: 'fast' });
    if (card.kind === 'passport') console.log(card.holder);
    export {};
  `);
  assert.notEqual(bad.status, 0);
  for (const fault of ["'string' is not assignable to type 'number'", "'\"passport\"' have no overlap", "'holder' does not exist"]) {
    assert.match(bad.stdout, new RegExp(fault.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')), bad.stdout);
  }
});

test('the declarations name every export of the module', async () => {
  const declarations = path.join(root, 'clients/js/idmod.d.ts');
  const program = ts.createProgram([declarations], { noEmit: true });
  const checker = program.getTypeChecker();
  const moduleSymbol = checker.getSymbolAtLocation(program.getSourceFile(declarations));
  // Values only: the interfaces and type aliases have nothing to match in the module.
  const declared = checker.getExportsOfModule(moduleSymbol)
    .filter((symbol) => symbol.flags & ts.SymbolFlags.Value)
    .map((symbol) => symbol.name);
  const exported = Object.keys(await import(pathToFileURL(path.join(root, 'clients/js/idmod.js'))));
  assert.deepEqual(declared.sort(), exported.sort());
});
