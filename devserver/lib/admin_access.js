// The fault-injection routes answer only to the bearer of the administrator token, made anew at
// every start and printed in the servers' ready line: a page open in a browser on the machine can
// reach loopback, but cannot read that line.

import { randomBytes, timingSafeEqual } from 'node:crypto';

export function makeAdminToken() {
  return randomBytes(24).toString('base64url');
}

// Express middleware: 401 unless "authorization" is "Bearer <token>".
export function adminAccess(token) {
  const expected = Buffer.from(`Bearer ${token}`);
  return (req, res, next) => {
    const presented = Buffer.from(req.get('authorization') ?? '');
    if (presented.length !== expected.length || !timingSafeEqual(presented, expected))
      return res.status(401).json({ message: 'the administrator token is required' });
    next();
  };
}
