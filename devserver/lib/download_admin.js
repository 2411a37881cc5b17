// Administrator routes of the download tests (POST, JSON body), under /admin:
//   /objects/fault {key, fault}  sets the fault of one stored object ("stavo/<folder>/<name>"), see
//                                ObjectFaults; an empty or absent fault clears it
//   /objects/clear-faults        clears every object fault and ends stalled answers
//   /objects/put {key, text}     stores an object with the given text as its body
//   /requests {clear}            answers {requests: [{method, path, status, at}]} of the object
//                                store, oldest first; `clear` empties the log

export function downloadAdminRoutes(admin, objectStore) {
  admin.post('/objects/fault', (req, res) => {
    const { key, fault } = req.body ?? {};
    if (typeof key !== 'string' || key.length === 0)
      return res.status(400).json({ message: 'key expected' });
    objectStore.objectFaults.set(key, fault);
    res.json({ ok: true });
  });
  admin.post('/objects/clear-faults', (req, res) => {
    objectStore.objectFaults.clear();
    res.json({ ok: true });
  });
  admin.post('/objects/put', (req, res) => {
    const { key, text } = req.body ?? {};
    if (typeof key !== 'string' || typeof text !== 'string')
      return res.status(400).json({ message: 'key and text expected' });
    try {
      objectStore.putObject(key, text);
    } catch (error) {
      return res.status(400).json({ message: error.message });
    }
    res.json({ ok: true });
  });
  admin.post('/requests', (req, res) => {
    res.json({ requests: objectStore.requestLog.take({ clear: Boolean(req.body?.clear) }) });
  });
}
