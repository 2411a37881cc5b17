// stavo-docstore: look into the database files of an operator's machine.

#include "docstore_commands.h"
#include "nv_exception/nv_exception.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#if defined(Q_OS_WIN)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Printed to standard output for --help or -h, and after every usage error on standard error.
const char usage[] =
    "usage: stavo-docstore COMMAND FILE [STORE]\n"
    "\n"
    "Commands:\n"
    "  stores FILE         the stores in FILE and how many records each holds\n"
    "  dump FILE [STORE]   every record (of STORE only, when given) as one JSON line, in key order\n"
    "  compact FILE        rewrite FILE without outdated lines\n"
    "  check FILE          report on FILE as it is, changing nothing\n"
    "\n"
    "dump and compact open FILE as Stavo does: a damaged file is repaired and compacted first.\n"
    "check exits with 0 for a clean file, 1 for a damaged but readable one, 2 for an unreadable\n"
    "or missing one.\n";

// Usage errors exit with 2, the same status that check uses for an unreadable file.
int usageError(QTextStream &err, const QString &problem)
{
    err << "stavo-docstore: " << problem << "\n\n" << usage;
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
#if defined(Q_OS_WIN)
    // A dump is data: the same lines, ending in a line feed, on every platform, whether read on the
    // console or redirected into a file.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
#endif
    QTextStream out(stdout);
    QTextStream err(stderr);
    // mid(1) drops the program's own path, so index 0 is the command.
    const auto arguments = QCoreApplication::arguments().mid(1);
    // A help flag anywhere on the line wins, even after a valid command.
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        out << usage;
        return 0;
    }
    if (arguments.isEmpty())
        return usageError(err, QStringLiteral("no command given"));

    const auto &command = arguments[0];
    // Only dump takes the optional STORE. For example, "dump a.db s" has three arguments and
    // passes, while "check a.db s" is refused.
    const int maxArguments = command == QStringLiteral("dump") ? 3 : 2;
    if (arguments.size() < 2 || arguments.size() > maxArguments)
        return usageError(err, QStringLiteral("wrong number of arguments for \"%1\"").arg(command));
    const auto &file = arguments[1];
    try {
        if (command == QStringLiteral("stores"))
            return docstoreCommands::stores(file, out);
        if (command == QStringLiteral("dump"))
            return docstoreCommands::dump(file, arguments.value(2), out);
        if (command == QStringLiteral("compact"))
            return docstoreCommands::compact(file, out);
        if (command == QStringLiteral("check"))
            return docstoreCommands::check(file, out);
    } catch (const NvException &e) {
        // Flushing first writes out what a command had already reported, ahead of the error text.
        out.flush();
        err << "stavo-docstore: " << e.message() << '\n';
        return 2;
    } catch (const std::exception &e) {
        out.flush();
        err << "stavo-docstore: " << e.what() << '\n';
        return 2;
    }
    // Reached only when the argument count fit but no command matched, so "frob a.db" gets this
    // message.
    return usageError(err, QStringLiteral("unknown command \"%1\"").arg(command));
}
