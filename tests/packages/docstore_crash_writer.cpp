// Test helper: commits to a database without end, so that the crash test can kill it at any moment.
// The commits of crash_workload.h rewrite the same 40 records, so the database compacts often.
// The number of each commit goes to standard output once the commit has returned.

#include "crash_workload.h"
#include "nv_docstore_client/database.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const auto db = docstore::Database::open(QString::fromLocal8Bit(argv[1]));
    std::map<QString, Json> records;
    for (const auto &[key, value] : db->find(docstore::mainStore))
        records[key.text()] = value;
    for (qint64 t = crashWorkload::lastCommit(records) + 1;; ++t) {
        db->transaction([t](docstore::Transaction &transaction) { crashWorkload::apply(transaction, t); });
        std::printf("%lld\n", static_cast<long long>(t));
        std::fflush(stdout);
    }
}
