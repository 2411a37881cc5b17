import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { start } from '../index.js';
import { signIn } from '../testing/sign_in.js';

describe('pre-signed uploads and the object store', () => {
  let servers;
  let token;
  before(async () => {
    servers = await start({ portBase: 0, autoApprove: true });
    token = (await (await signIn(servers.info)).json()).access_token;
  });
  after(async () => { await servers.close(); });

  async function uploadUrl(name, contentType, extra = {}) {
    const answer = await fetch(`${servers.info.api}/api/upload-url`, {
      method: 'POST', headers: { 'content-type': 'application/json', authorization: `Bearer ${token}` },
      body: JSON.stringify({ additionalData: { name, folderName: 'DEMO2026', contentType, operation: 'putObject' }, service: 'com.amazon.aws.s3', ...extra }),
    });
    assert.equal(answer.status, 200);
    return (await answer.json()).url;
  }

  const put = (url, body, contentType = 'application/pdf') =>
    fetch(url, { method: 'PUT', headers: { 'content-type': contentType, 'content-length': String(body.length) }, body });

  test('an upload through its pre-signed address is stored and served', async () => {
    const url = await uploadUrl('S12/03.20240302-020509.talk.pdf', 'application/pdf');
    const body = Buffer.from('%PDF-1.4 demo file');
    assert.equal((await put(url, body)).status, 200);
    const download = await fetch(url.split('?')[0]);
    assert.equal(download.status, 200);
    assert.equal(download.headers.get('content-length'), String(body.length));
    assert.deepEqual(Buffer.from(await download.arrayBuffer()), body);
  });

  test('tampered, re-encoded, expired addresses and another content type are refused', async () => {
    const url = await uploadUrl('S12/01.x.talk.pdf', 'application/pdf');
    const body = Buffer.from('x');
    const tampered = url.replace(/X-Amz-Signature=([0-9a-f])/, (m, c) => `X-Amz-Signature=${c === '0' ? '1' : '0'}`);
    assert.equal((await put(tampered, body)).status, 403);
    assert.equal((await put(url.replace('01.x.talk.pdf', '01.y.talk.pdf'), body)).status, 403);
    assert.equal((await put(url.replace('/S12/', '/S12%2F'), body)).status, 403);
    assert.equal((await put(url, body, 'text/plain')).status, 403);
    const shortLived = await uploadUrl('S12/02.x.talk.pdf', 'application/pdf', { expiresIn: 1 });
    await new Promise((r) => setTimeout(r, 2100));
    assert.equal((await put(shortLived, body)).status, 403);
    assert.equal((await put(url, body)).status, 200);
  });

  test('addresses are given to signed-in clients only', async () => {
    const answer = await fetch(`${servers.info.api}/api/upload-url`, {
      method: 'POST', headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ additionalData: { name: 'a.pdf', folderName: 'D', contentType: 'application/pdf', operation: 'putObject' } }),
    });
    assert.equal(answer.status, 401);
  });
});
