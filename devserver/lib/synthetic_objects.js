// Synthetic objects of any size, streamed from a generator: nothing on disk, nothing held whole in
// memory. The object key "synthetic/<bytes>.bin" (or "synthetic/<bytes>-<tag>.bin", so that many
// distinct addresses share a size) gives that many bytes: one fixed pseudo-random block of 1 MiB,
// repeated, the last copy cut. Benchmarks fetch them and compare the copy's SHA-256.

import { createHash } from 'node:crypto';

const blockSize = 1024 * 1024;
const block = (() => {
  const bytes = Buffer.alloc(blockSize);
  let state = 0x5eed1234;
  for (let i = 0; i < blockSize; i += 4) {
    // xorshift32
    state ^= state << 13; state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5; state >>>= 0;
    bytes.writeUInt32LE(state, i);
  }
  return bytes;
})();

export const fiveGigabytes = 5 * 1024 * 1024 * 1024;
// SHA-256 of the 5 GiB object, computed once with syntheticSha256(fiveGigabytes).
export const fiveGigabytesSha256 = 'a3d6dcfe020a74ad8aae8a7ebe04a6d94dfc537eda577ea41ebbc6be2d04f969';

// The size of a synthetic key, or null for any other key.
export function syntheticSize(key) {
  const match = /^(?:[^/]+\/)?synthetic\/(\d+)(?:-[\w.-]*)?\.bin$/.exec(key);
  if (!match)
    return null;
  const size = Number(match[1]);
  return Number.isSafeInteger(size) && size <= 64 * 1024 * 1024 * 1024 ? size : null;
}

export function syntheticSha256(size) {
  const hash = createHash('sha256');
  for (let sent = 0; sent < size; sent += blockSize)
    hash.update(size - sent >= blockSize ? block : block.subarray(0, size - sent));
  return hash.digest('hex');
}

// Streams `size` bytes into `res`, waiting whenever the socket's buffer is full.
export async function streamSynthetic(res, size) {
  for (let sent = 0; sent < size && !res.destroyed;) {
    const chunk = size - sent >= blockSize ? block : block.subarray(0, size - sent);
    sent += chunk.length;
    if (!res.write(chunk)) {
      await new Promise((resolve) => {
        const done = () => { res.off('drain', done); res.off('close', done); resolve(); };
        res.on('drain', done);
        res.on('close', done);
      });
    }
  }
  if (!res.destroyed)
    res.end();
}
