#pragma once

#include "nv_network_client/net_response.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QObject;

// Called as the body arrives, with the bytes received so far and the announced length (-1 when
// the server announced none).
using DownloadProgress = std::function<void(qint64 received, qint64 total)>;

// One GET streamed into a file. The file counts as complete only when the answer was 200, the
// bytes received equal the announced length (when one was announced), every write succeeded and
// the file was flushed, synced to the disk and closed. Any other outcome removes the file and
// fails. A transfer that receives nothing for `inactivity` fails. No authorisation header is sent,
// and the body is asked for as it is stored (no compression), so the copy is the stored object
// byte for byte.
namespace DownloadTransfer {

// `disk` lives on the thread that writes the file.
QCoro::Task<NetResponse> fetch(std::shared_ptr<QNetworkAccessManager> http, QObject *disk, QUrl url, QString target,
                               std::chrono::milliseconds inactivity, DownloadProgress progress);

// The address as logs may show it: without query (pre-signed addresses carry credentials there)
// and without user information.
QString loggable(const QUrl &url);

} // namespace DownloadTransfer
