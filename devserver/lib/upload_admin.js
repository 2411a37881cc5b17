// Administrator routes of the upload tests (POST, JSON body), under /admin:
//   /uploads/fault {address, put}  sets the upload faults, see UploadFaults; absent ones clear
//   /uploads/clear-faults          clears them and ends stalled uploads

export function uploadAdminRoutes(admin, objectStore) {
  admin.post('/uploads/fault', (req, res) => {
    try {
      objectStore.uploadFaults.set(req.body ?? {});
    } catch (error) {
      return res.status(400).json({ message: error.message });
    }
    res.json({ ok: true });
  });
  admin.post('/uploads/clear-faults', (req, res) => {
    objectStore.uploadFaults.clear();
    res.json({ ok: true });
  });
}
