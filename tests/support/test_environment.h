#pragma once
// Every test process starts with settings that point only at loopback, and with its own
// temporary home, so no test can reach an outside address or touch the user's files.

#include <QString>

namespace zelvo::test {

// Sets the loopback-only environment (called by the test mains before anything else).
void setUpTestEnvironment();
// The temporary home folder of this test process.
QString testHome();

} // namespace zelvo::test
