#pragma once

#include <QHash>
#include <QList>

#include <functional>
#include <optional>

// Groups values by a key, merging the values of one key into one, in the order keys first appear.
template<typename K, typename V>
struct MergeHelper {
    MergeHelper(std::function<K(const V &)> key, std::function<V(const V &, const V &)> merge)
        : key(std::move(key)), merge(std::move(merge)) {}

    std::function<K(const V &)> key;
    std::function<V(const V &held, const V &next)> merge;
    QList<K> order;
    QHash<K, V> merged;

    QList<V> mergeSame(const QList<V> &values)
    {
        for (const auto &value : values) {
            const K k = key(value);
            const auto it = merged.find(k);
            if (it == merged.end()) {
                order << k;
                merged.insert(k, value);
            } else {
                *it = merge(*it, value);
            }
        }
        QList<V> result;
        result.reserve(order.size());
        for (const auto &k : order)
            result << merged.value(k);
        return result;
    }

    std::optional<V> mergeToOne(const QList<V> &values)
    {
        const auto all = mergeSame(values);
        if (all.isEmpty())
            return std::nullopt;
        return all.first();
    }
};
