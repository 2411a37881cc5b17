/*
 * Takes up an event's configuration in a fixed order of awaited steps. It fetches and stores it,
 * saves its address, sets media types and the socket address, resets the main link and sign-in,
 * and registers it last. A failing step stops the ones after it.
 */
#include "event_take_up.h"

#include "auth_helper.h"
#include "mime_helper.h"
#include "nv_app_config/app_config_service.h"
#include "nv_socket_api/socket_helper.h"
#include "stavo_helper.h"

EventTakeUp::EventTakeUp(std::shared_ptr<AppConfigService> config, std::shared_ptr<StavoHelper> stavos, std::shared_ptr<SocketHelper> mainLink,
                         std::shared_ptr<AuthHelper> auth, SignInFactory signIn)
    : _config(std::move(config))
    , _stavos(std::move(stavos))
    , _mainLink(std::move(mainLink))
    , _auth(std::move(auth))
    , _signIn(std::move(signIn))
{
}

QCoro::Task<Stavo> EventTakeUp::takeUp(QString url)
{
    // The fetch comes first, so if it throws, nothing below has been changed.
    auto stavo = co_await _stavos->fetchAndStore(url);
    co_await _config->setStavoUrl(url);
    MimeHelper::setMime(stavo);
    // An event without an endpoint clears the stored socket address.
    auto socketUrl = stavo.endpoint ? stavo.endpoint->socketUrl : std::nullopt;
    co_await _config->setSocketUrl(std::move(socketUrl));
    // The link is reset with the address read back from the config service after it was stored.
    _mainLink->reset(_config->socketUrl());
    _auth->setOAuth(_signIn(stavo));
    // Last: whoever follows the event finds everything above in place.
    _stavos->setStavo(stavo);
    co_return stavo;
}
