// The event's HTTP API: event-ID documents, configurations, sessions, topics, registrations and the
// profile. Resources answer envelopes {"data", "total"}; errors carry a readable text in the shape
// configured for the route ("message", "errors" then "message", or "err" then "message").

import express from 'express';
import { makeConfiguration, makeRegistrations, makeSessions, tenantCode } from './sample_data.js';
import { timerPage } from './timer_page.js';
import { timerPrefix } from './socket_servers.js';
import { downloadAdminRoutes } from './download_admin.js';
import { uploadAdminRoutes } from './upload_admin.js';
import { addSpeakerDemo, speakerDemoRoutes } from './speaker_demo.js';
import { writeTopic } from './topic_writes.js';
import { adminAccess } from './admin_access.js';

export const sampleEvents = ['DEMO2026', 'DEMO2026M'];

function envelope(records, total = records.length) {
  return { data: records, total };
}

function errorBody(style, message) {
  if (style === 'errors')
    return { errors: { message } };
  if (style === 'err')
    return { err: { message } };
  return { message };
}

export class EventApi {
  constructor({ identity, addresses, objectStore, sockets = {}, adminToken }) {
    this.identity = identity;
    this.adminToken = adminToken;
    this.objectStore = objectStore;
    this.sockets = sockets;
    this.addresses = addresses;
    this.faults = { unauthorizedOnce: false, fail: new Map(), errorStyle: new Map() };
    this.configurations = new Map();
    this.resources = { sessions: [], topics: [], registrations: [] };
    for (const [index, code] of sampleEvents.entries()) {
      const config = makeConfiguration({ id: `cfg-${code}`, eventShortCode: code, engine: index === 1 ? 'minio' : 's3', addresses });
      this.configurations.set(code, [config]);
      const sessions = makeSessions(code, `${addresses.objectStore}/stavo/${code}`);
      this.sampleObjectKeys = [...(this.sampleObjectKeys ?? []), ...sessions.flatMap((s) => s.populateTopics.flatMap((t) => t.files.map((f) => objectStore?.keyOf(f.fullpath)).filter(Boolean)))];
      this.resources.sessions.push(...sessions);
      this.resources.topics.push(...sessions.flatMap((s) => s.populateTopics.map((t) => ({ ...t, speakerId: t.speaker.barcode }))));
      this.resources.registrations.push(...makeRegistrations(code));
    }
    // Broken configurations for tests.
    const twice = makeConfiguration({ id: 'cfg-TWICE', eventShortCode: 'TWICE', engine: 's3', addresses });
    this.configurations.set('BROKEN2', [twice, { ...twice, id: 'cfg-TWICE-2' }]);
    const noId = makeConfiguration({ id: 'x', eventShortCode: 'NOID', engine: 's3', addresses });
    delete noId.id;
    this.configurations.set('NOID', [noId]);
    addSpeakerDemo(this, addresses, sampleEvents);
  }

  _error(req, res, status, message) {
    res.status(status).json(errorBody(this.faults.errorStyle.get(req.path) ?? 'message', message));
  }

  // Requires a valid bearer access token; answers 401 otherwise.
  _authenticated() {
    return async (req, res, next) => {
      if (this.faults.unauthorizedOnce) {
        this.faults.unauthorizedOnce = false;
        return this._error(req, res, 401, 'Unauthorized');
      }
      const header = req.get('authorization') ?? '';
      const sub = header.startsWith('Bearer ') ? await this.identity.verify(header.slice(7), 'access') : null;
      if (!sub)
        return this._error(req, res, 401, 'Unauthorized');
      req.user = sub;
      const failure = this.faults.fail.get(req.path);
      if (failure)
        return this._error(req, res, failure.status, failure.message);
      next();
    };
  }

  _select(name, query) {
    let records = this.resources[name];
    const filters = {
      eventShortCode: (r, v) => r.eventShortCode === v,
      tenantCode: (r, v) => (r.tenantCode ?? tenantCode) === v, // every sample record is of the one tenant
      sessionId: (r, v) => r._id === v,
      speakerId: (r, v) => r.speakerId === v,
      active: (r, v) => String(r.active) === v,
      eventRegistrationCode: (r, v) => r.eventRegistrationCode === v,
      presenter: (r, v) => `${r.firstName} ${r.lastName}`.toLowerCase().includes(String(v).toLowerCase()),
    };
    for (const [key, test] of Object.entries(filters)) {
      if (query[key] !== undefined)
        records = records.filter((r) => test(r, query[key]));
    }
    return records;
  }

  _resource(router, path, name) {
    router.get(path, (req, res) => {
      const all = this._select(name, req.query);
      const size = Number(req.query.qPageSize ?? 0);
      const page = Number(req.query.qPage ?? 1);
      res.json(size > 0 ? envelope(all.slice((page - 1) * size, page * size), all.length) : envelope(all));
    });
    router.get(`${path}/:id`, (req, res) => {
      const found = this._select(name, req.query).filter((r) => r._id === req.params.id || r.id === req.params.id);
      res.json(envelope(found));
    });
    router.post(path, (req, res) => {
      // Anything but objects would break every later read of the resource.
      if (!Array.isArray(req.body) || !req.body.every((r) => typeof r === 'object' && r !== null && !Array.isArray(r)))
        return this._error(req, res, 400, 'a list of records is expected');
      this.resources[name].push(...req.body);
      res.json(envelope(req.body));
    });
  }

  router() {
    const router = express.Router();
    router.use(express.json({ limit: '10mb' }));

    router.get('/eventid/:file', (req, res) => {
      const id = req.params.file.replace(/\.json$/, '');
      if (!req.params.file.endsWith('.json') || !this.configurations.has(id))
        return res.status(404).json({ message: `Unknown event ID ${id}` });
      res.json({ url: `${this.addresses.api}/config/${id}` });
    });
    router.get('/timer', (req, res) => res.type('html').send(timerPage({ timerSocket: this.addresses.timerSocket, prefix: timerPrefix })));
    router.get('/hints.html', (req, res) => res.type('html').send('<!DOCTYPE html><title>Upload hints</title><h1>Upload hints</h1>'
      + '<p>Upload the final version of your slides as PDF or PPTX. Embedded videos should be MP4.</p>'));
    speakerDemoRoutes(router);
    router.get('/config/:id', (req, res) => {
      const records = this.configurations.get(req.params.id);
      if (!records)
        return res.status(404).json({ message: 'Unknown configuration' });
      res.json(envelope(records));
    });

    const api = express.Router();
    api.use(this._authenticated());
    this._resource(api, '/sessions', 'sessions');
    this._resource(api, '/topics', 'topics');
    this._resource(api, '/registrations', 'registrations');
    api.put('/topics/:id', (req, res) => {
      if (typeof req.body !== 'object' || req.body === null || Array.isArray(req.body))
        return this._error(req, res, 400, 'a topic object is expected');
      const topic = writeTopic(this.resources, req.params.id, req.body);
      if (!topic)
        return this._error(req, res, 404, 'Topic not found');
      res.json(envelope([topic]));
    });
    // A pre-signed PUT address for one object: {"additionalData": {"name", "folderName",
    // "contentType", "operation"}, "minio"?, "service"}. Signed in only: otherwise anyone could upload.
    api.post('/upload-url', async (req, res) => {
      const data = req.body?.additionalData;
      const valid = (text) => typeof text === 'string' && text.length > 0;
      if (!data || !valid(data.name) || !valid(data.folderName) || !valid(data.contentType) || data.operation !== 'putObject')
        return this._error(req, res, 400, 'additionalData with name, folderName, contentType and operation putObject is expected');
      if (this.objectStore.uploadFaults.answerAddressRequest(req, res))
        return;
      const key = `stavo/${data.folderName}/${data.name}`;
      if (key.split('/').some((part) => part === '..' || part === ''))
        return this._error(req, res, 400, 'invalid object name');
      res.json({ url: await this.objectStore.presignPut(key, data.contentType, req.body.expiresIn) });
    });
    api.get('/profile', (req, res) => {
      const eventShortCode = req.query.eventShortCode ?? 'DEMO2026';
      const registration = this.resources.registrations.find((r) => r.oAuthIntegratorCode === req.user && r.eventShortCode === eventShortCode);
      if (!registration)
        return this._error(req, res, 404, 'No registration for this user');
      res.json(registration);
    });
    router.use('/api', api);

    // Fault injection for tests.
    const admin = express.Router();
    admin.use(adminAccess(this.adminToken));
    admin.post('/unauthorized-once', (req, res) => { this.faults.unauthorizedOnce = true; res.json({ ok: true }); });
    admin.post('/fail', (req, res) => {
      const { path, status = 500, message = 'Injected failure' } = req.body ?? {};
      if (status === 0) this.faults.fail.delete(path); else this.faults.fail.set(path, { status, message });
      res.json({ ok: true });
    });
    admin.post('/error-style', (req, res) => { this.faults.errorStyle.set(req.body.path, req.body.style); res.json({ ok: true }); });
    admin.post('/token-lifetimes', (req, res) => {
      this.identity.accessTtlSeconds = req.body.accessTtlSeconds ?? this.identity.accessTtlSeconds;
      this.identity.refreshTtlSeconds = req.body.refreshTtlSeconds ?? this.identity.refreshTtlSeconds;
      res.json({ ok: true });
    });
    admin.post('/downloads', (req, res) => {
      const faults = this.objectStore.faults;
      faults.slowDownloadBytesPerSecond = Number(req.body?.slowBytesPerSecond ?? 0);
      faults.failDownloads = Boolean(req.body?.fail);
      faults.cutDownloadsHalfWay = Boolean(req.body?.cutHalfWay);
      res.json({ ok: true });
    });
    admin.post('/sockets/drop', (req, res) => {
      for (const server of Object.values(this.sockets))
        server.dropConnections();
      res.json({ ok: true });
    });
    admin.post('/sockets/restart', async (req, res) => {
      // {server: "main" | "timer"} restarts that one only.
      const chosen = req.body?.server ? [this.sockets[req.body.server]].filter(Boolean) : Object.values(this.sockets);
      await Promise.all(chosen.map((server) => server.restart(Number(req.body?.downMilliseconds ?? 500))));
      res.json({ ok: true });
    });
    // Chat acknowledgements of the main server: {delayMilliseconds, drop, fail} until cleared.
    admin.post('/chat/fault', (req, res) => {
      this.sockets.main.chat.setFaults(req.body ?? {});
      res.json({ ok: true, faults: this.sockets.main.chat.faults });
    });
    admin.post('/chat/clear-faults', (req, res) => {
      this.sockets.main.chat.clearFaults();
      res.json({ ok: true });
    });
    // Room joins of one socket server: {server: "main" | "timer", delayMilliseconds, drop}; without
    // a fault the joins are answered at once again.
    admin.post('/sockets/join-fault', (req, res) => {
      const server = this.sockets[req.body?.server];
      if (!server)
        return res.status(400).json({ message: '"server" must be "main" or "timer"' });
      server.setJoinFaults(req.body ?? {});
      res.json({ ok: true, faults: server.joinFaults });
    });
    downloadAdminRoutes(admin, this.objectStore);
    uploadAdminRoutes(admin, this.objectStore);
    router.use('/admin', admin);
    return router;
  }
}

export { tenantCode };
