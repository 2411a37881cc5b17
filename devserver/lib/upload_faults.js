// Faults of the upload path, for the client's tests. Each holds until cleared:
//   address: "noUrl"     the address request is answered 200 without "url"
//            "noAnswer"  the address request's connection closes without any answer
//   put:     403 | 500   a valid upload is read whole, then answered with that status
//            "stall"     a first part of the body is read, then nothing more and no answer
//            "cut"       the connection is cut after a first part of the body

const firstPartBytes = 256 * 1024;

export class UploadFaults {
  constructor() {
    this.address = null;
    this.put = null;
    this.held = new Set();
  }

  set({ address = null, put = null } = {}) {
    if (![null, 'noUrl', 'noAnswer'].includes(address))
      throw new Error('address: null, "noUrl" or "noAnswer"');
    if (![null, 403, 500, 'stall', 'cut'].includes(put))
      throw new Error('put: null, 403, 500, "stall" or "cut"');
    this.address = address;
    this.put = put;
  }

  clear() {
    this.set();
    for (const socket of this.held)
      socket.destroy();
    this.held.clear();
  }

  // Answers the address request when a fault applies; returns whether it did.
  answerAddressRequest(req, res) {
    if (this.address === 'noUrl') {
      res.json({ message: 'no address today' });
      return true;
    }
    if (this.address === 'noAnswer') {
      req.socket.destroy();
      return true;
    }
    return false;
  }

  // Answers the PUT of a validly signed upload when a fault applies; returns whether it did.
  answerPut(req, res) {
    const fault = this.put;
    if (fault === null)
      return false;
    if (typeof fault === 'number') {
      // Read to the end first, so that the client sees the answer and not a reset.
      req.resume();
      req.on('end', () => res.status(fault).type('application/xml').send(`<Error><Code>Injected${fault}</Code><Message>${'x'.repeat(600)}</Message></Error>`));
      return true;
    }
    let received = 0;
    const socket = req.socket;
    this.held.add(socket);
    socket.on('close', () => this.held.delete(socket));
    req.on('data', (chunk) => {
      received += chunk.length;
      if (received < firstPartBytes)
        return;
      if (fault === 'cut')
        socket.destroy();
      else
        req.pause(); // the stall: the client's buffers fill and nothing moves
    });
    return true;
  }
}
