#pragma once

#include "filter.h"

#include <QList>
#include <QString>

#include <utility>

// URL query parameters in their order.
using UrlParams = QList<std::pair<QString, QString>>;

struct SortOrder {
    QString field;
    bool ascending = true;
};

// The base of queries. Paging and sort orders are carried but applied by neither repository.
class RepoQuery {
public:
    virtual ~RepoQuery() = default;

    int page = 0;
    int pageSize = 0;
    QList<SortOrder> sortOrders;

    // The URL parameters of the query; each query defines its own.
    virtual UrlParams toUrlParam() const { return {}; }
    // The local filter; the base matches every record.
    virtual Filter toFilter() const { return Filter::matchAll(); }
    // The local finder: the filter, no offset, no limit, the sort orders of _toSortOrders.
    Finder toFinder() const { return Finder{toFilter(), std::nullopt, std::nullopt}; }

protected:
    QList<SortOrder> _toSortOrders() const { return {}; }
};
