// The feed of the program's installer, for the updater of the debug page. At start-up it makes a
// test certificate authority of its own with `openssl`, and signs a small Windows program with
// `osslsigncode`:
//   /installers/signed.exe           signed by the publisher (chain: publisher, publisher CA)
//   /installers/unsigned.exe         the same program without a signature
//   /installers/tampered.exe         the signed program with one byte of its code changed
//   /installers/other-publisher.exe  signed by another publisher with a CA of its own
//   /installers/expired.exe          signed by the publisher CA's certificate that has expired
// and faults of the signed installer:
//   /installers/missing.exe          404
//   /installers/cut.exe              announces the whole length, sends half and closes
//   /installers/chunked.exe          the whole body, without a length
//   /installers/slow.exe             the whole body in 16 KiB parts, 50 ms apart
// `publisherSha256` is the publisher CA's SHA-256 fingerprint, the value the client pins;
// `signerSha256` is the fingerprint of the publisher's own certificate.

import { execFileSync } from 'node:child_process';
import { X509Certificate } from 'node:crypto';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import express from 'express';
import { codeOffset, peProgram } from './pe_program.js';

// Elliptic-curve keys: made in milliseconds, where RSA keys would hold up the start for seconds.
const keyType = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1'];

function run(program, args) {
  execFileSync(program, args, { stdio: ['ignore', 'ignore', 'pipe'] });
}

// A certificate authority that issues code-signing certificates, in `dir`.
class TestAuthority {
  constructor(dir, name) {
    this.dir = dir;
    mkdirSync(join(dir, 'issued'), { recursive: true });
    writeFileSync(join(dir, 'index.txt'), '');
    writeFileSync(join(dir, 'serial'), '1000\n');
    this.config = join(dir, 'ca.cnf');
    writeFileSync(this.config, [
      '[ca]', 'default_ca = test_ca',
      '[test_ca]', `database = ${join(dir, 'index.txt')}`, `new_certs_dir = ${join(dir, 'issued')}`,
      `serial = ${join(dir, 'serial')}`, 'default_md = sha256', 'policy = any', 'unique_subject = no',
      'x509_extensions = code_signing',
      '[any]', 'commonName = supplied',
      '[code_signing]', 'basicConstraints = critical,CA:false', 'keyUsage = critical,digitalSignature',
      'extendedKeyUsage = codeSigning', 'subjectKeyIdentifier = hash', 'authorityKeyIdentifier = keyid',
      '[req]', 'distinguished_name = dn', '[dn]', '',
    ].join('\n'));
    this.key = join(dir, 'ca.key');
    this.certificate = join(dir, 'ca.pem');
    run('openssl', ['req', '-x509', ...keyType, '-nodes', '-config', this.config, '-keyout', this.key, '-out', this.certificate,
      '-subj', `/CN=${name} CA`, '-days', '30', '-addext', 'basicConstraints=critical,CA:true',
      '-addext', 'keyUsage=critical,keyCertSign,cRLSign']);
  }

  // A code-signing certificate for `name`: its key, and the chain file (certificate, then the CA's).
  issue(name, { expired = false } = {}) {
    const base = join(this.dir, name.replace(/\W+/g, '_'));
    run('openssl', ['req', ...keyType, '-nodes', '-config', this.config, '-keyout', `${base}.key`, '-out', `${base}.csr`, '-subj', `/CN=${name}`]);
    const validity = expired ? ['-startdate', '20200101000000Z', '-enddate', '20210101000000Z'] : ['-days', '30'];
    run('openssl', ['ca', '-batch', '-notext', '-config', this.config, '-cert', this.certificate, '-keyfile', this.key,
      '-in', `${base}.csr`, '-out', `${base}.pem`, ...validity]);
    writeFileSync(`${base}.chain.pem`, Buffer.concat([readFileSync(`${base}.pem`), readFileSync(this.certificate)]));
    return { key: `${base}.key`, chain: `${base}.chain.pem`, certificate: `${base}.pem` };
  }
}

function sign(dir, program, signer, name) {
  const output = join(dir, name);
  run('osslsigncode', ['sign', '-certs', signer.chain, '-key', signer.key, '-h', 'sha256', '-n', 'Stavo', '-in', program, '-out', output]);
  return readFileSync(output);
}

function fingerprint(pemFile) {
  return new X509Certificate(readFileSync(pemFile)).fingerprint256.replaceAll(':', '').toLowerCase();
}

export class InstallerFeed {
  constructor() {
    this.dir = mkdtempSync(join(tmpdir(), 'stavo-installers-'));
    const publisher = new TestAuthority(join(this.dir, 'publisher'), 'Stavo Test Publisher');
    const other = new TestAuthority(join(this.dir, 'other'), 'Other Test Publisher');
    const signer = publisher.issue('Stavo Test Publisher');
    const expiredSigner = publisher.issue('Stavo Test Publisher 2020', { expired: true });
    const otherSigner = other.issue('Other Test Publisher');

    const unsigned = join(this.dir, 'unsigned.exe');
    writeFileSync(unsigned, peProgram());
    const signed = sign(this.dir, unsigned, signer, 'signed.exe');
    const tampered = Buffer.from(signed);
    tampered[codeOffset + 100] ^= 0xff;
    this.files = new Map([
      ['signed.exe', signed],
      ['unsigned.exe', readFileSync(unsigned)],
      ['tampered.exe', tampered],
      ['other-publisher.exe', sign(this.dir, unsigned, otherSigner, 'other.exe')],
      ['expired.exe', sign(this.dir, unsigned, expiredSigner, 'expired.exe')],
    ]);
    this.publisherSha256 = fingerprint(publisher.certificate);
    this.signerSha256 = fingerprint(signer.certificate);
    this.otherPublisherSha256 = fingerprint(other.certificate);
  }

  close() {
    rmSync(this.dir, { recursive: true, force: true });
  }

  router() {
    const router = express.Router();
    const signed = () => this.files.get('signed.exe');
    const head = (res, body) => res.status(200).set({ 'content-type': 'application/vnd.microsoft.portable-executable', 'content-length': String(body.length) });
    router.get('/installers/missing.exe', (req, res) => res.status(404).type('application/xml').send('<Error><Code>NoSuchKey</Code></Error>'));
    router.get('/installers/cut.exe', (req, res) => {
      const body = signed();
      head(res, body).set('connection', 'close');
      res.write(body.subarray(0, body.length >> 1));
      res.socket?.end();
    });
    router.get('/installers/chunked.exe', (req, res) => {
      res.status(200).type('application/vnd.microsoft.portable-executable');
      res.write(signed());
      res.end();
    });
    router.get('/installers/slow.exe', (req, res) => {
      const body = signed();
      head(res, body);
      let at = 0;
      const next = () => {
        if (res.destroyed)
          return;
        const end = Math.min(body.length, at + 16 * 1024);
        res.write(body.subarray(at, end));
        at = end;
        if (at < body.length)
          setTimeout(next, 50);
        else
          res.end();
      };
      next();
    });
    router.get('/installers/:name', (req, res) => {
      const body = this.files.get(req.params.name);
      if (!body)
        return res.status(404).type('application/xml').send('<Error><Code>NoSuchKey</Code></Error>');
      head(res, body).end(body);
    });
    return router;
  }
}
