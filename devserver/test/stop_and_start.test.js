import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { io } from 'socket.io-client';
import { accessToken } from '../testing/sign_in.js';

const entry = new URL('../index.js', import.meta.url).pathname;

// Four consecutive free loopback ports, so that a second run can take the same ones.
async function freePortBase() {
  for (;;) {
    const base = 20000 + Math.floor(Math.random() * 40000);
    const servers = [];
    try {
      for (let port = base; port < base + 4; port++) {
        const server = createServer().listen(port, '127.0.0.1');
        servers.push(server);
        await once(server, 'listening');
      }
      return base;
    } catch {
      // taken: try another base
    } finally {
      await Promise.all(servers.map((server) => new Promise((resolve) => server.close(resolve))));
    }
  }
}

// The servers as a process of their own; resolves with it and its ready line.
async function run(args) {
  const child = spawn(process.execPath, [entry, ...args], { stdio: ['ignore', 'pipe', 'inherit'] });
  let output = '';
  for await (const chunk of child.stdout) {
    output += chunk;
    if (output.includes('\n'))
      break;
  }
  return { child, info: JSON.parse(output.split('\n')[0]) };
}

async function stop(child, signal) {
  const exited = once(child, 'exit');
  child.kill(signal);
  const [code] = await exited;
  return code;
}

describe('the servers as a process', () => {
  const folder = mkdtempSync(join(tmpdir(), 'devserver-'));
  after(() => rmSync(folder, { recursive: true, force: true }));

  for (const signal of ['SIGTERM', 'SIGINT']) {
    test(`stopped with ${signal} and started again on the same ports, they are found again by a connected client`, async () => {
      const keyFile = join(folder, `${signal}.key`);
      const args = ['--port-base', String(await freePortBase()), '--auto-approve', '--key-file', keyFile];
      const first = await run(args);
      assert.equal(statSync(keyFile).mode & 0o777, 0o600);
      const token = await accessToken(first.info);
      const client = io(first.info.mainSocket, { transports: ['websocket'], extraHeaders: { authorization: `Bearer ${token}` }, reconnectionDelayMax: 500 });
      await once(client, 'connect');
      const lost = once(client, 'disconnect');
      assert.equal(await stop(first.child, signal), 0);
      // Cut as by a redeployment, not disconnected by the server (after which clients give up).
      assert.equal((await lost)[0], 'transport close');

      const back = once(client, 'connect');
      const second = await run(args);
      try {
        await back;
        assert.notEqual(second.info.adminToken, first.info.adminToken);
        // The token of the first run is still good: the key was kept.
        const ack = await client.emitWithAck('com.norvake.stavoApp:room:join', { rooms: ['Hall A'], data: null, sources: ['x'] });
        assert.equal(ack.err, null);
      } finally {
        client.close();
        await stop(second.child, 'SIGTERM');
      }
    });
  }
});
