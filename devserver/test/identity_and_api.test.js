import { randomBytes } from 'node:crypto';
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { start } from '../index.js';
import { admin, base64url, form, signIn } from '../testing/sign_in.js';

function bearer(token) {
  return { headers: { authorization: `Bearer ${token}`, 'x-nv-provider': 'Norvake' } };
}

describe('event API and identity provider', () => {
  let servers;
  before(async () => { servers = await start({ portBase: 0, autoApprove: true }); });
  after(async () => { await servers.close(); });

  test('event ID documents lead to one configuration per event', async () => {
    const document = await (await fetch(`${servers.info.appBucketPrefix}DEMO2026.json`)).json();
    const configuration = await (await fetch(document.url)).json();
    assert.equal(configuration.total, 1);
    assert.equal(configuration.data[0].eventShortCode, 'DEMO2026');
    assert.equal(configuration.data[0].endpoint.sessionUrl, `${servers.info.api}/api/sessions`);
    const minio = await (await fetch((await (await fetch(`${servers.info.appBucketPrefix}DEMO2026M.json`)).json()).url)).json();
    assert.equal(minio.data[0].storage.engine, 'minio');
    assert.equal((await fetch(`${servers.info.appBucketPrefix}NOPE.json`)).status, 404);
  });

  test('PKCE: the right verifier gets tokens, a wrong one is refused', async () => {
    const refused = await signIn(servers.info, base64url(randomBytes(32)), base64url(randomBytes(32)));
    assert.equal(refused.status, 400);
    assert.equal((await refused.json()).error, 'invalid_grant');
    const granted = await signIn(servers.info);
    assert.equal(granted.status, 200);
    const tokens = await granted.json();
    assert.ok(tokens.access_token && tokens.refresh_token);
  });

  test('resources need a valid bearer token and answer envelopes', async () => {
    const resource = `${servers.info.api}/api/sessions?eventShortCode=DEMO2026&tenantCode=NVK`;
    assert.equal((await fetch(resource)).status, 401);
    const { access_token: token } = await (await signIn(servers.info)).json();
    const sessions = await (await fetch(resource, bearer(token))).json();
    assert.ok(sessions.total >= 50);
    assert.equal(sessions.data.length, sessions.total);
    const counted = await (await fetch(`${resource}&qPage=1&qPageSize=1`, bearer(token))).json();
    assert.equal(counted.data.length, 1);
    assert.equal(counted.total, sessions.total);
    const one = await (await fetch(`${servers.info.api}/api/sessions/s1?eventShortCode=DEMO2026&sessionId=s1`, bearer(token))).json();
    assert.equal(one.data.length, 1);
    const otherTenant = await (await fetch(`${servers.info.api}/api/sessions?eventShortCode=DEMO2026&tenantCode=OTHER`, bearer(token))).json();
    assert.equal(otherTenant.total, 0);
    const profile = await (await fetch(`${servers.info.api}/api/profile?eventShortCode=DEMO2026`, bearer(token))).json();
    assert.equal(profile.adminRoles[0], 'Admin');
  });

  test('a revoked token is refused; the refresh grant gives new tokens', async () => {
    const tokens = await (await signIn(servers.info)).json();
    const renewed = await (await form(servers.info.token, { refresh_token: tokens.refresh_token, grant_type: 'refresh_token',
      deviceUUID: 'dev-1', client_id: 'stavo-desktop' })).json();
    assert.ok(renewed.access_token);
    const revoke = await form(servers.info.revoke, { client_id: 'stavo-desktop', token: renewed.access_token, token_type_hint: 'access_token' });
    assert.equal(revoke.status, 200);
    assert.equal((await fetch(`${servers.info.api}/api/profile`, bearer(renewed.access_token))).status, 401);
    assert.equal((await fetch(`${servers.info.api}/api/profile`, bearer(tokens.access_token))).status, 200);
  });

  test('tokens that expire at once are refused', async () => {
    await admin(servers.info, '/token-lifetimes', { accessTtlSeconds: 1, refreshTtlSeconds: 1 });
    const tokens = await (await signIn(servers.info)).json();
    await new Promise((resolve) => setTimeout(resolve, 2100));
    assert.equal((await fetch(`${servers.info.api}/api/profile`, bearer(tokens.access_token))).status, 401);
    const renewal = await form(servers.info.token, { refresh_token: tokens.refresh_token, grant_type: 'refresh_token', deviceUUID: 'd', client_id: 'stavo-desktop' });
    assert.equal(renewal.status, 400);
    await admin(servers.info, '/token-lifetimes', { accessTtlSeconds: 900, refreshTtlSeconds: 86400 });
  });

  test('topic writes need a token and persist', async () => {
    const { access_token: token } = await (await signIn(servers.info)).json();
    const topics = await (await fetch(`${servers.info.api}/api/topics?eventShortCode=DEMO2026&active=true&speakerId=2001`, bearer(token))).json();
    const topic = { ...topics.data[0], note: 'Changed by the test' };
    const address = `${servers.info.api}/api/topics/${topic._id}`;
    const put = (headers) => fetch(address, { method: 'PUT', headers: { 'content-type': 'application/json', ...headers }, body: JSON.stringify(topic) });
    assert.equal((await put({})).status, 401);
    assert.equal((await put(bearer(token).headers)).status, 200);
    const again = await (await fetch(`${address}?eventShortCode=DEMO2026`, bearer(token))).json();
    assert.equal(again.data[0].note, 'Changed by the test');
  });

  test('a posted list with anything but records is refused and stores nothing', async () => {
    const { access_token: token } = await (await signIn(servers.info)).json();
    const address = `${servers.info.api}/api/registrations`;
    const count = async () => (await (await fetch(`${address}?eventShortCode=POSTED`, bearer(token))).json()).total;
    const post = (body) => fetch(address, { method: 'POST', headers: { 'content-type': 'application/json', ...bearer(token).headers }, body: JSON.stringify(body) });
    for (const body of [[{ eventShortCode: 'POSTED' }, null], [{ eventShortCode: 'POSTED' }, 'text'], [{ eventShortCode: 'POSTED' }, 3], [[{ eventShortCode: 'POSTED' }]], { eventShortCode: 'POSTED' }]) {
      const answer = await post(body);
      assert.equal(answer.status, 400, JSON.stringify(body));
      assert.equal((await answer.json()).message, 'a list of records is expected');
    }
    assert.equal(await count(), 0);
    // Reads of the resource still work, and a list of records is taken.
    assert.equal((await post([{ eventShortCode: 'POSTED', _id: 'p1' }])).status, 200);
    assert.equal(await count(), 1);
  });

  test('faults: a 401 once, and error texts in each configured shape', async () => {
    const { access_token: token } = await (await signIn(servers.info)).json();
    await admin(servers.info, '/unauthorized-once');
    assert.equal((await fetch(`${servers.info.api}/api/profile`, bearer(token))).status, 401);
    assert.equal((await fetch(`${servers.info.api}/api/profile`, bearer(token))).status, 200);
    await admin(servers.info, '/fail', { path: '/registrations', status: 500, message: 'Database down' });
    for (const [style, read] of [['message', (b) => b.message], ['errors', (b) => b.errors.message], ['err', (b) => b.err.message]]) {
      await admin(servers.info, '/error-style', { path: '/registrations', style });
      const answer = await fetch(`${servers.info.api}/api/registrations?eventShortCode=DEMO2026`, bearer(token));
      assert.equal(answer.status, 500);
      assert.equal(read(await answer.json()), 'Database down');
    }
  });
});
