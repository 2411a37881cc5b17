/*
 * Builds record conditions as a small tree and evaluates them against JSON records. The private
 * constructor splits a dotted field name into a key path once. _field walks that path through
 * nested objects, and matches dispatches on the kind, recursing into the children for all and any.
 */
#include "filter.h"

#include <QStringList>

#include <algorithm>

Filter::Filter(Kind kind, QString field, Json value, std::vector<Filter> children)
    : _kind(kind)
    , _value(std::move(value))
    , _children(std::move(children))
{
    // An empty field name leaves the path empty, so _field yields the record itself; "author.name"
    // becomes the path author, name.
    if (!field.isEmpty()) {
        for (const auto &part : field.split(QLatin1Char('.')))
            _path.push_back(part.toStdString());
    }
}

Filter Filter::equals(QString field, Json value)
{
    return Filter(Kind::equals, std::move(field), std::move(value), {});
}

Filter Filter::inList(QString field, Json value)
{
    return Filter(Kind::inList, std::move(field), std::move(value), {});
}

Filter Filter::isNull(QString field)
{
    return Filter(Kind::isNull, std::move(field), nullptr, {});
}

Filter Filter::all(std::vector<Filter> filters)
{
    return Filter(Kind::all, {}, nullptr, std::move(filters));
}

Filter Filter::any(std::vector<Filter> filters)
{
    return Filter(Kind::any, {}, nullptr, std::move(filters));
}

// Returns null as soon as a step meets a non-object or a missing key, so a path through an array
// or a scalar counts as absent.
const Json *Filter::_field(const Json &record) const
{
    const Json *current = &record;
    for (const auto &part : _path) {
        if (!current->is_object())
            return nullptr;
        const auto it = current->find(part);
        if (it == current->end())
            return nullptr;
        current = &*it;
    }
    return current;
}

bool Filter::matches(const Json &record) const
{
    switch (_kind) {
    case Kind::equals: {
        const auto *field = _field(record);
        return field && *field == _value;
    }
    case Kind::inList: {
        const auto *field = _field(record);
        // Only an array field qualifies, and its elements are compared whole with the value: 3
        // matches [1, 3] but not [[3]] or a plain 3.
        return field && field->is_array() && std::find(field->begin(), field->end(), _value) != field->end();
    }
    case Kind::isNull: {
        const auto *field = _field(record);
        return !field || field->is_null();
    }
    case Kind::all:
        // matchAll relies on all_of being true over an empty child list.
        return std::all_of(_children.begin(), _children.end(), [&](const Filter &f) { return f.matches(record); });
    case Kind::any:
        return std::any_of(_children.begin(), _children.end(), [&](const Filter &f) { return f.matches(record); });
    }
    return false;
}
