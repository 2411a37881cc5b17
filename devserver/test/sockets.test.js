import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { io } from 'socket.io-client';
import { start } from '../index.js';
import { accessToken, admin } from '../testing/sign_in.js';

const prefix = 'com.norvake.stavoApp';

// A client link as the program opens one: WebSocket only, the access token in its header, requests
// with acknowledgements.
async function link(address, token) {
  const socket = io(address, { transports: ['websocket'], forceNew: true, extraHeaders: { authorization: `Bearer ${token}` } });
  await new Promise((resolve, reject) => { socket.once('connect', resolve); socket.once('connect_error', reject); });
  socket.request = (event, body) => new Promise((resolve) => socket.emit(`${prefix}:${event}`, body, resolve));
  return socket;
}

function nextEvent(socket, event, ms = 1000) {
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(null), ms);
    socket.once(event, (value) => { clearTimeout(timer); resolve(value); });
  });
}

describe('socket servers', () => {
  let servers;
  let hall;
  let otherHall;
  let readyRoom;
  let token;
  before(async () => {
    servers = await start({ portBase: 0, autoApprove: true });
    token = await accessToken(servers.info);
    [hall, otherHall, readyRoom] = await Promise.all([1, 2, 3].map(() => link(servers.info.mainSocket, token)));
    for (const [socket, room] of [[hall, 'Hall A'], [otherHall, 'Hall B'], [readyRoom, 'Speaker Ready Room']]) {
      const ack = await socket.request('room:join', { rooms: [room], data: null, sources: ['uuid'] });
      assert.equal(ack.err, null);
    }
  });
  after(async () => {
    for (const socket of [hall, otherHall, readyRoom])
      socket.close();
    await servers.close();
  });

  test('a chat notification reaches the room it names and no other', async () => {
    const message = { id: 'm1', from: 'Speaker Ready Room', content: 'Hello Hall A', destinations: ['Hall A'], created: Date.now() };
    const inHall = nextEvent(hall, `${prefix}:chat`);
    const elsewhere = nextEvent(otherHall, `${prefix}:chat`, 300);
    const ack = await readyRoom.request('notification', { destinations: [], payload: [message], socketEvent: `${prefix}:chat`, sources: ['srr-uuid'], tenantCode: null });
    assert.equal(ack.err, null);
    assert.deepEqual(ack.data[0].payload, [message]);
    assert.deepEqual(await inHall, { sources: ['srr-uuid'], payload: [message] });
    assert.equal(await elsewhere, null);
  });

  test('the chat acknowledgement lists only messages that reached a client of their rooms', async () => {
    const reached = { id: 'm2', from: 'Speaker Ready Room', content: 'to B', destinations: ['Hall B'], created: 1 };
    const empty = { id: 'm3', from: 'Speaker Ready Room', content: 'to nobody', destinations: ['Hall Z'], created: 2 };
    const self = { id: 'm4', from: 'Speaker Ready Room', content: 'to itself only', destinations: ['Speaker Ready Room'], created: 3 };
    const ack = await readyRoom.request('notification', { destinations: [], payload: [reached, empty, self], socketEvent: `${prefix}:chat`, sources: ['srr-uuid'], tenantCode: null });
    assert.equal(ack.err, null);
    assert.deepEqual(ack.data[0].payload, [reached]);
  });

  test('chat faults hold back, drop or fail the acknowledgement until cleared', async () => {
    const chatFault = (path, body = {}) => admin(servers.info, path, body);
    const send = (id) => {
      const message = { id, from: 'Speaker Ready Room', content: id, destinations: ['Hall A'], created: 4 };
      return readyRoom.request('notification', { destinations: [], payload: [message], socketEvent: `${prefix}:chat`, sources: ['srr-uuid'], tenantCode: null });
    };
    try {
      await chatFault('chat/fault', { fail: true });
      assert.equal((await send('f1')).err.hasError, true);
      await chatFault('chat/fault', { drop: true });
      const inHall = nextEvent(hall, `${prefix}:chat`);
      const dropped = await Promise.race([send('f2'), new Promise((resolve) => setTimeout(() => resolve('none'), 400))]);
      assert.equal(dropped, 'none');
      assert.equal((await inHall).payload[0].id, 'f2', 'a dropped acknowledgement still relays the message');
      await chatFault('chat/fault', { delayMilliseconds: 300 });
      const started = Date.now();
      assert.equal((await send('f3')).data[0].payload[0].id, 'f3');
      assert.ok(Date.now() - started >= 290);
    } finally {
      await chatFault('chat/clear-faults');
    }
    assert.equal((await send('f4')).err, null);
  });

  test('join faults hold back or ignore the room joins of one server until cleared', async () => {
    const joinFault = (path, body = {}) => admin(servers.info, path, body);
    const timer = await link(servers.info.timerSocket, token);
    timer.request = (event, body) => new Promise((resolve) => timer.emit(`com.norvake.timer:${event}`, body, resolve));
    const join = (room) => timer.request('room:join', { rooms: [room], data: null, sources: ['uuid'] });
    const members = async (room) => (await (await joinFault('sockets/rooms')).json()).timer[room] ?? 0;
    try {
      assert.equal((await joinFault('sockets/join-fault', { server: 'kiosk' })).status, 400);
      await joinFault('sockets/join-fault', { server: 'timer', drop: true });
      const ignored = await Promise.race([join('Hall D'), new Promise((resolve) => setTimeout(() => resolve('none'), 400))]);
      assert.equal(ignored, 'none');
      assert.equal(await members('Hall D'), 0);
      await joinFault('sockets/join-fault', { server: 'timer', delayMilliseconds: 300 });
      const started = Date.now();
      const held = join('Hall E');
      assert.equal(await members('Hall E'), 0, 'a held join is not made before its answer');
      assert.equal((await held).err, null);
      assert.ok(Date.now() - started >= 290);
      assert.equal(await members('Hall E'), 1);
      // The main server is not affected.
      assert.equal((await hall.request('room:join', { rooms: ['Hall A'], data: null, sources: ['uuid'] })).err, null);
    } finally {
      await joinFault('sockets/join-fault', { server: 'timer' });
    }
    assert.equal((await join('Hall F')).err, null);
    timer.close();
  });

  test('a topic update is relayed to the venue under its socket event', async () => {
    const update = { sessionCode: 'DEMO2026-S01', id: 'DEMO2026-T001', note: 'new', files: [] };
    const received = nextEvent(hall, `${prefix}:topic:update`);
    await readyRoom.request('notification', { destinations: ['Hall A'], payload: [update], socketEvent: `${prefix}:topic:update`, sources: ['x'], tenantCode: null });
    assert.deepEqual((await received).payload, [update]);
  });

  test('after leaving, a room no longer receives; malformed requests fail in the acknowledgement', async () => {
    assert.equal((await otherHall.request('room:leave', { rooms: ['Hall B'], sources: ['x'] })).err, null);
    const received = nextEvent(otherHall, `${prefix}:topic:update`, 300);
    await readyRoom.request('notification', { destinations: ['Hall B'], payload: [{}], socketEvent: `${prefix}:topic:update`, sources: [], tenantCode: null });
    assert.equal(await received, null);
    const bad = await hall.request('room:join', { rooms: 'Hall A' });
    assert.equal(bad.err.hasError, true);
  });

  test('a notification under a name the server keeps for itself is refused, and the server goes on', async () => {
    for (const name of ['connect', 'connect_error', 'disconnect', 'disconnecting', 'newListener', 'removeListener']) {
      const ack = await readyRoom.request('notification', { destinations: ['Hall A'], payload: [{}], socketEvent: name, sources: ['x'], tenantCode: null });
      assert.equal(ack.err?.hasError, true, name);
      assert.match(ack.err.message, /reserved/);
    }
    const received = nextEvent(hall, `${prefix}:topic:update`);
    const ack = await readyRoom.request('notification', { destinations: ['Hall A'], payload: [{ id: 't2' }], socketEvent: `${prefix}:topic:update`, sources: ['x'], tenantCode: null });
    assert.equal(ack.err, null);
    assert.deepEqual((await received).payload, [{ id: 't2' }]);
  });

  test('a restarted server is found again by its clients', async () => {
    const back = new Promise((resolve) => hall.once('connect', resolve));
    await admin(servers.info, '/sockets/restart', { downMilliseconds: 200 });
    await back;
    assert.equal((await hall.request('room:join', { rooms: ['Hall A'], data: null, sources: ['uuid'] })).err, null);
  });

  test('the kiosk namespace accepts the panel link', async () => {
    const panel = await link(servers.info.kiosk, token);
    panel.close();
  });
});
