#pragma once

#include "nv_network_client/net_response.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <chrono>
#include <functional>

class DownloadWorker;

// Called as the body arrives, with the bytes received so far and the announced length (-1 when
// the server announced none): at each whole percent of the length, else ten times a second at
// most, and with everything received before the transfer ends.
using DownloadProgress = std::function<void(qint64 received, qint64 total)>;

// One GET streamed into a file, on a connection of its own on the worker's thread: the socket is
// read and the file written there, so that neither a fast network nor a slow disk holds up the
// event loop, and a session's files each have a connection as `curl --parallel` gives them
// (QNetworkAccessManager allows six per host, and hands every piece to the UI thread).
//
// The address is used byte for byte: its target and host go out exactly as written (no
// normalisation that could break a pre-signed signature); only http and https, and it is shown in
// logs and errors without its query. Redirects are followed (10 at most, never from https to
// http), as QNetworkAccessManager did. No authorisation header is sent, and the body is asked for
// as it is stored (no compression), so the copy is the stored object byte for byte.
//
// The file counts as complete only when the answer was 200, the bytes received equal the announced
// length (when one was announced), every write succeeded and the file was synced to the disk and
// closed. Any other outcome removes the file and fails. A transfer that receives nothing for
// `inactivity` fails.
namespace DownloadTransfer {

QCoro::Task<NetResponse> fetch(DownloadWorker *worker, QString address, QString target, std::chrono::milliseconds inactivity,
                               DownloadProgress progress);

// The address as logs may show it: without query (pre-signed addresses carry credentials there)
// and without user information.
QString loggable(const QUrl &url);

} // namespace DownloadTransfer
