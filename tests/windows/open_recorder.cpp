// The application registered for the test's file type: it appends the argument it was started
// with (as UTF-8, one line) to the file named by STAVO_OPEN_RECORD, and ends.

#include <windows.h>

#include <shellapi.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    wchar_t **arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    wchar_t record[MAX_PATH] = {};
    if (!arguments || count < 2 || !::GetEnvironmentVariableW(L"STAVO_OPEN_RECORD", record, MAX_PATH))
        return 2;
    std::wstring line = std::to_wstring(count - 1) + L" " + arguments[1] + L"\n";
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), utf8.data(), size, nullptr, nullptr);
    HANDLE file = ::CreateFileW(record, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    DWORD written = 0;
    ::WriteFile(file, utf8.data(), DWORD(utf8.size()), &written, nullptr);
    ::CloseHandle(file);
    ::LocalFree(arguments);
    return 0;
}
