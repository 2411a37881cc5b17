// The development servers' slow-download fault: the pace a download actually gets against the pace
// asked for, for a few rates, each the median of three downloads of the same sample file.
// `node bench/devserver_slow_downloads.mjs`
import { start } from '../devserver/index.js';
import { accessToken, admin } from '../devserver/testing/sign_in.js';

const servers = await start({ portBase: 0, autoApprove: true });
try {
  const token = await accessToken(servers.info);
  const sessions = await (await fetch(`${servers.info.api}/api/sessions?eventShortCode=DEMO2026`, { headers: { authorization: `Bearer ${token}` } })).json();
  const address = sessions.data.flatMap((s) => s.populateTopics).flatMap((t) => t.files).find((f) => f.active).fullpath;
  const seconds = async () => {
    const started = process.hrtime.bigint();
    const bytes = (await (await fetch(address)).arrayBuffer()).byteLength;
    return { bytes, seconds: Number(process.hrtime.bigint() - started) / 1e9 };
  };
  const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
  for (const rate of [2, 4, 8].map((megabytes) => megabytes * 1024 * 1024)) {
    await admin(servers.info, '/downloads', { slowBytesPerSecond: rate });
    const runs = [];
    for (let i = 0; i < 3; i++)
      runs.push(await seconds());
    const taken = median(runs.map((run) => run.seconds));
    const expected = runs[0].bytes / rate;
    console.log(`slow download at ${rate / 1024 / 1024} MB/s: ${(runs[0].bytes / 1e6).toFixed(1)} MB in ${taken.toFixed(2)} s, `
      + `expected ${expected.toFixed(2)} s, ratio ${(taken / expected).toFixed(2)} (1.00: the pace asked for; above: slower)`);
  }
} finally {
  await servers.close();
}
