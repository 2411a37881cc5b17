// What the session room needs of the development servers beyond the sample events:
//
// - "DEMO2000", an event of 2,000 sessions over 5 dates and 20 venues (the session-room benchmark
//   and the demo). Its files are synthetic objects of the object store, named like uploads, so
//   that selecting a session downloads real bytes without anything on disk here.
// - Administrator routes (POST, JSON body), under /admin:
//     /topic-update {eventShortCode, sessionCode, topicId, note?, files?, store?}
//         sends a topic update to the room of the topic's venue on the main socket server, as the
//         Speaker Ready Room does after an upload ("<prefix>:topic:update", payload [topic]);
//         `store` also saves the note and files in the session's copy of the topic, so that a
//         reload shows them. Answers {room, topic}.
//     /session-update {eventShortCode, sessionCode, set}
//         changes fields of a stored session (its times, say), as the organisers do during the day.
//         Answers {session}.
//     /sockets/rooms
//         the rooms of every socket server with their member count, the sockets' own rooms left
//         out: {main: {"Hall A": 1}, timer: {...}}.

import express from 'express';
import { makeConfiguration, makeRegistrations, tenantCode } from './sample_data.js';
import { mainPrefix } from './socket_servers.js';

export const largeEventCode = 'DEMO2000';
const largeEventSessions = 2000;
const largeEventDates = ['2026-06-01', '2026-06-02', '2026-06-03', '2026-06-04', '2026-06-05'];
const largeEventVenues = Array.from({ length: 20 }, (_, i) => ({ id: `lv${i + 1}`, name: `Room ${String(i + 1).padStart(2, '0')}` }));
const themes = ['Structural heart', 'Heart failure', 'Imaging', 'Arrhythmia', 'Prevention', 'Valves', 'Paediatrics'];

function speaker(n) {
  const first = ['Ana', 'Ben', 'Chen', 'Dara', 'Eli', 'Femi', 'Gil', 'Hana'][n % 8];
  const last = ['Lee', 'Moreau', 'Wang', 'Okafor', 'Silva', 'Novak', 'Ito', 'Berg'][(n * 3) % 8];
  return { id: `lp${n}`, barcode: String(50000 + n), firstName: first, lastName: last, title: n % 3 === 0 ? 'Prof.' : 'Dr.',
    displayName: `${first} ${last}`, email: `${first.toLowerCase()}.${last.toLowerCase()}@demo.invalid`,
    institution: { name: 'University Hospital', department: 'Cardiology', position: null } };
}

// The 2,000 sessions: 4 topics each, one in three without files, files of 200 kB to 2 MB.
export function makeLargeSessions(objectStoreAddress) {
  const sessions = [];
  for (let s = 0; s < largeEventSessions; s++) {
    const date = largeEventDates[s % largeEventDates.length];
    const venue = largeEventVenues[Math.floor(s / largeEventDates.length) % largeEventVenues.length];
    const slot = Math.floor(s / (largeEventDates.length * largeEventVenues.length));
    const hour = 7 + (slot % 14);
    const code = `${largeEventCode}-S${String(s + 1).padStart(4, '0')}`;
    const topics = [];
    for (let t = 0; t < 4; t++) {
      const id = `${largeEventCode}-T${String(s * 4 + t + 1).padStart(5, '0')}`;
      const sequence = String(t + 1).padStart(2, '0');
      const size = 200_000 + ((s * 4 + t) % 10) * 200_000;
      const name = `${code}/${sequence}.20260520-100000.${id}.pdf`;
      const files = (s + t) % 3 === 0 ? [] : [{ active: true, deleted: false, _id: `${id}-F1`, created: '2026-05-20T10:00:00.000Z',
        fullpath: `${objectStoreAddress}/stavo/synthetic/${size}-${id}.bin`, name }];
      const person = speaker(s * 4 + t);
      topics.push({
        _id: id, id, speaker: person, speakerId: person.barcode, active: true, newVersion: false, sessionId: `ls${s + 1}`, topicId: id,
        date, eventShortCode: largeEventCode, sessionCode: code, type: 'talk', theme: themes[s % themes.length], venueId: venue.id,
        venue: venue.name, name: `${themes[s % themes.length]}: talk ${t + 1}`, startTime: `${hour}:${String(t * 15).padStart(2, '0')}`,
        endTime: `${hour}:${String(t * 15 + 12).padStart(2, '0')}`, sequence: t + 1, duration: 12, questionDuration: 3,
        uploadedTime: files.length ? '2026-05-20T10:00:00.000Z' : null, note: t === 1 ? 'Clicker on the lectern' : null, files,
        allowRecord: true, consent: true,
      });
    }
    sessions.push({
      _id: `ls${s + 1}`, code, startTime: `${hour}:00`, endTime: `${hour}:59`, date, eventShortCode: largeEventCode,
      chairmans: [speaker(90000 + s)], panelists: [], category: 'Scientific', populateTopics: topics, remark: s % 5 === 0 ? 'Live streamed' : null,
      remarks: [], subspecialty: 'Cardiology', type: 'session', theme: themes[s % themes.length], sypnosis: null,
      venueId: venue.id, venue: venue.name, url: null,
    });
  }
  return sessions;
}

// Adds the large event to the event API.
export function addLargeEvent(eventApi, addresses) {
  eventApi.configurations.set(largeEventCode, [makeConfiguration({ id: `cfg-${largeEventCode}`, eventShortCode: largeEventCode, engine: 's3', addresses })]);
  const sessions = makeLargeSessions(addresses.objectStore);
  eventApi.resources.sessions.push(...sessions);
  eventApi.resources.topics.push(...sessions.flatMap((s) => s.populateTopics));
  eventApi.resources.registrations.push(...makeRegistrations(largeEventCode));
}

function roomsOf(server) {
  const rooms = {};
  for (const [room, members] of server.io.of('/').adapter.rooms) {
    if (!members.has(room))
      rooms[room] = members.size;
  }
  return rooms;
}

// The routes above, as a router to mount at /admin.
export function sessionRoomAdminRoutes(eventApi, sockets) {
  const admin = express.Router();
  admin.use(express.json({ limit: '1mb' }));
  admin.post('/topic-update', (req, res) => {
    const { eventShortCode, sessionCode, topicId, note, files, store } = req.body ?? {};
    const session = eventApi.resources.sessions.find((s) => s.code === sessionCode && (!eventShortCode || s.eventShortCode === eventShortCode));
    const topic = session?.populateTopics.find((t) => t._id === topicId || t.id === topicId);
    if (!topic)
      return res.status(404).json({ message: 'Topic not found' });
    const updated = { ...topic, note: note === undefined ? topic.note : note, files: files === undefined ? topic.files : files };
    if (store) {
      Object.assign(topic, { note: updated.note, files: updated.files });
      const stored = eventApi.resources.topics.find((t) => t._id === topic._id && t.eventShortCode === session.eventShortCode);
      if (stored)
        Object.assign(stored, { note: updated.note, files: updated.files });
    }
    const room = session.venue || 'Unknown Venue';
    const socketEvent = `${mainPrefix}:topic:update`;
    sockets.main.io.to([room]).emit(socketEvent, { destinations: [room], payload: [updated], socketEvent, sources: ['devserver-admin'], tenantCode });
    res.json({ room, topic: updated });
  });
  admin.post('/session-update', (req, res) => {
    const { eventShortCode, sessionCode, set } = req.body ?? {};
    const session = eventApi.resources.sessions.find((s) => s.code === sessionCode && (!eventShortCode || s.eventShortCode === eventShortCode));
    if (!session || typeof set !== 'object' || set === null)
      return res.status(404).json({ message: 'Session not found' });
    Object.assign(session, set);
    res.json({ session });
  });
  admin.post('/sockets/rooms', (req, res) => {
    res.json(Object.fromEntries(Object.entries(sockets).map(([name, server]) => [name, roomsOf(server)])));
  });
  return admin;
}
