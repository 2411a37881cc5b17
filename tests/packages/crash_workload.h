#pragma once

#include "nv_docstore_client/database.h"

#include <map>

// The crash test's workload: what transaction t writes, and the state after transactions 1 to t.
namespace crashWorkload {

inline QString recordKey(qint64 n)
{
    return QStringLiteral("r%1").arg(n % 40);
}

template<typename Sink>
void apply(Sink &sink, qint64 t)
{
    sink.put(docstore::mainStore, docstore::Key(QStringLiteral("counter")), Json{{"n", t}});
    sink.put(docstore::mainStore, docstore::Key(recordKey(t)), Json{{"t", t}, {"pad", std::string(400, 'x')}});
    if (t % 3 == 0)
        sink.remove(docstore::mainStore, docstore::Key(recordKey(t + 20)));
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
