#pragma once

#include <QLoggingCategory>

#include <QCoro/QCoroTask>

// Starts an asynchronous operation that nobody waits for. Its failure is written to the log under
// `category` and goes no further; the operation runs to its end even though no one holds it.
void unawaited(QCoro::Task<> task, const QLoggingCategory &(*category)());
