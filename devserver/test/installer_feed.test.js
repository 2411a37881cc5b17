import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { request } from 'node:http';
import { after, before, describe, test } from 'node:test';
import { InstallerFeed, testPublishers } from '../lib/installer_feed.js';
import { peProgram } from '../lib/pe_program.js';
import express from 'express';
import { once } from 'node:events';

// A raw GET: status, announced length and the bytes that arrived before the connection ended.
function rawGet(address) {
  return new Promise((resolve) => {
    const chunks = [];
    request(address, (res) => {
      let parts = 0;
      res.on('data', (chunk) => { chunks.push(chunk); parts++; });
      const done = () => resolve({ status: res.statusCode, length: res.headers['content-length'], body: Buffer.concat(chunks), parts });
      res.on('end', done);
      res.on('aborted', done);
      res.on('error', done);
    }).end();
  });
}

// osslsigncode's own verdict on `body`, with the publisher's CA as the one trusted root.
function verifies(feed, body) {
  const dir = mkdtempSync(join(tmpdir(), 'stavo-verify-'));
  try {
    writeFileSync(join(dir, 'in.exe'), body);
    execFileSync('osslsigncode', ['verify', '-CAfile', feed.publisherCertificate, '-in', join(dir, 'in.exe')], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const feedNames = ['signed.exe', 'unsigned.exe', 'tampered.exe', 'other-publisher.exe', 'expired.exe'];
const feedVerdicts = { 'signed.exe': true, 'unsigned.exe': false, 'tampered.exe': false, 'other-publisher.exe': false, 'expired.exe': false };

async function verdictsOf(feed, base, names) {
  const verdicts = {};
  for (const name of names) {
    const answer = await rawGet(base + name);
    assert.equal(answer.status, 200, name);
    assert.equal(Number(answer.length), answer.body.length, name);
    verdicts[name] = verifies(feed, answer.body);
  }
  return verdicts;
}

async function serve(feed) {
  const app = express();
  app.use(feed.router());
  const server = app.listen(0, '127.0.0.1');
  await once(server, 'listening');
  return { server, base: `http://127.0.0.1:${server.address().port}/installers/` };
}

function signatureAlgorithm(pemFile) {
  return execFileSync('openssl', ['x509', '-noout', '-text', '-in', pemFile], { encoding: 'utf8' }).match(/Public Key Algorithm: (\S+)/)[1];
}

describe('installer feed', () => {
  let feed;
  let server;
  let base;
  before(async () => {
    feed = new InstallerFeed();
    const app = express();
    app.use(feed.router());
    server = app.listen(0, '127.0.0.1');
    await once(server, 'listening');
    base = `http://127.0.0.1:${server.address().port}/installers/`;
  });
  after(() => {
    server.close();
    feed.close();
  });

  test('only the signed installer passes a check against the publisher CA', async () => {
    assert.deepEqual(await verdictsOf(feed, base, feedNames), feedVerdicts);
    assert.match(feed.publisherSha256, /^[0-9a-f]{64}$/);
    assert.notEqual(feed.publisherSha256, feed.otherPublisherSha256);
  });

  test('faults: 404, cut half way, no length, slow in parts', async () => {
    const signed = feed.files.get('signed.exe');
    assert.equal((await rawGet(`${base}missing.exe`)).status, 404);
    assert.equal((await rawGet(`${base}nothing-here.exe`)).status, 404);
    const cut = await rawGet(`${base}cut.exe`);
    assert.equal(Number(cut.length), signed.length);
    assert.equal(cut.body.length, signed.length >> 1);
    const chunked = await rawGet(`${base}chunked.exe`);
    assert.equal(chunked.length, undefined);
    assert.deepEqual(chunked.body, signed);
    const slow = await rawGet(`${base}slow.exe`);
    assert.deepEqual(slow.body, signed);
    assert.ok(slow.parts >= Math.floor(signed.length / (16 * 1024)));
  });
});

// The Windows tests' feed: publishers kept in a folder, with RSA keys (Wine verifies no ECDSA
// signature), the same verdicts; and a real installer signed by the kept publisher, with its
// refused forms.
describe('installer feed with a kept authority and a real installer', () => {
  let dir;
  let feed;
  let served;
  let installer;
  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'stavo-authority-'));
    const { signer } = testPublishers(join(dir, 'authority'), { keys: 'rsa', keep: true });
    writeFileSync(join(dir, 'bare.exe'), peProgram({ text: 'Stavo real installer' }));
    installer = join(dir, 'stavo_install.exe');
    execFileSync('osslsigncode', ['sign', '-certs', signer.chain, '-key', signer.key, '-h', 'sha256', '-n', 'Stavo',
      '-in', join(dir, 'bare.exe'), '-out', installer], { stdio: 'ignore' });
    feed = new InstallerFeed({ authorityDir: join(dir, 'authority'), installer });
    served = await serve(feed);
  });
  after(() => {
    served.server.close();
    feed.close();
    rmSync(dir, { recursive: true, force: true });
  });

  test('RSA keys, and the verdicts of the feed made for one start', async () => {
    assert.equal(signatureAlgorithm(feed.publisherCertificate), 'rsaEncryption');
    assert.deepEqual(await verdictsOf(feed, served.base, feedNames), feedVerdicts);
  });

  test('the real installer passes; unsigned, tampered and other-publisher forms of it do not', async () => {
    const verdicts = await verdictsOf(feed, served.base, ['stavo_install.exe', 'stavo_install-unsigned.exe',
      'stavo_install-tampered.exe', 'stavo_install-other-publisher.exe']);
    assert.deepEqual(verdicts, { 'stavo_install.exe': true, 'stavo_install-unsigned.exe': false,
      'stavo_install-tampered.exe': false, 'stavo_install-other-publisher.exe': false });
    assert.deepEqual((await rawGet(`${served.base}stavo_install.exe`)).body, readFileSync(installer));
  });

  test('a second start keeps the same publisher', () => {
    const again = new InstallerFeed({ authorityDir: join(dir, 'authority') });
    try {
      assert.equal(again.publisherSha256, feed.publisherSha256);
      assert.equal(again.signerSha256, feed.signerSha256);
    } finally {
      again.close();
    }
  });
});
