// Faults of single objects, for the download tests. A fault is set on an object key as stored
// ("stavo/<folder>/<name>") and applies to every GET of it until cleared:
//   {status: N}          answers N; a 2xx other than 200 still carries the whole body
//   {noLength: true}     streams the body without Content-Length (chunked)
//   {shortBody: true}    announces the whole length, sends half, and closes the connection cleanly
//   {stall: true}        sends the headers and a first part, then nothing more
//   {minioFormFails: true} fails (502) only when asked through the MinIO form (without the bucket)
// With `times: N` beside it, a fault applies to the next N GETs only and then clears itself.

import { createReadStream } from 'node:fs';

export class ObjectFaults {
  constructor() {
    this.byKey = new Map();
    this.stalled = new Set();
  }

  set(key, fault) {
    if (!fault || Object.keys(fault).length === 0)
      this.byKey.delete(key);
    else
      this.byKey.set(key, fault);
  }

  clear() {
    this.byKey.clear();
    for (const res of this.stalled)
      res.destroy();
    this.stalled.clear();
  }

  // Answers the GET of `file` (`size` bytes, stored under `key`) when a fault applies; returns
  // whether it did.
  apply({ key, viaMinioForm, file, size, res }) {
    const fault = this.byKey.get(key);
    if (!fault)
      return false;
    if (fault.minioFormFails && !viaMinioForm)
      return false;
    if (fault.times !== undefined && --fault.times <= 0)
      this.byKey.delete(key);
    if (fault.minioFormFails) {
      res.status(502).type('application/xml').send('<Error><Code>BadGateway</Code></Error>');
      return true;
    }
    if (fault.status !== undefined && (fault.status < 200 || fault.status > 299)) {
      res.status(fault.status).type('application/xml').send(`<Error><Code>Injected${fault.status}</Code></Error>`);
      return true;
    }
    if (fault.status !== undefined) {
      res.status(fault.status).set('content-length', String(size)).type('application/octet-stream');
      createReadStream(file).pipe(res);
      return true;
    }
    if (fault.noLength) {
      res.status(200).type('application/octet-stream');
      res.removeHeader('content-length');
      createReadStream(file).pipe(res); // Node sends it chunked
      return true;
    }
    if (fault.shortBody) {
      res.status(200).set({ 'content-length': String(size), connection: 'close' }).type('application/octet-stream');
      const half = Math.floor(size / 2);
      const stream = createReadStream(file, { end: half - 1 });
      stream.on('data', (chunk) => res.write(chunk));
      // A clean close: the connection ends with a FIN after the last byte sent, not a reset.
      stream.on('end', () => res.socket?.end());
      return true;
    }
    if (fault.stall) {
      res.status(200).set('content-length', String(size)).type('application/octet-stream');
      const first = createReadStream(file, { end: Math.min(size, 64 * 1024) - 1 });
      first.on('data', (chunk) => res.write(chunk));
      this.stalled.add(res);
      res.on('close', () => this.stalled.delete(res));
      return true;
    }
    return false;
  }
}
