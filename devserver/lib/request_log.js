// The requests the object store answered, in order, for tests that count them (two requests for
// one file must make one GET). Addresses are kept without their query.

export class RequestLog {
  constructor(limit = 10_000) {
    this.limit = limit;
    this.entries = [];
  }

  // Express middleware: records each request as it arrives (`at`), and its status and the time its
  // answer had gone or its body had arrived (`done`) once it ends (null while it runs).
  middleware() {
    return (req, res, next) => {
      const entry = { method: req.method, path: req.originalUrl.split('?')[0], status: null, at: Date.now(), done: null };
      this.entries.push(entry);
      if (this.entries.length > this.limit)
        this.entries.shift();
      res.on('close', () => { entry.status = res.statusCode; entry.done = Date.now(); });
      next();
    };
  }

  // The entries, and empties the log when `clear` is set.
  take({ clear = false } = {}) {
    const entries = this.entries;
    if (clear)
      this.entries = [];
    return entries;
  }
}
