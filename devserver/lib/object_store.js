// An object store that accepts uploads only through addresses pre-signed with AWS Signature
// Version 4 (query signing), and serves the stored objects for download. Objects stream to and from
// disk; nothing is held whole in memory.

import { createReadStream, createWriteStream, mkdirSync, mkdtempSync, statSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { randomBytes } from 'node:crypto';
import { tmpdir } from 'node:os';
import { dirname, join, resolve, sep } from 'node:path';
import { pipeline } from 'node:stream/promises';
import { Sha256 } from '@aws-crypto/sha256-js';
import { SignatureV4 } from '@smithy/signature-v4';
import express from 'express';
import { ObjectFaults } from './object_faults.js';
import { UploadFaults } from './upload_faults.js';
import { RequestLog } from './request_log.js';
import { streamSynthetic, syntheticSize } from './synthetic_objects.js';

const region = 'us-east-1';

// An object key as S3 writes it in a path: every byte but the unreserved ones ("A-Z a-z 0-9 - . _ ~")
// percent-encoded, segment by segment, "/" kept.
export function s3EncodeKey(key) {
  return key.split('/').map((segment) => encodeURIComponent(segment)
    .replace(/[!'()*]/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase()}`)).join('/');
}
const uploadLifetimeSeconds = 15 * 60;
export const defaultBucket = 'stavo';

export class ObjectStore {
  constructor({ address, root = mkdtempSync(join(tmpdir(), 'stavo-objects-')) }) {
    this.address = new URL(address);
    this.root = root;
    // Credentials of this run only; the client never sees them.
    this.signer = new SignatureV4({
      credentials: { accessKeyId: `DEV${randomBytes(8).toString('hex')}`, secretAccessKey: randomBytes(24).toString('hex') },
      region, service: 's3', sha256: Sha256, uriEscapePath: false, // paths are signed as sent
    });
    this.faults = { slowDownloadBytesPerSecond: 0, failDownloads: false, cutDownloadsHalfWay: false };
    this.objectFaults = new ObjectFaults();
    this.uploadFaults = new UploadFaults();
    this.requestLog = new RequestLog();
  }

  // Stores `body` under `key` directly, for tests that need objects with unusual names.
  putObject(key, body) {
    const file = this._file(key);
    if (!file)
      throw new Error('invalid object key');
    mkdirSync(dirname(file), { recursive: true });
    writeFileSync(file, body);
  }

  // The object key of a download address of this store, or null.
  keyOf(address) {
    return address.startsWith(this.address.origin) ? decodeURIComponent(new URL(address).pathname.slice(1)) : null;
  }

  // `path` as it appears in the address: percent-encoded.
  _request(method, path, contentType, query = {}) {
    return {
      method, protocol: this.address.protocol, hostname: this.address.hostname, port: Number(this.address.port),
      path, query, headers: { host: this.address.host, 'content-type': contentType },
    };
  }

  // A pre-signed PUT address for the object `key` ("bucket/folder/name"), valid for a while.
  async presignPut(key, contentType, expiresIn = uploadLifetimeSeconds) {
    const signed = await this.signer.presign(this._request('PUT', `/${s3EncodeKey(key)}`, contentType), { expiresIn });
    const query = new URLSearchParams(signed.query).toString();
    return `${this.address.origin}${signed.path}?${query}`;
  }

  // Whether `req` carries a valid, unexpired signature for exactly this method, path and content type.
  async _verify(req) {
    const q = req.query;
    const amzDate = q['X-Amz-Date'];
    const expires = Number(q['X-Amz-Expires']);
    if (!amzDate || !expires || !q['X-Amz-Signature'] || q['X-Amz-SignedHeaders'] !== 'content-type;host')
      return false;
    const match = /^(\d{4})(\d\d)(\d\d)T(\d\d)(\d\d)(\d\d)Z$/.exec(amzDate);
    if (!match)
      return false;
    const signingDate = new Date(Date.UTC(+match[1], +match[2] - 1, +match[3], +match[4], +match[5], +match[6]));
    if (Date.now() > signingDate.getTime() + expires * 1000)
      return false;
    // Signed over the path exactly as the client sent it: a re-encoded address fails.
    const rawPath = req.originalUrl.split('?')[0];
    const expected = await this.signer.presign(this._request('PUT', rawPath, req.get('content-type') ?? ''), { expiresIn: expires, signingDate });
    return expected.query['X-Amz-Signature'] === q['X-Amz-Signature']
      && expected.query['X-Amz-Credential'] === q['X-Amz-Credential'];
  }

  _file(key) {
    const file = resolve(this.root, key);
    if (!file.startsWith(resolve(this.root) + sep))
      return null; // no way out of the store's folder
    return file;
  }

  router() {
    const router = express.Router();
    router.use(this.requestLog.middleware());
    router.put(/.*/, async (req, res) => {
      if (!(await this._verify(req)))
        return res.status(403).type('application/xml').send('<Error><Code>SignatureDoesNotMatch</Code></Error>');
      if (this.uploadFaults.answerPut(req, res))
        return;
      const length = Number(req.get('content-length'));
      let file = null;
      try {
        file = this._file(decodeURIComponent(req.originalUrl.split('?')[0].slice(1)));
      } catch {
        // a malformed escape: no file
      }
      if (!file || !Number.isInteger(length))
        return res.status(400).type('application/xml').send('<Error><Code>InvalidRequest</Code></Error>');
      mkdirSync(dirname(file), { recursive: true });
      const partial = `${file}.partial-${randomBytes(4).toString('hex')}`;
      try {
        await pipeline(req, createWriteStream(partial));
        if (statSync(partial).size !== length)
          throw new Error('incomplete body');
        renameSync(partial, file);
        res.status(200).end();
      } catch {
        rmSync(partial, { force: true });
        res.status(400).type('application/xml').send('<Error><Code>IncompleteBody</Code></Error>');
      }
    });
    router.get(/.*/, async (req, res) => {
      // Addresses come in two forms: "/bucket/folder/name" (S3 path style) and "/folder/name"
      // (the MinIO host, folder and name form), which lies in the default bucket.
      const key = decodeURIComponent(req.path.slice(1));
      const synthetic = syntheticSize(key);
      if (synthetic !== null) {
        res.status(200).set('content-length', String(synthetic)).type('application/octet-stream');
        return streamSynthetic(res, synthetic);
      }
      let file;
      let size;
      let storedKey;
      for (const candidate of [key, `${defaultBucket}/${key}`]) {
        file = this._file(candidate);
        storedKey = candidate;
        try {
          size = file && statSync(file).isFile() ? statSync(file).size : undefined;
        } catch {
          size = undefined;
        }
        if (size !== undefined)
          break;
      }
      if (size === undefined)
        return res.status(404).type('application/xml').send('<Error><Code>NoSuchKey</Code></Error>');
      if (this.objectFaults.apply({ key: storedKey, viaMinioForm: storedKey !== key, file, size, res }))
        return;
      if (this.faults.failDownloads)
        return res.status(500).type('application/xml').send('<Error><Code>InternalError</Code></Error>');
      res.status(200).set('content-length', String(size)).type('application/octet-stream');
      const stream = createReadStream(file, this.faults.cutDownloadsHalfWay ? { end: Math.floor(size / 2) } : {});
      stream.on('end', () => { if (this.faults.cutDownloadsHalfWay) res.destroy(); });
      const rate = this.faults.slowDownloadBytesPerSecond;
      if (!rate)
        return stream.pipe(res);
      // Slow: at most `rate` bytes a second.
      for await (const chunk of stream) {
        if (res.destroyed)
          break;
        res.write(chunk);
        await new Promise((resolve) => setTimeout(resolve, (chunk.length / rate) * 1000));
      }
      if (!res.destroyed)
        res.end();
    });
    return router;
  }
}
