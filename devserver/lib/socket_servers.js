// The Socket.IO servers: the main server (rooms, chat, topic updates) with the kiosk namespace, and
// the timer server. Requests arrive as "<prefix>:room:join", "<prefix>:room:leave" and
// "<prefix>:notification", each with one object and an acknowledgement in the SocketApiResponse form.

import { once } from 'node:events';
import { createServer } from 'node:http';
import { Server } from 'socket.io';
import { ChatRelay } from './chat_relay.js';
import { receiveOnlyText } from './socket_access.js';

export const mainPrefix = 'com.norvake.stavoApp';
export const timerPrefix = 'com.norvake.timer';
export const kioskNamespace = '/com.norvake.kiosk';

function acknowledgement(data = [], message = 'ok') {
  const now = Date.now();
  return { data, isNew: false, message, total: data.length, version: '1', err: null, timestampBegin: now, timestampEnd: now };
}

function failure(message) {
  return { ...acknowledgement([], message), err: { hasError: true, message } };
}

// Names the socket.io server keeps for itself: relaying under one of them throws.
const reservedEvents = new Set(['connect', 'connect_error', 'disconnect', 'disconnecting', 'newListener', 'removeListener']);

function roomList(rooms) {
  return Array.isArray(rooms) && rooms.every((room) => typeof room === 'string') ? rooms : null;
}

// One Socket.IO server on its own port, speaking the requests under `prefix`. `access` is the
// middleware that admits links (socket_access.js), on every namespace.
export class SocketServer {
  constructor({ prefix, port, host = '127.0.0.1', withKiosk = false, access }) {
    this.prefix = prefix;
    this.port = port;
    this.host = host;
    this.withKiosk = withKiosk;
    this.chat = new ChatRelay(prefix);
    this.access = access;
    this.clearJoinFaults();
  }

  // Faults for tests: `delayMilliseconds` holds each room join (and its acknowledgement) back,
  // `drop` ignores joins altogether, until cleared.
  setJoinFaults({ delayMilliseconds = 0, drop = false } = {}) {
    this.joinFaults = { delayMilliseconds: Number(delayMilliseconds) || 0, drop: Boolean(drop) };
  }

  clearJoinFaults() {
    this.joinFaults = { delayMilliseconds: 0, drop: false };
  }

  async start() {
    this.http = createServer((req, res) => { res.writeHead(404).end(); });
    this.connections = new Set();
    this.http.on('connection', (connection) => {
      this.connections.add(connection);
      connection.once('close', () => this.connections.delete(connection));
    });
    this.io = new Server(this.http, { transports: ['websocket', 'polling'] });
    for (const namespace of this._namespaces())
      namespace.use(this.access);
    this.io.on('connection', (socket) => this._serve(socket));
    if (this.withKiosk)
      this.io.of(kioskNamespace).on('connection', () => {});
    this.http.listen(this.port, this.host);
    await once(this.http, 'listening');
    this.port = this.http.address().port;
    return this;
  }

  get address() {
    return `http://${this.host}:${this.port}`;
  }

  _namespaces() {
    return [this.io.of('/'), ...(this.withKiosk ? [this.io.of(kioskNamespace)] : [])];
  }

  _serve(socket) {
    if (socket.data.receiveOnly)
      return this._serveDisplay(socket);
    const on = (event, handler) => socket.on(`${this.prefix}:${event}`, (body, ack) => {
      const reply = typeof ack === 'function' ? ack : () => {};
      if (typeof body !== 'object' || body === null)
        return reply(failure('the request must be one JSON object'));
      handler(body, reply);
    });
    on('room:join', (body, reply) => {
      const rooms = roomList(body.rooms);
      if (!rooms)
        return reply(failure('"rooms" must be a list of texts'));
      const { delayMilliseconds, drop } = this.joinFaults;
      if (drop)
        return;
      const join = () => {
        // A socket gone meanwhile joins nothing: it would stay a member of the rooms for ever.
        if (!socket.connected)
          return;
        socket.join(rooms);
        reply(acknowledgement([{ rooms }], 'joined'));
      };
      if (delayMilliseconds > 0)
        setTimeout(join, delayMilliseconds);
      else
        join();
    });
    on('room:leave', (body, reply) => {
      const rooms = roomList(body.rooms);
      if (!rooms)
        return reply(failure('"rooms" must be a list of texts'));
      for (const room of rooms)
        socket.leave(room);
      reply(acknowledgement([{ rooms }], 'left'));
    });
    on('notification', (body, reply) => this._notify(socket, body, reply));
    // For client tests: any request under "<prefix>:echo:" is acknowledged with the "payload" it
    // carries, object or not.
    socket.onAny((event, body, ack) => {
      if (event.startsWith(`${this.prefix}:echo:`) && typeof ack === 'function')
        ack(body?.payload ?? null);
    });
  }

  // A timer display: in its room, every request refused.
  _serveDisplay(socket) {
    socket.join(socket.data.displayRoom);
    socket.onAny((...args) => {
      const ack = args.at(-1);
      if (typeof ack === 'function')
        ack(failure(receiveOnlyText));
    });
  }

  _notify(socket, body, reply) {
    const destinations = roomList(body.destinations ?? []);
    if (!destinations || typeof body.socketEvent !== 'string')
      return reply(failure('"destinations" and "socketEvent" are required'));
    if (reservedEvents.has(body.socketEvent))
      return reply(failure(`"${body.socketEvent}" is reserved by the server`));
    if (ChatRelay.isChat(body))
      return this.chat.relay(this.io, socket, body, reply, { acknowledgement, failure });
    const sources = Array.isArray(body.sources) ? body.sources : [];
    if (destinations.length > 0)
      this.io.to(destinations).emit(body.socketEvent, { ...body, sources });
    reply(acknowledgement([{ destinations }], 'relayed'));
  }

  // Faults for tests: every connection is cut as a network loss would (not a server-side
  // disconnect, after which clients would not reconnect); the clients reconnect by themselves.
  dropConnections() {
    for (const namespace of this._namespaces())
      for (const socket of namespace.sockets.values())
        socket.conn.close();
  }

  // Faults for tests: the server goes away and comes back on the same port.
  async restart(downMilliseconds = 500) {
    // Cut, not disconnected: the clients take it for a lost server and keep trying.
    this.dropConnections();
    await new Promise((resolve) => this.io.close(() => resolve()));
    await new Promise((resolve) => setTimeout(resolve, downMilliseconds));
    await this.start();
  }

  // Stops as a redeployment does: every connection cut at once, without a server-side disconnect and
  // without waiting for the clients, which keep trying and find the servers again once they are back.
  async stop() {
    const closed = new Promise((resolve) => this.io.close(() => resolve()));
    for (const connection of this.connections)
      connection.destroy();
    await closed;
  }
}
