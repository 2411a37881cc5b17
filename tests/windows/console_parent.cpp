// A console program in the place of cmd: with a console of its own it starts the program given on
// its command line as a console starts a Windows GUI program (no standard handles handed over, not
// in the console), and waits until the program has attached to the console or ended. A program
// that attached and still runs is asked to close (WM_CLOSE to its windows). Writes "attached: yes"
// or "attached: no", then what the console's screen shows, to its own standard output (UTF-8), and
// ends with the program's exit code.
//   console_parent PROGRAM [ARGUMENTS...]

#include <windows.h>

#include <string>
#include <vector>

namespace {

bool inConsole(DWORD pid)
{
    std::vector<DWORD> processes(64);
    const DWORD count = ::GetConsoleProcessList(processes.data(), DWORD(processes.size()));
    for (DWORD i = 0; i < count && i < processes.size(); ++i) {
        if (processes[i] == pid)
            return true;
    }
    return false;
}

BOOL CALLBACK closeWindowOf(HWND window, LPARAM pid)
{
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == DWORD(pid) && ::IsWindowVisible(window))
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

std::string utf8(const std::wstring &text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

} // namespace

int wmain(int argc, wchar_t **)
{
    if (argc < 2)
        return 100;
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    ::FreeConsole();
    if (!::AllocConsole())
        return 101;

    // The command line after this program's own name, as given.
    std::wstring line = ::GetCommandLineW();
    const bool quoted = !line.empty() && line.front() == L'"';
    const size_t rest = quoted ? line.find(L'"', 1) + 1 : line.find(L' ');
    line = rest == std::wstring::npos ? std::wstring() : line.substr(rest);
    line.erase(0, line.find_first_not_of(L' '));

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES; // none: a GUI program gets no standard handles
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &startup, &process))
        return 102;
    bool attached = false;
    for (int i = 0; i < 1200 && !attached; ++i) {
        attached = inConsole(process.dwProcessId);
        if (!attached && ::WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0)
            break;
    }
    // Its windows appear a moment after it attached.
    for (int i = 0; i < 600 && ::WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT; ++i) {
        ::EnumWindows(closeWindowOf, LPARAM(process.dwProcessId));
        ::WaitForSingleObject(process.hProcess, 100);
    }
    DWORD exitCode = 103;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);

    std::wstring shown = attached ? L"attached: yes\n" : L"attached: no\n";
    const HANDLE screen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (screen != INVALID_HANDLE_VALUE && ::GetConsoleScreenBufferInfo(screen, &info)) {
        std::wstring row(size_t(info.dwSize.X), L' ');
        for (SHORT y = 0; y <= info.dwCursorPosition.Y && y < info.dwSize.Y; ++y) {
            DWORD read = 0;
            ::ReadConsoleOutputCharacterW(screen, row.data(), DWORD(row.size()), COORD{0, y}, &read);
            std::wstring text = row.substr(0, read);
            text.erase(text.find_last_not_of(L' ') + 1);
            shown += text + L"\n";
        }
    }
    const auto bytes = utf8(shown);
    DWORD written = 0;
    ::WriteFile(output, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    return int(exitCode);
}
