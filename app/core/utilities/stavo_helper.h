#pragma once

#include "core/models/queries.h"
#include "core/models/stavo.h"

#ifndef Q_MOC_RUN
#include "nv_docstore_client/docstore_client.h"
#include <QCoro/QCoroTask>
#endif

#include <QObject>

#include <memory>

class ConnectivityPlugin;

// The holder of the current event's configuration: fetches, stores and clears it, and announces
// every change. The registered Stavo is filled in place, so every holder of it sees the current
// event; screens that show it follow stavoChanged().
class StavoHelper : public QObject {
    Q_OBJECT

public:
    StavoHelper(std::shared_ptr<Stavo> stavo, std::shared_ptr<DocstoreClient<Stavo, StavoQuery>> store,
                std::shared_ptr<ConnectivityPlugin> connectivity);

    // The registered record.
    const std::shared_ptr<Stavo> &stavo() const { return _stavo; }

    // GETs the configuration envelope at `url` (no sign-in), which must hold exactly one record
    // with an "id" ("invalid stavo" otherwise), and stores it as the only record of the "stavo"
    // store; the record as read back. The registered record is not touched.
    QCoro::Task<Stavo> fetchAndStore(QString url);
    // fetchAndStore, then the record becomes the registered one.
    QCoro::Task<Stavo> fetchOneStavoFromApi(QString url);
    // Empties the "stavo" store and saves `stavo`; the record as read back.
    QCoro::Task<Stavo> saveAllStavosToDocstore(Stavo stavo);
    // The short code of `stavo`, by default of the registered record.
    QString getEventShortCode(const std::optional<Stavo> &stavo = std::nullopt) const;
    // Fills the registered record with `stavo` and announces it.
    void setStavo(const Stavo &stavo);
    // Empties the "stavo" store and the registered record, and announces it.
    QCoro::Task<> clear();

Q_SIGNALS:
    // The registered record was filled with another event's configuration, or emptied.
    void stavoChanged();

private:
    std::shared_ptr<Stavo> _stavo;
    std::shared_ptr<DocstoreClient<Stavo, StavoQuery>> _store;
    std::shared_ptr<ConnectivityPlugin> _connectivity;
};
