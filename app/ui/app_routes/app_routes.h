#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// A path and the handler that would build its page. Pages are switched through
// RootLayoutPageHelper; the table is defined for completeness and never consulted to navigate.
struct AppRoute {
    QString path;
    std::function<QWidget *()> handler;
};

namespace AppRoutes {
QList<AppRoute> routes();
std::function<QWidget *()> notFoundHandler();
} // namespace AppRoutes

// The process-wide router.
namespace AppRouterHelper {
void setupRoutes(std::function<QWidget *()> notFoundHandler, const QList<AppRoute> &routes);
QStringList definedPaths();
} // namespace AppRouterHelper
