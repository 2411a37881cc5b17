// Who may open a link to the socket servers. A link sends the operator's access token of the
// identity provider in its "authorization" header ("Bearer <token>"). The timer display page, which
// the API server serves, has no token: on the timer server a link without one is let in only from
// that page's origin, may only receive, and is put in the one room it names in its handshake
// ({"room": "Hall A"}). Browsers set the Origin of a page's links themselves, so no other page can
// pass for the display; and whoever passes for it can send nothing.

export const receiveOnlyText = 'this link may only receive';

function refused(message) {
  const error = new Error(message);
  error.data = { status: 401 };
  return error;
}

// A namespace middleware. `verify(token, 'access')` gives the token's subject or null;
// `displayOrigin` is the origin the timer display page is served from, or null where displays do
// not connect.
export function socketAccess({ verify, displayOrigin = null }) {
  return async (socket, next) => {
    const header = socket.handshake.headers.authorization;
    if (header !== undefined) {
      const user = header.startsWith('Bearer ') ? await verify(header.slice(7), 'access') : null;
      if (!user)
        return next(refused('invalid access token'));
      socket.data.user = user;
      return next();
    }
    const room = socket.handshake.auth?.room;
    if (displayOrigin && socket.handshake.headers.origin === displayOrigin && typeof room === 'string' && room) {
      socket.data.receiveOnly = true;
      socket.data.displayRoom = room;
      return next();
    }
    next(refused('an access token is required'));
  };
}
