// Signs in against the development servers' identity provider as the desktop client does.

import { createHash, randomBytes } from 'node:crypto';
import assert from 'node:assert/strict';

const redirectUri = 'http://127.0.0.1:47890/oauth/callback';

export function base64url(buffer) {
  return buffer.toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The client's authorisation request, as the desktop sign-in builds it.
function authorizeUrl(info, verifier, state = 'state-123') {
  const challenge = base64url(createHash('sha256').update(verifier, 'ascii').digest());
  return `${info.authorize}?response_type=code&deviceUUID=dev-1&scope=openid,profile&client_id=stavo-desktop`
    + `&redirect_uri=${redirectUri}&state=${state}&code_challenge=${challenge}&code_challenge_method=S256`;
}

export async function form(url, fields) {
  return fetch(url, { method: 'POST', headers: { 'content-type': 'application/x-www-form-urlencoded' }, body: new URLSearchParams(fields) });
}

export async function signIn(info, verifier = base64url(randomBytes(32)), presentedVerifier = verifier) {
  const answer = await fetch(authorizeUrl(info, verifier), { redirect: 'manual' });
  assert.equal(answer.status, 302);
  const location = new URL(answer.headers.get('location'));
  assert.equal(`${location.origin}${location.pathname}`, redirectUri);
  assert.equal(location.searchParams.get('state'), 'state-123');
  return form(info.token, { client_id: 'stavo-desktop', redirect_uri: redirectUri, grant_type: 'authorization_code',
    code: location.searchParams.get('code'), code_verifier: presentedVerifier });
}


// A valid access token of the administrator (the servers run with --auto-approve).
export async function accessToken(info) {
  return (await (await signIn(info)).json()).access_token;
}

// POSTs `body` to an administrator route ("/sockets/drop", ...) with the token of the ready line.
export function admin(info, path, body = {}) {
  return fetch(`${info.admin}/${path.replace(/^\//, '')}`, {
    method: 'POST', headers: { 'content-type': 'application/json', authorization: `Bearer ${info.adminToken}` }, body: JSON.stringify(body),
  });
}
