#pragma once

#include <QString>

// The origin of the event API: scheme, host and port of the event configuration's address
// ("stavoUrl"). The operator's access token goes to that origin only; an upload service or topic
// store that an event's configuration places elsewhere gets requests without it.
namespace ApiOrigin {

// Whether `address` has the same scheme, host and port as `apiAddress` (a port not written is the
// scheme's own). Anything but absolute http or https addresses matches nothing.
bool sameOrigin(const QString &apiAddress, const QString &address);

} // namespace ApiOrigin
