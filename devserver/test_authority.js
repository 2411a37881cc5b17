// The installer feed's test publishers kept in a folder (made there once, RSA keys), for signing
// the program's real installers (scripts/sign-windows) and for the servers' --installer-authority.
// Prints what a signer needs, as one JSON line. The keys stay in that folder.
//
//   node devserver/test_authority.js DIR

import { X509Certificate } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { testPublishers } from './lib/installer_feed.js';

const dir = process.argv[2];
if (!dir) {
  process.stderr.write('usage: node devserver/test_authority.js DIR\n');
  process.exit(2);
}
const { publisher, signer, other } = testPublishers(resolve(dir), { keys: 'rsa', keep: true });
const sha256 = (file) => new X509Certificate(readFileSync(file)).fingerprint256.replaceAll(':', '').toLowerCase();
process.stdout.write(`${JSON.stringify({
  publisherCertificate: publisher.certificate,
  publisherSha256: sha256(publisher.certificate),
  signerKey: signer.key,
  signerChain: signer.chain,
  otherPublisherSha256: sha256(other.certificate),
})}\n`);
