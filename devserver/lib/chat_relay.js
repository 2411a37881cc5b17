// Chat on the main server: a notification whose event ends in ":chat" and that names no
// destinations carries messages that each name their rooms. Every message goes to the clients in
// its rooms as "<prefix>:chat" {sources, payload}; the acknowledgement lists under
// data[0].payload only the messages that reached at least one client other than the sender, so a
// message to a room nobody is in is not reported delivered.
//
// Faults for tests (see the admin routes): `delayMilliseconds` holds each acknowledgement back,
// `drop` sends none (the messages are still relayed, as when an acknowledgement is lost), `fail`
// answers with an error instead.

export class ChatRelay {
  constructor(prefix) {
    this.prefix = prefix;
    this.clearFaults();
  }

  setFaults({ delayMilliseconds = 0, drop = false, fail = false } = {}) {
    this.faults = { delayMilliseconds: Number(delayMilliseconds) || 0, drop: Boolean(drop), fail: Boolean(fail) };
  }

  clearFaults() {
    this.faults = { delayMilliseconds: 0, drop: false, fail: false };
  }

  static isChat(body) {
    return (body.destinations ?? []).length === 0 && typeof body.socketEvent === 'string' && body.socketEvent.endsWith(':chat');
  }

  // Relays the messages of `body` from `socket` and answers `reply` as the faults say.
  relay(io, socket, body, reply, { acknowledgement, failure }) {
    const sources = Array.isArray(body.sources) ? body.sources : [];
    const messages = Array.isArray(body.payload) ? body.payload.filter((m) => m && typeof m === 'object' && !Array.isArray(m)) : [];
    const byRoom = new Map();
    for (const message of messages) {
      const rooms = Array.isArray(message.destinations) ? message.destinations.filter((room) => typeof room === 'string') : [];
      for (const room of new Set(rooms))
        byRoom.set(room, [...(byRoom.get(room) ?? []), message]);
    }
    const delivered = new Set();
    for (const [room, roomMessages] of byRoom) {
      const members = io.of('/').adapter.rooms.get(room);
      const others = members ? [...members].filter((id) => id !== socket.id) : [];
      if (others.length === 0)
        continue;
      io.to(others).emit(`${this.prefix}:chat`, { sources, payload: roomMessages });
      for (const message of roomMessages)
        delivered.add(message);
    }
    const { delayMilliseconds, drop, fail } = this.faults;
    if (drop)
      return;
    const answer = fail
      ? failure('chat relay failed')
      : acknowledgement([{ payload: messages.filter((m) => delivered.has(m)) }], 'delivered');
    if (delayMilliseconds > 0)
      setTimeout(() => reply(answer), delayMilliseconds);
    else
      reply(answer);
  }
}
