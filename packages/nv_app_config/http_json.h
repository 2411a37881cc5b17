#pragma once

#include "nv_json/json.h"

#include <QCoro/QCoroTask>
#include <QString>

class QNetworkAccessManager;

// GETs `url` and decodes the body as JSON: empty when the body is empty. A failed request, an
// error status, a time-out or a body that is not JSON throws NvException.
QCoro::Task<std::optional<Json>> getJson(QNetworkAccessManager &http, QString url);
