#pragma once

#include <QList>

// Flattening of nested lists.
namespace ListHelper {

// Every element of the inner lists, in reverse order of appearance (the last element of the last
// list first), as the sidebar's download tags have always been ordered.
template<typename T>
QList<T> unzipList(const QList<QList<T>> &lists)
{
    QList<T> result;
    for (auto list = lists.crbegin(); list != lists.crend(); ++list)
        for (auto element = list->crbegin(); element != list->crend(); ++element)
            result << *element;
    return result;
}

} // namespace ListHelper
