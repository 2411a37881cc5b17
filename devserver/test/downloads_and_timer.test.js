import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { io } from 'socket.io-client';
import { start } from '../index.js';
import { accessToken, admin as adminRoute } from '../testing/sign_in.js';

const timerPrefix = 'com.norvake.timer';

describe('sample files, download faults, timer display', () => {
  let servers;
  let fileAddress;
  let token;
  before(async () => {
    servers = await start({ portBase: 0, autoApprove: true });
    token = await accessToken(servers.info);
    const sessions = await (await fetch(`${servers.info.api}/api/sessions?eventShortCode=DEMO2026`, { headers: { authorization: `Bearer ${token}` } })).json();
    fileAddress = sessions.data.flatMap((s) => s.populateTopics).flatMap((t) => t.files).find((f) => f.active).fullpath;
  });
  after(async () => { await servers.close(); });

  const admin = (path, body = {}) => adminRoute(servers.info, path, body);

  test('sample files are real files of a few megabytes, in both address forms', async () => {
    const answer = await fetch(fileAddress);
    assert.equal(answer.status, 200);
    const length = Number(answer.headers.get('content-length'));
    assert.ok(length > 2 * 1024 * 1024);
    const body = Buffer.from(await answer.arrayBuffer());
    assert.equal(body.length, length);
    assert.equal(body.subarray(0, 5).toString(), '%PDF-');
    // The MinIO form: host, folder and name, without the bucket.
    const minioForm = fileAddress.replace('/stavo/', '/');
    assert.equal((await fetch(minioForm)).status, 200);
  });

  test('failing and cut downloads', async () => {
    await admin('/downloads', { fail: true });
    assert.equal((await fetch(fileAddress)).status, 500);
    await admin('/downloads', { cutHalfWay: true });
    const cut = await fetch(fileAddress);
    await assert.rejects(cut.arrayBuffer());
    // Slow downloads still deliver the whole file (their pace is measured in bench/).
    await admin('/downloads', { slowBytesPerSecond: 8 * 1024 * 1024 });
    const slow = Buffer.from(await (await fetch(fileAddress)).arrayBuffer());
    await admin('/downloads', {});
    const whole = Buffer.from(await (await fetch(fileAddress)).arrayBuffer());
    assert.ok(whole.length > 0);
    assert.deepEqual(slow, whole);
  });

  test('a timer command reaches the displays of the room; the display page is served', async () => {
    const page = await (await fetch(servers.info.timerDisplay)).text();
    assert.match(page, /com\.norvake\.timer:update/);
    // The display as the page opens it: no token, the page's origin, its room in the handshake.
    const display = io(servers.info.timerSocket, { transports: ['websocket'], forceNew: true, auth: { room: 'Hall A' }, extraHeaders: { origin: servers.info.api } });
    await new Promise((resolve) => display.once('connect', resolve));
    const received = new Promise((resolve) => display.once(`${timerPrefix}:update`, resolve));
    const hall = io(servers.info.timerSocket, { transports: ['websocket'], forceNew: true, extraHeaders: { authorization: `Bearer ${token}` } });
    await new Promise((resolve) => hall.once('connect', resolve));
    const command = { running: true, presenter: [720, 180] };
    await new Promise((resolve) => hall.emit(`${timerPrefix}:notification`, { destinations: ['Hall A'], payload: [command], socketEvent: `${timerPrefix}:update`, sources: ['hall'], tenantCode: null }, resolve));
    assert.deepEqual((await received).payload, [command]);

    // A dropped connection comes back by itself.
    const back = new Promise((resolve) => display.once('connect', resolve));
    await admin('/sockets/drop');
    await back;
    display.close();
    hall.close();
  });
});
