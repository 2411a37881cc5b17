import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { io } from 'socket.io-client';
import { start } from '../index.js';
import { accessToken, admin } from '../testing/sign_in.js';

const prefix = 'com.norvake.stavoApp';

async function post(servers, path, body = {}) {
  const response = await admin(servers.info, path, body);
  return { status: response.status, body: await response.json() };
}

describe('session room routes', () => {
  let servers;
  let hall;
  before(async () => {
    servers = await start({ portBase: 0, autoApprove: true });
    const token = await accessToken(servers.info);
    hall = io(servers.info.mainSocket, { transports: ['websocket'], forceNew: true, extraHeaders: { authorization: `Bearer ${token}` } });
    await new Promise((resolve) => hall.once('connect', resolve));
    await new Promise((resolve) => hall.emit(`${prefix}:room:join`, { rooms: ['Hall A'], data: null, sources: ['x'] }, resolve));
  });
  after(async () => {
    hall.close();
    await servers.close();
  });

  test('the large event has 2,000 sessions over several dates and venues', () => {
    const sessions = servers.eventApi.resources.sessions.filter((s) => s.eventShortCode === 'DEMO2000');
    assert.equal(sessions.length, 2000);
    assert.ok(new Set(sessions.map((s) => s.date)).size >= 5);
    assert.ok(new Set(sessions.map((s) => s.venue)).size >= 20);
    assert.ok(servers.eventApi.configurations.has('DEMO2000'));
  });

  test('room membership is read back, the sockets\' own rooms left out', async () => {
    const { body } = await post(servers, 'sockets/rooms');
    assert.deepEqual(body.main, { 'Hall A': 1 });
    assert.deepEqual(body.timer, {});
  });

  test('a topic update reaches the venue\'s room; "store" keeps it in the session', async () => {
    const received = new Promise((resolve) => hall.once(`${prefix}:topic:update`, resolve));
    const { status, body } = await post(servers, 'topic-update', { eventShortCode: 'DEMO2026', sessionCode: 'DEMO2026-S01', topicId: 'DEMO2026-T001', note: 'changed', store: true });
    assert.equal(status, 200);
    assert.equal(body.room, 'Hall A');
    const update = await received;
    assert.equal(update.payload[0].id, 'DEMO2026-T001');
    assert.equal(update.payload[0].note, 'changed');
    const session = servers.eventApi.resources.sessions.find((s) => s.code === 'DEMO2026-S01');
    assert.equal(session.populateTopics[0].note, 'changed');
    assert.equal((await post(servers, 'topic-update', { sessionCode: 'NOPE', topicId: 'x' })).status, 404);
  });

  test('a session\'s fields change as the organisers change them', async () => {
    const { status } = await post(servers, 'session-update', { eventShortCode: 'DEMO2026', sessionCode: 'DEMO2026-S02', set: { startTime: '07:05' } });
    assert.equal(status, 200);
    assert.equal(servers.eventApi.resources.sessions.find((s) => s.code === 'DEMO2026-S02').startTime, '07:05');
    assert.equal((await post(servers, 'session-update', { sessionCode: 'NOPE', set: {} })).status, 404);
  });
});
