#pragma once

#include "nv_docstore_client/database.h"

#include <map>

// The crash test's workload: what commit t writes, and the state after commits 1 to t.
namespace crashWorkload {

inline QString recordKey(qint64 n)
{
    return QStringLiteral("r%1").arg(n % 40);
}

// Mostly one record per commit; every fifth commit records its number and deletes a record.
template<typename Sink>
void apply(Sink &sink, qint64 t)
{
    if (t % 5 == 0) {
        sink.put(docstore::mainStore, docstore::Key(QStringLiteral("counter")), Json{{"t", t}});
        sink.remove(docstore::mainStore, docstore::Key(recordKey(t + 20)));
        return;
    }
    sink.put(docstore::mainStore, docstore::Key(recordKey(t)), Json{{"t", t}, {"pad", std::string(1500, 'x')}});
}

// The number of the last commit a state holds.
inline qint64 lastCommit(const std::map<QString, Json> &records)
{
    qint64 last = 0;
    for (const auto &[key, value] : records)
        last = std::max(last, value.at("t").get<qint64>());
    return last;
}

// The same changes applied to a plain map.
struct Model {
    std::map<QString, Json> records;
    void put(const QString &, const docstore::Key &key, const Json &value) { records[key.text()] = value; }
    void remove(const QString &, const docstore::Key &key) { records.erase(key.text()); }
};

inline std::map<QString, Json> stateAfter(qint64 last)
{
    Model model;
    for (qint64 t = 1; t <= last; ++t)
        apply(model, t);
    return model.records;
}

} // namespace crashWorkload
