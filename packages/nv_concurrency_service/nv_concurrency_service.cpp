/*
 * Builds the error for a shared run that ended with no result.
 */
#include "nv_concurrency_service.h"

NvException NvConcurrencyService::unfulfilled(const QString &key)
{
    return NvException(QStringLiteral("%1 finished without a result").arg(key));
}
