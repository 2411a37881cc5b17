// Test helper: commits to a database without end, so that the crash test can kill it at any moment.
// Transaction t sets "counter" to t, writes record "r<t mod 40>", and every third one deletes
// another record; the many rewrites make the database compact itself often.

#include "crash_workload.h"
#include "nv_docstore_client/database.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const auto db = docstore::Database::open(QString::fromLocal8Bit(argv[1]));
    const auto counter = db->get(docstore::mainStore, docstore::Key(QStringLiteral("counter")));
    for (qint64 t = counter ? counter->at("n").get<qint64>() + 1 : 1;; ++t)
        db->transaction([t](docstore::Transaction &transaction) { crashWorkload::apply(transaction, t); });
}
