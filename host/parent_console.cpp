#include "parent_console.h"

#include <QtGlobal>

#if defined(Q_OS_WIN)
#include <qt_windows.h>

#include <cstdio>
#endif

void attachParentConsole()
{
#if defined(Q_OS_WIN)
    // A file or a pipe it was given; a console handle alone is of no use before attaching.
    const auto given = [](DWORD which) {
        const HANDLE handle = ::GetStdHandle(which);
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
            return false;
        const auto type = ::GetFileType(handle);
        return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
    };
    if (given(STD_ERROR_HANDLE) || !::AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    FILE *stream = nullptr;
    if (!given(STD_OUTPUT_HANDLE))
        ::freopen_s(&stream, "CONOUT$", "w", stdout);
    ::freopen_s(&stream, "CONOUT$", "w", stderr);
#endif
}
