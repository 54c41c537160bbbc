// The network page's device and hub actions against the stand-in.
#include "network_page_fixture.h"
