// The development servers of Stavo, on loopback only. Prints one JSON line with every address once
// all of them listen.
//
//   node devserver [--port-base N | --free-ports] [--auto-approve]

import { once } from 'node:events';
import { resolve, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import express from 'express';
import { EventApi, sampleEvents } from './lib/event_api.js';
import { IdentityProvider } from './lib/identity.js';

export const defaultPortBase = 47800;
const host = '127.0.0.1';

async function listen(app, port) {
  const server = app.listen(port, host);
  await once(server, 'listening');
  return server;
}

// Starts every server. `portBase` 0 takes free ports.
export async function start({ portBase = defaultPortBase, autoApprove = false, accessTtlSeconds, refreshTtlSeconds } = {}) {
  const app = express();
  const apiServer = await listen(app, portBase);
  const apiPort = apiServer.address().port;
  const url = (port) => `http://${host}:${port}`;
  const addresses = {
    api: url(apiPort),
    objectStore: url(portBase ? portBase + 1 : apiPort),
    objectStorePort: portBase ? portBase + 1 : apiPort,
    mainSocket: `${url(portBase ? portBase + 2 : apiPort)}`,
    timerSocket: `${url(portBase ? portBase + 3 : apiPort)}`,
  };
  const identity = new IdentityProvider({ autoApprove, accessTtlSeconds, refreshTtlSeconds });
  const eventApi = new EventApi({ identity, addresses });
  app.use(identity.router());
  app.use(eventApi.router());

  const info = {
    appBucketPrefix: `${addresses.api}/eventid/`,
    events: sampleEvents,
    api: addresses.api,
    authorize: `${addresses.api}/oauth/authorize`,
    token: `${addresses.api}/oauth/token`,
    revoke: `${addresses.api}/oauth/revoke`,
    admin: `${addresses.api}/admin`,
  };
  return {
    info,
    identity,
    eventApi,
    async close() {
      apiServer.closeAllConnections();
      apiServer.close();
      await once(apiServer, 'close');
    },
  };
}

function parseArguments(argv) {
  const options = { portBase: defaultPortBase, autoApprove: false };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--free-ports')
      options.portBase = 0;
    else if (argv[i] === '--port-base')
      options.portBase = Number(argv[++i]);
    else if (argv[i] === '--auto-approve')
      options.autoApprove = true;
    else
      throw new Error(`unknown option ${argv[i]}`);
  }
  if (!Number.isInteger(options.portBase) || options.portBase < 0 || options.portBase > 65_000)
    throw new Error('--port-base takes a port number');
  return options;
}

// Run as a program: `node devserver` (the folder) or `node devserver/index.js`.
const entry = resolve(process.argv[1] ?? '');
if ([entry, join(entry, 'index.js')].includes(fileURLToPath(import.meta.url))) {
  try {
    const servers = await start(parseArguments(process.argv.slice(2)));
    process.stdout.write(`${JSON.stringify(servers.info)}\n`);
    const stop = async () => { await servers.close(); process.exit(0); };
    process.on('SIGINT', stop);
    process.on('SIGTERM', stop);
  } catch (error) {
    process.stderr.write(`devserver: ${error.message}\n`);
    process.exit(1);
  }
}
