import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { request } from 'node:http';
import { after, before, describe, test } from 'node:test';
import { start } from '../index.js';
import { admin as adminRoute, signIn } from '../testing/sign_in.js';
import { syntheticSha256 } from '../lib/synthetic_objects.js';

// A raw GET: the status, the announced length, the bytes received and how the connection ended.
function rawGet(address, { waitMs = 3000 } = {}) {
  return new Promise((resolve) => {
    const chunks = [];
    const req = request(address, (res) => {
      // Counted as stalled when nothing more comes for `waitMs` after the last chunk.
      let timer;
      const watch = () => {
        clearTimeout(timer);
        timer = setTimeout(() => { req.destroy(); resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks), ended: 'stalled' }); }, waitMs);
      };
      watch();
      res.on('data', (chunk) => { chunks.push(chunk); watch(); });
      res.on('end', () => { clearTimeout(timer); resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks), ended: 'end' }); });
      res.on('error', () => { clearTimeout(timer); resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks), ended: 'error' }); });
      res.on('aborted', () => { clearTimeout(timer); resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks), ended: 'aborted' }); });
    });
    req.end();
  });
}

describe('download faults, request log, synthetic objects', () => {
  let servers;
  let file;
  let key;
  before(async () => {
    servers = await start({ portBase: 0, autoApprove: true });
    const { access_token: token } = await (await signIn(servers.info)).json();
    const sessions = await (await fetch(`${servers.info.api}/api/sessions?eventShortCode=DEMO2026M`, { headers: { authorization: `Bearer ${token}` } })).json();
    file = sessions.data.flatMap((s) => s.populateTopics).flatMap((t) => t.files).find((f) => f.active);
    key = servers.objectStore.keyOf(file.fullpath);
  });
  after(async () => { await servers.close(); });

  const admin = async (path, body = {}) => (await adminRoute(servers.info, path, body)).json();
  const minioForm = () => `${servers.info.objectStore}/DEMO2026M/${file.name}`;

  test('sample files are named as uploads, under the event folder, in both address forms', async () => {
    assert.match(file.name, /^DEMO2026M-S\d\d\/\d\d\.\d{8}-\d{6}\..+\.pdf$/);
    assert.equal(key, `stavo/DEMO2026M/${file.name}`);
    assert.equal((await rawGet(minioForm())).status, 200);
  });

  test('per-object faults', async () => {
    const whole = await rawGet(file.fullpath);
    const size = Number(whole.headers['content-length']);

    await admin('/objects/fault', { key, fault: { status: 503 } });
    assert.equal((await rawGet(file.fullpath)).status, 503);

    await admin('/objects/fault', { key, fault: { status: 203 } });
    const other = await rawGet(file.fullpath);
    assert.deepEqual([other.status, other.body.length], [203, size]);

    await admin('/objects/fault', { key, fault: { noLength: true } });
    const chunked = await rawGet(file.fullpath);
    assert.equal(chunked.headers['content-length'], undefined);
    assert.ok(chunked.body.equals(whole.body));

    await admin('/objects/fault', { key, fault: { shortBody: true } });
    const short = await rawGet(file.fullpath);
    assert.equal(Number(short.headers['content-length']), size);
    assert.ok(short.body.length < size);

    await admin('/objects/fault', { key, fault: { stall: true } });
    const stalled = await rawGet(file.fullpath, { waitMs: 1000 });
    assert.deepEqual([stalled.status, stalled.ended], [200, 'stalled']);
    assert.ok(stalled.body.length > 0 && stalled.body.length < size);

    await admin('/objects/fault', { key, fault: { minioFormFails: true } });
    assert.equal((await rawGet(minioForm())).status, 502);
    assert.equal((await rawGet(file.fullpath)).status, 200);

    // A fault for a number of requests clears itself after them.
    await admin('/objects/fault', { key, fault: { status: 503, times: 2 } });
    assert.deepEqual([(await rawGet(file.fullpath)).status, (await rawGet(file.fullpath)).status, (await rawGet(file.fullpath)).status], [503, 503, 200]);

    await admin('/objects/clear-faults');
    assert.equal((await rawGet(minioForm())).status, 200);
  });

  test('objects with unusual names are stored and served; the request log lists GETs without query', async () => {
    await admin('/objects/put', { key: 'stavo/DEMO2026M/S99/01.x.a#b?c%d.pdf', text: 'odd' });
    await admin('/requests', { clear: true });
    const odd = await rawGet(`${servers.info.objectStore}/DEMO2026M/S99/01.x.a%23b%3Fc%25d.pdf?X-Amz-Signature=secret`);
    assert.deepEqual([odd.status, odd.body.toString()], [200, 'odd']);
    // The log marks a request ended when the server closes it, which may come after the client has
    // the body.
    let requests;
    for (let tries = 0; tries < 50; tries++) {
      ({ requests } = await admin('/requests'));
      if (requests.every((r) => r.status !== null))
        break;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    assert.deepEqual(requests.map((r) => [r.method, r.path, r.status]), [['GET', '/DEMO2026M/S99/01.x.a%23b%3Fc%25d.pdf', 200]]);
  });

  test('synthetic objects stream the announced bytes with the generator\'s hash', async () => {
    const size = 3 * 1024 * 1024 + 5;
    const got = await rawGet(`${servers.info.objectStore}/stavo/synthetic/${size}-a.bin`);
    assert.equal(Number(got.headers['content-length']), size);
    assert.equal(createHash('sha256').update(got.body).digest('hex'), syntheticSha256(size));
    assert.equal(servers.info.synthetic.size, 5 * 1024 ** 3);
    assert.match(servers.info.synthetic.sha256, /^[0-9a-f]{64}$/);
  });
});
