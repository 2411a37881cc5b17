/*
 * Holds the page routes and a process-wide router that records them. Only the session and speaker
 * paths build a widget; every other path and the not-found handler return nullptr. setupRoutes
 * merges a list into the router, whose path order definedPaths returns; the not-found handler it
 * receives is not stored.
 */
#include "app_routes.h"

#include "ui/session_page/session_page.h"
#include "ui/speaker_page/speaker_page.h"

#include <QHash>

namespace {

QWidget *buildsNothing()
{
    return nullptr;
}

struct Router {
    QStringList order;
    QHash<QString, std::function<QWidget *()>> handlers;
};

Router &router()
{
    static Router instance;
    return instance;
}

} // namespace

namespace AppRoutes {

QList<AppRoute> routes()
{
    return {
        {QStringLiteral("/"), buildsNothing},
        {QStringLiteral("/stavo/dashboardPage"), buildsNothing},
        {QStringLiteral("/stavo"), buildsNothing},
        {QStringLiteral("/stavo/sessionPage"), [] { return static_cast<QWidget *>(new SessionPage()); }},
        {QStringLiteral("/stavo/settingsPage"), buildsNothing},
        {QStringLiteral("/stavo/speakerPage"), [] { return static_cast<QWidget *>(new SpeakerPage); }},
        {QStringLiteral("/stavo/payPage"), buildsNothing},
    };
}

std::function<QWidget *()> notFoundHandler()
{
    return buildsNothing;
}

} // namespace AppRoutes

namespace AppRouterHelper {

void setupRoutes(std::function<QWidget *()> /*notFoundHandler: received, not installed*/, const QList<AppRoute> &routes)
{
    auto &r = router();
    for (const auto &route : routes) {
        // A repeated path keeps its first place: {"/a", h1} then {"/a", h2} leave order ["/a"]
        // with handler h2.
        if (!r.handlers.contains(route.path))
            r.order.append(route.path);
        r.handlers.insert(route.path, route.handler);
    }
}

QStringList definedPaths()
{
    return router().order;
}

} // namespace AppRouterHelper
