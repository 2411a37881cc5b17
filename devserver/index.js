// The development servers of Stavo, on loopback only. Prints one JSON line with every address once
// all of them listen.
//
//   node devserver [--port-base N | --free-ports] [--auto-approve] [--key-file PATH]
//                  [--installer-authority DIR] [--installer PATH]

import { once } from 'node:events';
import { rmSync } from 'node:fs';
import { resolve, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import express from 'express';
import { EventApi, sampleEvents } from './lib/event_api.js';
import { IdentityProvider } from './lib/identity.js';
import { InstallerFeed } from './lib/installer_feed.js';
import { ObjectStore } from './lib/object_store.js';
import { writeSampleFiles } from './lib/sample_files.js';
import { fiveGigabytes, fiveGigabytesSha256 } from './lib/synthetic_objects.js';
import { SocketServer, mainPrefix, timerPrefix } from './lib/socket_servers.js';
import { addLargeEvent, largeEventCode, sessionRoomAdminRoutes } from './lib/session_room.js';
import { socketAccess } from './lib/socket_access.js';
import { adminAccess, makeAdminToken } from './lib/admin_access.js';
import { signingKey } from './lib/signing_key.js';

export const defaultPortBase = 47800;
const host = '127.0.0.1';

async function listen(app, port) {
  const server = app.listen(port, host);
  await once(server, 'listening');
  return server;
}

// Starts every server. `portBase` 0 takes free ports; `keyFile` keeps the signing key (signing_key.js);
// `installerAuthority` keeps the installer feed's test publishers and `installer` is a real installer
// it serves (lib/installer_feed.js).
export async function start({ portBase = defaultPortBase, autoApprove = false, accessTtlSeconds, refreshTtlSeconds, keyFile,
  installerAuthority, installer } = {}) {
  const app = express();
  const storeApp = express();
  const apiServer = await listen(app, portBase);
  const storeServer = await listen(storeApp, portBase ? portBase + 1 : 0);
  const url = (server) => `http://${host}:${server.address().port}`;
  const identity = new IdentityProvider({ autoApprove, accessTtlSeconds, refreshTtlSeconds, key: signingKey(keyFile) });
  const verify = (token, typ) => identity.verify(token, typ);
  const mainSocket = await new SocketServer({ prefix: mainPrefix, port: portBase ? portBase + 2 : 0, withKiosk: true,
    access: socketAccess({ verify }) }).start();
  // The timer display page comes from the API server.
  const timerSocket = await new SocketServer({ prefix: timerPrefix, port: portBase ? portBase + 3 : 0,
    access: socketAccess({ verify, displayOrigin: url(apiServer) }) }).start();
  const addresses = {
    api: url(apiServer),
    objectStore: url(storeServer),
    objectStorePort: storeServer.address().port,
    mainSocket: mainSocket.address,
    timerSocket: timerSocket.address,
  };
  const objectStore = new ObjectStore({ address: addresses.objectStore });
  const adminToken = makeAdminToken();
  const eventApi = new EventApi({ identity, addresses, objectStore, sockets: { main: mainSocket, timer: timerSocket }, adminToken });
  addLargeEvent(eventApi, addresses);
  writeSampleFiles(objectStore.root, eventApi.sampleObjectKeys);
  app.use(identity.router());
  app.use('/admin', adminAccess(adminToken), sessionRoomAdminRoutes(eventApi, { main: mainSocket, timer: timerSocket }));
  app.use(eventApi.router());
  const installerFeed = new InstallerFeed({ authorityDir: installerAuthority, installer });
  storeApp.use(installerFeed.router());
  storeApp.use(objectStore.router());

  const info = {
    appBucketPrefix: `${addresses.api}/eventid/`,
    events: sampleEvents,
    largeEvent: largeEventCode,
    api: addresses.api,
    authorize: `${addresses.api}/oauth/authorize`,
    token: `${addresses.api}/oauth/token`,
    revoke: `${addresses.api}/oauth/revoke`,
    objectStore: addresses.objectStore,
    mainSocket: addresses.mainSocket,
    timerSocket: addresses.timerSocket,
    kiosk: `${addresses.mainSocket}/com.norvake.kiosk`,
    timerDisplay: `${addresses.api}/timer?room=Hall%20A`,
    admin: `${addresses.api}/admin`,
    // A streamed object of 5 GiB that takes no disk, for the download benchmarks.
    synthetic: { url: `${addresses.objectStore}/stavo/synthetic/${fiveGigabytes}.bin`, size: fiveGigabytes, sha256: fiveGigabytesSha256 },
    // The program's installers, signed by a test publisher of this run (see lib/installer_feed.js).
    installers: {
      url: `${addresses.objectStore}/installers/`,
      publisherSha256: installerFeed.publisherSha256,
      signerSha256: installerFeed.signerSha256,
      // The real installer (--installer), with its refused forms beside it.
      ...(installer ? { real: `${addresses.objectStore}/installers/stavo_install.exe` } : {}),
    },
    adminToken,
  };
  return {
    info,
    identity,
    eventApi,
    objectStore,
    installerFeed,
    mainSocket,
    timerSocket,
    async close() {
      await Promise.all([mainSocket.stop(), timerSocket.stop()]);
      for (const server of [apiServer, storeServer]) {
        server.closeAllConnections();
        server.close();
      }
      await Promise.all([once(apiServer, 'close'), once(storeServer, 'close')]);
      rmSync(objectStore.root, { recursive: true, force: true });
      installerFeed.close();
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
    else if (argv[i] === '--key-file' && argv[i + 1])
      options.keyFile = argv[++i];
    else if (argv[i] === '--installer-authority' && argv[i + 1])
      options.installerAuthority = argv[++i];
    else if (argv[i] === '--installer' && argv[i + 1])
      options.installer = argv[++i];
    else
      throw new Error(`unknown option ${argv[i]}`);
  }
  if (!Number.isInteger(options.portBase) || options.portBase < 0 || options.portBase > 65_000)
    throw new Error('--port-base takes a port number');
  if (options.installer && !options.installerAuthority)
    throw new Error('--installer needs the --installer-authority that signed it');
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
