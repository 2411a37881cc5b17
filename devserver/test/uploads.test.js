import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { start } from '../index.js';
import { admin as adminRoute, signIn } from '../testing/sign_in.js';

const awkwardNames = ['S01/01.20260504-093000.with space.pdf', 'S01/02.20260504-093000.a+b=c&d.pdf', 'S01/03.20260504-093000.100%.pdf',
  'S01/04.20260504-093000.#1 ~draft~.pdf', 'S01/05.20260504-093000.say "hi" it\'s (final)!.pdf', 'S01/06.20260504-093000.Präsentation 演示.pdf',
  'S01/07.20260504-093000.semi;colon,comma@at$.pdf'];

describe('uploads: pre-signed addresses, topic writes, speaker data and faults', () => {
  let servers;
  let token;
  before(async () => {
    servers = await start({ portBase: 0, autoApprove: true });
    token = (await (await signIn(servers.info)).json()).access_token;
  });
  after(async () => { await servers.close(); });
  beforeEach(async () => { await admin('uploads/clear-faults'); });

  const auth = () => ({ authorization: `Bearer ${token}`, 'content-type': 'application/json' });
  const admin = (path, body = {}) => adminRoute(servers.info, path, body);
  const api = async (path, init = {}) => fetch(`${servers.info.api}/api${path}`, { ...init, headers: auth() });
  const addressRequest = (name) => api('/upload-url', { method: 'POST',
    body: JSON.stringify({ additionalData: { name, folderName: 'DEMO2026', contentType: 'application/pdf', operation: 'putObject' }, service: 'com.amazon.aws.s3' }) });
  const put = (url, body) => fetch(url, { method: 'PUT', headers: { 'content-type': 'application/pdf', 'content-length': String(body.length) }, body });

  test('awkward names: the key is percent-encoded as S3 does, and uploads and downloads round trip', async () => {
    for (const name of awkwardNames) {
      const url = (await (await addressRequest(name)).json()).url;
      const path = url.split('?')[0].slice(servers.info.objectStore.length);
      assert.match(path, /^\/[A-Za-z0-9\-._~%/]+$/, name);
      assert.equal(decodeURIComponent(path), `/stavo/DEMO2026/${name}`);
      const body = Buffer.from(`content of ${name}`);
      assert.equal((await put(url, body)).status, 200, name);
      const back = await fetch(url.split('?')[0]);
      assert.equal(back.status, 200, name);
      assert.deepEqual(Buffer.from(await back.arrayBuffer()), body, name);
    }
  });

  test('the signature covers the path as sent: an address re-encoded another way is refused', async () => {
    const url = (await (await addressRequest('S01/08.20260504-093000.a b~c.pdf')).json()).url;
    assert.ok(url.includes('a%20b~c.pdf'));
    assert.equal((await put(url.replace('a%20b~c', 'a%20b%7Ec'), Buffer.from('x'))).status, 403);
    assert.equal((await put(url.replace('a%20b~c', 'a+b~c'), Buffer.from('x'))).status, 403);
    assert.equal((await put(url, Buffer.from('x'))).status, 200);
  });

  test('a topic write keeps the fields not sent and reaches the session\'s copy', async () => {
    const [topic] = (await (await api('/topics?eventShortCode=DEMO2026&speakerId=reg-speaker&active=true')).json()).data;
    const { speakerId, eventShortCode, ...sent } = topic;
    const written = await api(`/topics/${topic.id}`, { method: 'PUT', body: JSON.stringify({ ...sent, note: 'Bring a clicker' }) });
    assert.equal(written.status, 200);
    const [stored] = (await written.json()).data;
    assert.equal(stored.note, 'Bring a clicker');
    assert.equal(stored.speakerId, speakerId);
    assert.equal(stored.eventShortCode, eventShortCode);
    const sessions = (await (await api(`/sessions?eventShortCode=DEMO2026`)).json()).data;
    const copy = sessions.flatMap((s) => s.populateTopics).find((t) => t.id === topic.id);
    assert.equal(copy.note, 'Bring a clicker');
    assert.equal(copy.speakerId, speakerId);
    assert.equal((await api('/topics/nope', { method: 'PUT', body: '{}' })).status, 404);
  });

  test('speakers have registrations whose ids are the topics\' speaker identifiers', async () => {
    for (const event of ['DEMO2026', 'DEMO2026M']) {
      const [speaker] = (await (await api(`/registrations?eventShortCode=${event}&eventRegistrationCode=1002`)).json()).data;
      const topics = (await (await api(`/topics?eventShortCode=${event}&speakerId=${speaker.id}&active=true`)).json()).data;
      assert.ok(topics.some((t) => t.allowRecord === true && t.consent === true));
      assert.ok(topics.some((t) => t.allowRecord === null && t.consent === null));
      assert.ok(topics.some((t) => t.date === null));
      assert.ok(topics.some((t) => t.venue === null));
      const found = (await (await api(`/registrations?eventShortCode=${event}&presenter=lee`)).json()).data;
      assert.ok(found.length > 0);
      for (const registration of found.slice(0, 3)) {
        const own = (await (await api(`/topics?eventShortCode=${event}&speakerId=${registration.id}`)).json()).data;
        assert.ok(own.length > 0, registration.id);
      }
    }
  });

  test('event variants change one rule each; the hint is a PNG', async () => {
    const config = async (id) => (await (await fetch((await (await fetch(`${servers.info.appBucketPrefix}${id}.json`)).json()).url)).json()).data[0];
    assert.equal((await config('DEMO2026-SINGLE')).storage.allowMultiple, false);
    assert.equal((await config('DEMO2026-NOPAY')).appSetting.checkPaid, false);
    assert.equal((await config('DEMO2026-NOSTORE')).storage, null);
    assert.equal((await config('DEMO2026-NOFOLDER')).storage['com.amazon.aws.s3'].folder, null);
    assert.equal((await config('DEMO2026-NOHINT')).endpoint.hintsUrl, null);
    assert.ok((await config('DEMO2026-TYPES')).storage.allowFileTypes.includes('application/pdf'));
    const base = await config('DEMO2026');
    assert.equal(base.storage.allowMultiple, true);
    const hint = await fetch(base.endpoint.hintsUrl);
    assert.equal(hint.headers.get('content-type'), 'image/png');
    assert.deepEqual([...Buffer.from(await hint.arrayBuffer()).subarray(0, 4)], [0x89, 0x50, 0x4e, 0x47]);
  });

  test('address faults: an answer without "url", no answer at all', async () => {
    await admin('uploads/fault', { address: 'noUrl' });
    const answer = await addressRequest('S01/09.x.a.pdf');
    assert.equal(answer.status, 200);
    assert.equal((await answer.json()).url, undefined);
    await admin('uploads/fault', { address: 'noAnswer' });
    await assert.rejects(addressRequest('S01/09.x.a.pdf'));
    assert.equal((await admin('uploads/fault', { address: 'sometimes' })).status, 400);
  });

  test('upload faults: 403 and 500 after the body, a cut connection, a stall', async () => {
    const url = (await (await addressRequest('S01/10.x.fault.pdf')).json()).url;
    const body = Buffer.alloc(1024 * 1024, 7);
    for (const status of [403, 500]) {
      await admin('uploads/fault', { put: status });
      assert.equal((await put(url, body)).status, status);
    }
    await admin('uploads/fault', { put: 'cut' });
    await assert.rejects(put(url, body));
    await admin('uploads/fault', { put: 'stall' });
    const stalled = put(url, Buffer.alloc(32 * 1024 * 1024, 1));
    const outcome = await Promise.race([stalled.then(() => 'answered', () => 'failed'), new Promise((r) => setTimeout(() => r('still waiting'), 1000))]);
    assert.equal(outcome, 'still waiting');
    await admin('uploads/clear-faults'); // ends the stalled upload
    assert.equal(await stalled.then(() => 'answered', () => 'failed'), 'failed');
    assert.equal((await fetch(url.split('?')[0])).status, 404);
    assert.equal((await put(url, body)).status, 200);
  });
});
