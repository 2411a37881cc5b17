import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { start } from '../index.js';
import { codeLifetimeMs, pendingLifetimeMs } from '../lib/identity.js';

// An authorisation request as the desktop client sends it; `state` tells them apart.
function authorize(info, state) {
  return fetch(`${info.authorize}?response_type=code&client_id=stavo-desktop&redirect_uri=http://127.0.0.1:47890/cb`
    + `&state=${state}&code_challenge=abc&code_challenge_method=S256`, { redirect: 'manual' });
}

// The sign-in page's choice of a user.
function approve(info, request) {
  return fetch(`${info.authorize}/approve`, { method: 'POST', redirect: 'manual', body: new URLSearchParams({ request, user: 'admin' }) });
}

describe('sign-in entries expire', () => {
  let servers;
  let later = 0;
  const tick = (ms) => { later += ms; };
  before(async () => {
    servers = await start({ portBase: 0 });
    servers.identity.now = () => Date.now() + later;
  });
  after(async () => { await servers.close(); });

  test('sign-in pages nobody answered are swept, and can no longer be approved', async () => {
    const pageRequest = async (state) => /name="request" value="([^"]+)"/.exec(await (await authorize(servers.info, state)).text())[1];
    const old = [];
    for (let i = 0; i < 5; i++)
      old.push(await pageRequest(`old-${i}`));
    assert.equal(servers.identity.pending.size, 5);
    tick(pendingLifetimeMs - 1000);
    const recent = await pageRequest('recent');
    tick(2000);
    assert.equal((await approve(servers.info, old[0])).status, 400);
    await pageRequest('new');
    assert.equal(servers.identity.pending.size, 2);
    assert.equal((await approve(servers.info, recent)).status, 302);
  });

  test('unused codes are swept', async () => {
    servers.identity.autoApprove = true;
    const code = async (state) => new URL((await authorize(servers.info, state)).headers.get('location')).searchParams.get('code');
    tick(codeLifetimeMs + 1000);
    for (let i = 0; i < 5; i++)
      await code(`unused-${i}`);
    assert.equal(servers.identity.codes.size, 5);
    tick(codeLifetimeMs + 1000);
    await code('fresh');
    assert.equal(servers.identity.codes.size, 1);
  });
});
