import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { request } from 'node:http';
import { after, before, describe, test } from 'node:test';
import { InstallerFeed } from '../lib/installer_feed.js';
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
    execFileSync('osslsigncode', ['verify', '-CAfile', join(feed.dir, 'publisher', 'ca.pem'), '-in', join(dir, 'in.exe')], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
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
    const verdicts = {};
    for (const name of ['signed.exe', 'unsigned.exe', 'tampered.exe', 'other-publisher.exe', 'expired.exe']) {
      const answer = await rawGet(base + name);
      assert.equal(answer.status, 200, name);
      assert.equal(Number(answer.length), answer.body.length, name);
      verdicts[name] = verifies(feed, answer.body);
    }
    assert.deepEqual(verdicts, { 'signed.exe': true, 'unsigned.exe': false, 'tampered.exe': false, 'other-publisher.exe': false, 'expired.exe': false });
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
