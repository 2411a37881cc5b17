// The baseline of bench_socket: Node's socket.io-client sends COUNT notifications one after the
// other, each waiting for its acknowledgement, and prints the milliseconds it took. The link
// presents the access token in STAVO_ACCESS_TOKEN, as the program's links do.
const path = require('node:path');
const { io } = require(path.join(__dirname, '..', 'devserver', 'node_modules', 'socket.io-client'));

const [address, count] = [process.argv[2], Number(process.argv[3])];
const socket = io(address, { transports: ['websocket'], extraHeaders: { authorization: `Bearer ${process.env.STAVO_ACCESS_TOKEN}` } });
const body = {
  destinations: ['bench-room'], payload: [{ id: 't1' }], socketEvent: 'com.norvake.stavoApp:topic:update',
  sources: ['bench'], tenantCode: null,
};

socket.on('connect', async () => {
  const start = process.hrtime.bigint();
  for (let i = 0; i < count; ++i)
    await socket.emitWithAck('com.norvake.stavoApp:notification', body);
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  process.stdout.write(`${ms}\n`);
  socket.close();
});
