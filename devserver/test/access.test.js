import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { io } from 'socket.io-client';
import { start } from '../index.js';
import { accessToken, admin, form, signIn } from '../testing/sign_in.js';

const timerPrefix = 'com.norvake.timer';

// Opens a link and tells how it ended: 'connected' or the server's refusal.
async function attempt(address, options = {}) {
  const socket = io(address, { transports: ['websocket'], forceNew: true, reconnection: false, ...options });
  const outcome = await new Promise((resolve) => {
    socket.once('connect', () => resolve('connected'));
    socket.once('connect_error', (error) => resolve(`refused: ${error.message}`));
  });
  return { socket, outcome };
}

const bearer = (token) => ({ extraHeaders: { authorization: `Bearer ${token}` } });

describe('who may open links and use the administrator routes', () => {
  let servers;
  let tokens;
  before(async () => {
    servers = await start({ portBase: 0, autoApprove: true });
    tokens = await (await signIn(servers.info)).json();
  });
  after(async () => { await servers.close(); });

  test('every server takes links with a valid access token only', async () => {
    const revoked = await accessToken(servers.info);
    await form(servers.info.revoke, { client_id: 'stavo-desktop', token: revoked, token_type_hint: 'access_token' });
    const cases = [
      ['no token', {}, false],
      ['not a token', bearer('abc'), false],
      ['no "Bearer"', { extraHeaders: { authorization: tokens.access_token } }, false],
      ['a refresh token', bearer(tokens.refresh_token), false],
      ['a revoked token', bearer(revoked), false],
      ['the API server\'s origin without a token', { extraHeaders: { origin: servers.info.api }, auth: { room: 'Hall A' } }, false],
      ['a valid access token', bearer(tokens.access_token), true],
    ];
    for (const address of [servers.info.mainSocket, servers.info.kiosk, servers.info.timerSocket]) {
      for (const [name, options, admitted] of cases) {
        if (address === servers.info.timerSocket && name.startsWith('the API server'))
          continue; // the timer display, below
        const { socket, outcome } = await attempt(address, options);
        socket.close();
        if (admitted)
          assert.equal(outcome, 'connected', `${name} at ${address}`);
        else
          assert.match(outcome, /^refused: /, `${name} at ${address}`);
      }
    }
  });

  test('the timer display links from the page\'s origin, receives its room, and may send nothing', async () => {
    const display = (origin, room) => attempt(servers.info.timerSocket, { extraHeaders: origin ? { origin } : {}, auth: room ? { room } : {} });
    for (const [origin, room] of [['http://127.0.0.1:1', 'Hall A'], [servers.info.api, undefined], [servers.info.api, 7], [undefined, 'Hall A']]) {
      const { socket, outcome } = await display(origin, room);
      socket.close();
      assert.match(outcome, /^refused: /, `origin ${origin}, room ${room}`);
    }
    const { socket: hallA, outcome } = await display(servers.info.api, 'Hall A');
    assert.equal(outcome, 'connected');
    const { socket: hallB } = await display(servers.info.api, 'Hall B');
    const { socket: operator } = await attempt(servers.info.timerSocket, bearer(tokens.access_token));
    const commands = [];
    hallB.on(`${timerPrefix}:update`, (body) => commands.push(['Hall B', body]));
    const received = new Promise((resolve) => hallA.once(`${timerPrefix}:update`, resolve));
    const command = { running: true, presenter: [600, 120] };
    const relayed = await operator.emitWithAck(`${timerPrefix}:notification`, { destinations: ['Hall A'], payload: [command], socketEvent: `${timerPrefix}:update`, sources: ['hall'], tenantCode: null });
    assert.equal(relayed.err, null);
    assert.deepEqual((await received).payload, [command]);

    // The display's own requests are refused: it can neither join another room nor relay.
    for (const [event, body] of [['room:join', { rooms: ['Hall B'], data: null, sources: ['x'] }],
      ['notification', { destinations: ['Hall B'], payload: [{ running: false }], socketEvent: `${timerPrefix}:update`, sources: ['x'], tenantCode: null }]]) {
      const answer = await hallA.emitWithAck(`${timerPrefix}:${event}`, body);
      assert.equal(answer.err.hasError, true, event);
      assert.equal(answer.err.message, 'this link may only receive');
    }
    // Hall B got nothing from Hall A's display; the server's order of delivery is kept, so a
    // command sent now to Hall B arrives as its first.
    const toHallB = new Promise((resolve) => hallB.once(`${timerPrefix}:update`, resolve));
    await operator.emitWithAck(`${timerPrefix}:notification`, { destinations: ['Hall B'], payload: [{ blinking: 1 }], socketEvent: `${timerPrefix}:update`, sources: ['hall'], tenantCode: null });
    await toHallB;
    assert.deepEqual(commands.map(([, body]) => body.payload), [[{ blinking: 1 }]]);
    for (const socket of [hallA, hallB, operator])
      socket.close();
  });

  test('administrator routes need the token of the ready line', async () => {
    assert.match(servers.info.adminToken, /^[A-Za-z0-9_-]{32}$/);
    const route = `${servers.info.admin}/unauthorized-once`;
    for (const authorization of [undefined, 'Bearer wrong', `Bearer ${servers.info.adminToken}x`, servers.info.adminToken, `Bearer ${tokens.access_token}`]) {
      const answer = await fetch(route, { method: 'POST', headers: authorization ? { authorization } : {} });
      assert.equal(answer.status, 401, String(authorization));
    }
    // None of them armed the fault.
    const profile = () => fetch(`${servers.info.api}/api/profile`, { headers: { authorization: `Bearer ${tokens.access_token}` } });
    assert.equal((await profile()).status, 200);
    assert.equal((await admin(servers.info, '/unauthorized-once')).status, 200);
    assert.equal((await profile()).status, 401);
    // The other administrator routes (sockets, chat, objects, uploads, the session room's) alike.
    for (const path of ['sockets/drop', 'sockets/rooms', 'topic-update', 'chat/fault', 'objects/fault', 'requests', 'uploads/fault']) {
      const answer = await fetch(`${servers.info.admin}/${path}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: '{}' });
      assert.equal(answer.status, 401, path);
    }
  });

  test('each run has its own administrator token', async () => {
    const other = await start({ portBase: 0 });
    try {
      assert.notEqual(other.info.adminToken, servers.info.adminToken);
    } finally {
      await other.close();
    }
  });
});
