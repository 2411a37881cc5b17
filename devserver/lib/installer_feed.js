// The feed of the program's installer, for the updater of the debug page. At start-up it makes a
// test certificate authority of its own with `openssl` (or takes the one kept in `authorityDir`),
// and signs a small Windows program with `osslsigncode`:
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
// With `installer` (the path of a real installer of the program, signed by the publisher of
// `authorityDir`, scripts/sign-windows), also that installer and its refused forms:
//   /installers/stavo_install.exe                  as given
//   /installers/stavo_install-unsigned.exe         its signature removed
//   /installers/stavo_install-tampered.exe         one byte of it changed
//   /installers/stavo_install-other-publisher.exe  signed by the other publisher instead
// `publisherSha256` is the publisher CA's SHA-256 fingerprint, the value the client pins;
// `signerSha256` is the fingerprint of the publisher's own certificate.

import { execFileSync } from 'node:child_process';
import { X509Certificate } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import express from 'express';
import { codeOffset, peProgram } from './pe_program.js';

// Elliptic-curve keys are made in milliseconds, where RSA keys would hold up every start for
// seconds; but Wine cannot verify an ECDSA Authenticode signature, so an authority kept for the
// Windows tests (made once) has RSA keys.
const keyTypes = {
  ec: ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1'],
  rsa: ['-newkey', 'rsa:2048'],
};

function run(program, args) {
  execFileSync(program, args, { stdio: ['ignore', 'ignore', 'pipe'] });
}

function validFor(pemFile, days) {
  try {
    return new Date(new X509Certificate(readFileSync(pemFile)).validTo).getTime() > Date.now() + days * 86_400_000;
  } catch {
    return false;
  }
}

// A certificate authority that issues code-signing certificates, in `dir`. One kept from an
// earlier start (`keep`) is used again while it has a week left.
export class TestAuthority {
  constructor(dir, name, { keys = 'ec', keep = false, days = 30 } = {}) {
    this.dir = dir;
    this.keyType = keyTypes[keys];
    this.days = days;
    this.key = join(dir, 'ca.key');
    this.certificate = join(dir, 'ca.pem');
    this.config = join(dir, 'ca.cnf');
    if (keep && existsSync(this.key) && validFor(this.certificate, 7)) {
      this.kept = true;
      return;
    }
    rmSync(dir, { recursive: true, force: true });
    mkdirSync(join(dir, 'issued'), { recursive: true });
    writeFileSync(join(dir, 'index.txt'), '');
    writeFileSync(join(dir, 'serial'), '1000\n');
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
    run('openssl', ['req', '-x509', ...this.keyType, '-nodes', '-config', this.config, '-keyout', this.key, '-out', this.certificate,
      '-subj', `/CN=${name} CA`, '-days', String(days), '-addext', 'basicConstraints=critical,CA:true',
      '-addext', 'keyUsage=critical,keyCertSign,cRLSign']);
  }

  // A code-signing certificate for `name`: its key, and the chain file (certificate, then the CA's).
  // A kept authority hands out the one it issued before.
  issue(name, { expired = false } = {}) {
    const base = join(this.dir, name.replace(/\W+/g, '_'));
    const issued = { key: `${base}.key`, chain: `${base}.chain.pem`, certificate: `${base}.pem` };
    if (this.kept && existsSync(issued.chain) && (expired || validFor(issued.certificate, 7)))
      return issued;
    run('openssl', ['req', ...this.keyType, '-nodes', '-config', this.config, '-keyout', `${base}.key`, '-out', `${base}.csr`, '-subj', `/CN=${name}`]);
    const validity = expired ? ['-startdate', '20200101000000Z', '-enddate', '20210101000000Z'] : ['-days', String(this.days - 1)];
    run('openssl', ['ca', '-batch', '-notext', '-config', this.config, '-cert', this.certificate, '-keyfile', this.key,
      '-in', `${base}.csr`, '-out', `${base}.pem`, ...validity]);
    writeFileSync(issued.chain, Buffer.concat([readFileSync(issued.certificate), readFileSync(this.certificate)]));
    return issued;
  }
}

// The publisher and the other publisher, each an authority with its signer, in `dir`: made anew,
// or (`keep`) taken from an earlier start and made only when missing or near their end.
export function testPublishers(dir, { keys = 'ec', keep = false } = {}) {
  const options = keep ? { keys, keep, days: 3650 } : { keys };
  const publisher = new TestAuthority(join(dir, 'publisher'), 'Stavo Test Publisher', options);
  const other = new TestAuthority(join(dir, 'other'), 'Other Test Publisher', options);
  return {
    publisher,
    signer: publisher.issue('Stavo Test Publisher'),
    expiredSigner: publisher.issue('Stavo Test Publisher 2020', { expired: true }),
    other,
    otherSigner: other.issue('Other Test Publisher'),
  };
}

function sign(dir, program, signer, name) {
  const output = join(dir, name);
  rmSync(output, { force: true });
  run('osslsigncode', ['sign', '-certs', signer.chain, '-key', signer.key, '-h', 'sha256', '-n', 'Stavo', '-in', program, '-out', output]);
  return readFileSync(output);
}

// Where the signature of a signed program begins (its certificate table): what lies before it is
// what the signature covers.
function signatureOffset(program) {
  const pe = program.readUInt32LE(0x3c);
  const optional = pe + 24;
  const directories = optional + (program.readUInt16LE(optional) === 0x20b ? 112 : 96);
  return program.readUInt32LE(directories + 4 * 8) || program.length;
}

function fingerprint(pemFile) {
  return new X509Certificate(readFileSync(pemFile)).fingerprint256.replaceAll(':', '').toLowerCase();
}

export class InstallerFeed {
  // `authorityDir`: the test publishers are kept there (RSA keys), for the Windows tests and the
  // signing of real installers (scripts/sign-windows); else they are made for this start alone.
  // `keys`: 'ec' or 'rsa' for the authorities made for this start alone.
  // `installer`: a real installer signed by the kept publisher, served with its refused forms.
  constructor({ authorityDir, keys = 'ec', installer } = {}) {
    this.dir = mkdtempSync(join(tmpdir(), 'stavo-installers-'));
    const { publisher, signer, expiredSigner, other, otherSigner } = authorityDir
      ? testPublishers(authorityDir, { keys: 'rsa', keep: true })
      : testPublishers(this.dir, { keys });
    this.publisherCertificate = publisher.certificate;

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
    if (installer) {
      const real = readFileSync(installer);
      const bare = join(this.dir, 'stavo_install-unsigned.exe');
      run('osslsigncode', ['remove-signature', '-in', installer, '-out', bare]);
      const realTampered = Buffer.from(real);
      realTampered[signatureOffset(real) >> 1] ^= 0xff;
      this.files.set('stavo_install.exe', real);
      this.files.set('stavo_install-unsigned.exe', readFileSync(bare));
      this.files.set('stavo_install-tampered.exe', realTampered);
      this.files.set('stavo_install-other-publisher.exe', sign(this.dir, bare, otherSigner, 'stavo_install-other.exe'));
    }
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
