#pragma once

#include <QString>
#include <QTextStream>

// The commands of stavo-docstore. Each writes its report to `out` and returns the exit status.
namespace docstoreCommands {

// The stores of the file and their record counts, as found.
int stores(const QString &file, QTextStream &out);
// One compact JSON line per record in key order, after opening the file as the program does.
int dump(const QString &file, const QString &store, QTextStream &out);
// Opens the file as the program does and rewrites it without outdated lines.
int compact(const QString &file, QTextStream &out);
// Reports on the file as found and changes nothing: 0 clean, 1 damaged but readable,
// 2 unreadable or missing.
int check(const QString &file, QTextStream &out);

} // namespace docstoreCommands
