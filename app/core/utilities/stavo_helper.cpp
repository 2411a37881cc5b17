/*
 * Fetches the event configuration over the network, replaces the local store's content with it,
 * and fills the shared Stavo object from a record, emitting stavoChanged after each fill.
 * fetchAndStore checks the URL and connectivity before any request, fetchOneStavoFromApi adds the
 * fill, and clear empties both the store and the object.
 */
#include "stavo_helper.h"

#include "connectivity_helper.h"
#include "nv_network_client/api_response.h"
#include "nv_network_client/network_client.h"

StavoHelper::StavoHelper(std::shared_ptr<Stavo> stavo, std::shared_ptr<DocstoreClient<Stavo, StavoQuery>> store,
                         std::shared_ptr<ConnectivityPlugin> connectivity)
    : _stavo(std::move(stavo))
    , _store(std::move(store))
    , _connectivity(std::move(connectivity))
{
}

QCoro::Task<Stavo> StavoHelper::fetchAndStore(QString url)
{
    if (url.isEmpty())
        throw NvException(QStringLiteral("empty url"));
    // Without a connectivity plugin this check is skipped and the request goes ahead.
    if (_connectivity && !ConnectivityHelper::hasConnectivity(*_connectivity))
        throw NvException(QStringLiteral("no network"));
    NetworkClient client(_connectivity);
    RequestOptions get;
    const auto response = co_await client.request(url, std::move(get));
    const std::function<Stavo(const Json &)> factory = &Stavo::read;
    auto fetched = getApiresponse<Stavo>(response, factory).getOnlyOne();
    // Checked before it is stored: a record without an id never replaces the stored event.
    if (!fetched.id)
        throw NvException(QStringLiteral("invalid stavo"));
    co_return co_await saveAllStavosToDocstore(std::move(fetched));
}

QCoro::Task<Stavo> StavoHelper::fetchOneStavoFromApi(QString url)
{
    auto saved = co_await fetchAndStore(std::move(url));
    setStavo(saved);
    co_return saved;
}

QCoro::Task<Stavo> StavoHelper::saveAllStavosToDocstore(Stavo stavo)
{
    // The local copy keeps the store alive across both awaits.
    const auto store = _store;
    co_await store->cleanDB();
    co_return co_await store->saveOne(std::move(stavo));
}

QString StavoHelper::getEventShortCode(const std::optional<Stavo> &stavo) const
{
    return stavo ? stavo->getEventShortCode() : _stavo->getEventShortCode();
}

void StavoHelper::setStavo(const Stavo &stavo)
{
    // Round-tripping through JSON fills the existing object field by field, so the pointer every
    // holder shares stays the same.
    _stavo->fromJson(stavo.toJson());
    Q_EMIT stavoChanged();
}

QCoro::Task<> StavoHelper::clear()
{
    const auto store = _store;
    co_await store->cleanDB();
    // A default Stavo empties the shared record, and only after the store has been cleaned.
    setStavo(Stavo());
}
