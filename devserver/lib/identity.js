// The identity provider: OAuth 2.0 authorisation code with PKCE (S256), refresh and RFC 7009
// revocation, with signed JWT access and refresh tokens.

import { createHash, randomBytes, randomUUID } from 'node:crypto';
import express from 'express';
import { SignJWT, jwtVerify } from 'jose';
import { demoUsers } from './sample_data.js';

export const clientId = 'stavo-desktop';
export const codeLifetimeMs = 60_000;
// How long the sign-in page waits for a user to be chosen.
export const pendingLifetimeMs = 10 * 60_000;

function base64url(buffer) {
  return buffer.toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function isLoopback(address) {
  try {
    const url = new URL(address);
    return url.protocol === 'http:' && ['127.0.0.1', 'localhost', '[::1]'].includes(url.hostname);
  } catch {
    return false;
  }
}

export class IdentityProvider {
  // `key`: the signing key; a fresh one per run unless given, so that tokens of an earlier run are
  // refused.
  constructor({ autoApprove = false, accessTtlSeconds = 900, refreshTtlSeconds = 86_400, key = randomBytes(32) } = {}) {
    this.key = key;
    this.autoApprove = autoApprove;
    this.accessTtlSeconds = accessTtlSeconds;
    this.refreshTtlSeconds = refreshTtlSeconds;
    this.codes = new Map();
    this.pending = new Map();
    this.revoked = new Set();
  }

  async issue(sub) {
    const now = Math.floor(Date.now() / 1000);
    const sign = (typ, ttl) => new SignJWT({ typ }).setProtectedHeader({ alg: 'HS256' }).setSubject(sub)
      .setJti(randomUUID()).setIssuedAt(now).setExpirationTime(now + ttl).sign(this.key);
    return {
      access_token: await sign('access', this.accessTtlSeconds),
      refresh_token: await sign('refresh', this.refreshTtlSeconds),
      token_type: 'Bearer',
      expires_in: this.accessTtlSeconds,
    };
  }

  // The subject of a valid, unrevoked token of the given type, or null.
  async verify(token, typ) {
    try {
      const { payload } = await jwtVerify(token, this.key, { algorithms: ['HS256'] });
      if (payload.typ !== typ || this.revoked.has(payload.jti))
        return null;
      return payload.sub;
    } catch {
      return null;
    }
  }

  // Unused codes and sign-in pages nobody answered go once they have expired: nothing else ends them.
  // The clock of expiries; tests move it.
  now() {
    return Date.now();
  }

  _sweep() {
    const now = this.now();
    for (const entries of [this.codes, this.pending])
      for (const [key, entry] of entries)
        if (entry.expires < now)
          entries.delete(key);
  }

  _grantCode(request, sub) {
    this._sweep();
    const code = base64url(randomBytes(24));
    this.codes.set(code, { ...request, sub, expires: this.now() + codeLifetimeMs });
    const target = new URL(request.redirectUri);
    target.searchParams.set('code', code);
    target.searchParams.set('state', request.state);
    return target.toString();
  }

  router() {
    const router = express.Router();
    router.use(express.urlencoded({ extended: false }));

    router.get('/oauth/authorize', (req, res) => {
      const q = req.query;
      if (q.response_type !== 'code' || q.client_id !== clientId || !isLoopback(q.redirect_uri)
          || !q.state || !q.code_challenge || q.code_challenge_method !== 'S256') {
        res.status(400).type('text/plain').send('invalid authorisation request');
        return;
      }
      const request = { redirectUri: q.redirect_uri, state: q.state, challenge: q.code_challenge, deviceUUID: q.deviceUUID };
      if (this.autoApprove) {
        res.redirect(302, this._grantCode(request, 'admin'));
        return;
      }
      this._sweep();
      const id = randomUUID();
      this.pending.set(id, { ...request, expires: this.now() + pendingLifetimeMs });
      const buttons = demoUsers.map((user) => `<button name="user" value="${user.sub}"><b>${user.firstName} ${user.lastName}</b><br>${user.role}</button>`).join('');
      res.type('html').send(`<!DOCTYPE html><meta charset="utf-8"><title>Sign in</title>`
        + '<style>body{font-family:sans-serif;margin:3em}button{display:block;width:22em;margin:.6em 0;padding:.8em;font-size:1em;text-align:left;cursor:pointer}</style>'
        + '<h1>Sign in to the demo event</h1><p>Choose a demo user; the program receives the sign-in at once.</p>'
        + `<form method="post" action="/oauth/authorize/approve"><input type="hidden" name="request" value="${id}">${buttons}</form>`);
    });

    router.post('/oauth/authorize/approve', (req, res) => {
      const request = this.pending.get(req.body.request);
      const user = demoUsers.find((u) => u.sub === req.body.user);
      if (!request || request.expires < this.now() || !user) {
        res.status(400).type('text/plain').send('unknown sign-in request');
        return;
      }
      this.pending.delete(req.body.request);
      res.redirect(302, this._grantCode(request, user.sub));
    });

    router.post('/oauth/token', async (req, res) => {
      const body = req.body ?? {};
      const fail = (error, description) => res.status(400).json({ error, error_description: description });
      if (body.client_id !== clientId)
        return fail('invalid_client', 'unknown client');
      if (body.grant_type === 'authorization_code') {
        const grant = this.codes.get(body.code);
        this.codes.delete(body.code); // single use
        if (!grant || grant.expires < this.now())
          return fail('invalid_grant', 'unknown or expired code');
        if (grant.redirectUri !== body.redirect_uri)
          return fail('invalid_grant', 'redirect_uri does not match');
        const challenge = base64url(createHash('sha256').update(body.code_verifier ?? '', 'ascii').digest());
        if (challenge !== grant.challenge)
          return fail('invalid_grant', 'code_verifier does not match');
        return res.json(await this.issue(grant.sub));
      }
      if (body.grant_type === 'refresh_token') {
        const sub = await this.verify(body.refresh_token ?? '', 'refresh');
        if (!sub)
          return fail('invalid_grant', 'invalid refresh token');
        return res.json(await this.issue(sub));
      }
      return fail('unsupported_grant_type', 'unsupported grant type');
    });

    // RFC 7009: the answer is 200 whether or not the token was known.
    router.post('/oauth/revoke', async (req, res) => {
      try {
        const { payload } = await jwtVerify(req.body?.token ?? '', this.key, { algorithms: ['HS256'] });
        this.revoked.add(payload.jti);
      } catch {
        // unknown or expired: nothing to revoke
      }
      res.status(200).end();
    });

    return router;
  }
}
