/*
 * Text forms of the download-status question and answer, for logs.
 */
#include "download_status_event_bus.h"

QString DownloadStatusEventBusAsk::toString() const
{
    return QStringLiteral("DownloadStatusEventBusAsk{tag: %1}").arg(tag);
}

QString DownloadStatusEventBusRep::toString() const
{
    return QStringLiteral("DownloadStatusEventBusRep {status: %1}").arg(status.toString());
}
