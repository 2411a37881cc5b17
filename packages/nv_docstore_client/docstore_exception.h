#pragma once

#include "nv_exception/nv_exception.h"

// A database file that cannot be opened, read or written.
class DocstoreException : public NvException {
public:
    using NvException::NvException;
    QString kind() const override { return QStringLiteral("DatabaseException"); }
};
