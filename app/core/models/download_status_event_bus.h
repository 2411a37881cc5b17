#pragma once

#include "download_status.h"

// A question on the event bus: what is the status of the download with this tag?
struct DownloadStatusEventBusAsk {
    QString tag;
    QString toString() const;
};

// The answer to a question, also sent unasked whenever a download's status changes.
struct DownloadStatusEventBusRep {
    DownloadStatus status;
    QString toString() const;
};
