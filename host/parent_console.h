#pragma once

// A Windows GUI program has no console: started from one (cmd, PowerShell), it attaches to it, so
// that what it writes to standard error (a failure to start, the logs) is read there. Standard
// handles already given to it (a redirection to a file or a pipe) are kept. Elsewhere nothing.
void attachParentConsole();
