// libFuzzer target: open a database file made of arbitrary bytes. Opening must never crash, hang or
// trip a sanitizer; what it leaves must be a clean file that opens again to the same records.

#include "nv_docstore_client/database.h"
#include "nv_docstore_client/docstore_exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

namespace {

QString fuzzFolder()
{
    static const QString folder = [] {
        const auto base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const auto path = QDir(base).filePath(QStringLiteral("stavo-fuzz-%1").arg(QCoreApplication::applicationPid()));
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

std::map<QString, std::vector<std::pair<QString, std::string>>> contents(const docstore::Database &db)
{
    std::map<QString, std::vector<std::pair<QString, std::string>>> all;
    for (const auto &store : db.storeNames())
        for (const auto &[key, value] : db.find(store))
            all[store].emplace_back(key.text(), value.dump());
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto path = QDir(fuzzFolder()).filePath(QStringLiteral("fuzz.db"));
    QFile::remove(docstore::temporaryPath(path));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    try {
        const auto first = docstore::Database::open(path);
        const auto records = contents(*first);
        QFile written(path);
        written.open(QIODevice::ReadOnly);
        const auto bytes = written.readAll();
        const auto second = docstore::Database::open(path);
        if (contents(*second) != records)
            std::abort(); // a repaired file must read back identically
        written.seek(0);
        if (written.readAll() != bytes)
            std::abort(); // and opening a clean file changes nothing
    } catch (const DocstoreException &) {
        // Reported failures are fine; crashes are not.
    }
    return 0;
}
