#include "stavo_helper.h"

#include "base_and_locator/locator.h"
#include "connectivity_helper.h"
#include "nv_docstore_client/docstore_client.h"
#include "nv_network_client/api_response.h"
#include "nv_network_client/network_client.h"

namespace {

void validate(const QString &url)
{
    if (url.isEmpty())
        throw NvException(QStringLiteral("empty url"));
    if (!ConnectivityHelper::hasConnectivity())
        throw NvException(QStringLiteral("no network"));
}

std::shared_ptr<DocstoreClient<Stavo, StavoQuery>> store()
{
    return locate<DocstoreClient<Stavo, StavoQuery>>();
}

} // namespace

QCoro::Task<Stavo> StavoHelper::fetchOneStavoFromApi(QString url)
{
    validate(url);
    NetworkClient client(locate<ConnectivityPlugin>());
    RequestOptions get;
    const auto response = co_await client.request(url, std::move(get));
    const std::function<Stavo(const Json &)> factory = &Stavo::read;
    auto saved = co_await saveAllStavosToDocstore(getApiresponse<Stavo>(response, factory).getOnlyOne());
    locate<Stavo>()->fromJson(saved.toJson());
    co_return saved;
}

QCoro::Task<Stavo> StavoHelper::saveAllStavosToDocstore(Stavo stavo)
{
    const auto client = store();
    co_await client->cleanDB();
    co_return co_await client->saveOne(std::move(stavo));
}

QString StavoHelper::getEventShortCode(const std::optional<Stavo> &stavo)
{
    return stavo ? stavo->getEventShortCode() : locate<Stavo>()->getEventShortCode();
}

QCoro::Task<> StavoHelper::clear()
{
    const auto client = store();
    co_await client->cleanDB();
    locate<Stavo>()->fromJson(Stavo().toJson());
}
