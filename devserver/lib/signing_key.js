// The identity provider's signing key. Fresh at every start unless a key file is named: then it is
// read from there, or made and kept there (readable by the owner only), so that the operators'
// tokens stay valid across a restart of the servers, as across a redeployment.

import { randomBytes } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';

const keyLength = 32;

export function signingKey(keyFile) {
  if (!keyFile)
    return randomBytes(keyLength);
  try {
    const key = readFileSync(keyFile);
    if (key.length !== keyLength)
      throw new Error(`${keyFile} does not hold a signing key`);
    return key;
  } catch (error) {
    if (error.code !== 'ENOENT')
      throw error;
  }
  const key = randomBytes(keyLength);
  writeFileSync(keyFile, key, { mode: 0o600, flag: 'wx' });
  return key;
}
