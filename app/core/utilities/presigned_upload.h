#pragma once

#include "nv_exception/nv_exception.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

// Called as the body goes out, with the bytes sent so far and the file's size.
using UploadProgress = std::function<void(qint64 sent, qint64 total)>;

// One PUT of a local file to a pre-signed address of the object store.
//
// The address is a credential and is signed as the store wrote it: it is used byte for byte
// (parsed strictly, never rebuilt; one that would not go out unchanged is refused), only over http
// or https, and shown in logs and errors without its query. The PUT has a connection of its own in
// the calling thread; the body streams from the open file in 256 KB pieces with its exact
// "Content-Length", and "Expect: 100-continue" lets a store refuse before the body. No
// authorisation header is sent, and redirects are not followed (the signature holds for this one
// address). The upload fails when nothing moves for `inactivity`, when the connection fails, when
// the store answers anything but 2xx (its answer, shortened, goes to the log), or answers before
// the whole body has left.
namespace PresignedUpload {

// The address as logs and errors show it: without query and user information.
QString loggable(const QByteArray &address);

QCoro::Task<> put(QByteArray address, QString filePath, QString contentType, UploadProgress progress,
                  std::chrono::milliseconds inactivity);

} // namespace PresignedUpload
