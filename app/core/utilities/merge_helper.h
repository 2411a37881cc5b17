#pragma once

#include <QHash>
#include <QList>

#include <functional>
#include <optional>

// Groups values by a key, merging the values of one key into one, in the order keys first appear.
// A key held by one value yields that value itself; the values of a key held by several are folded
// with `merge`, in their order. A value type that can merge a whole group in one step offers
// `mergeGroup`, which must give what the fold would, without its intermediate values.
template<typename K, typename V>
struct MergeHelper {
    MergeHelper(std::function<K(const V &)> key, std::function<V(V held, const V &next)> merge,
                std::function<V(const QList<const V *> &group)> mergeGroup = {})
        : key(std::move(key)), merge(std::move(merge)), mergeGroup(std::move(mergeGroup)) {}

    std::function<K(const V &)> key;
    std::function<V(V held, const V &next)> merge;
    std::function<V(const QList<const V *> &group)> mergeGroup;

    QList<V> mergeSame(const QList<V> &values)
    {
        QHash<K, qsizetype> groupOf;
        QList<QList<const V *>> groups;
        for (const auto &value : values) {
            const K k = key(value);
            const auto it = groupOf.constFind(k);
            if (it == groupOf.cend()) {
                groupOf.insert(k, groups.size());
                groups.append(QList<const V *>{&value});
            } else {
                groups[*it].append(&value);
            }
        }
        QList<V> result;
        result.reserve(groups.size());
        for (const auto &group : groups)
            result << _merged(group);
        return result;
    }

    std::optional<V> mergeToOne(const QList<V> &values)
    {
        const auto all = mergeSame(values);
        if (all.isEmpty())
            return std::nullopt;
        return all.first();
    }

private:
    V _merged(const QList<const V *> &group) const
    {
        if (group.size() == 1)
            return *group.first();
        if (mergeGroup)
            return mergeGroup(group);
        V held = *group.first();
        for (qsizetype i = 1; i < group.size(); ++i)
            held = merge(std::move(held), *group[i]);
        return held;
    }
};
