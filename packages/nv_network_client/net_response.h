#pragma once

#include "nv_json/json.h"

#include <QList>
#include <QString>
#include <QUrl>

// An HTTP answer: the body decoded from JSON (null when empty or not JSON), headers and status.
struct NetResponse {
    Json data;
    QList<std::pair<QByteArray, QByteArray>> headers;
    bool isRedirect = false;
    QList<QUrl> redirects;
    QUrl url;
    QByteArray method;
    int statusCode = 0;
    QString statusMessage;
};
