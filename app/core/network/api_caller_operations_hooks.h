#pragma once
// Lets the network records reach the backend operations without depending on them: installed
// once at start-up.

namespace zelvo {

// Points zelvo::backendHooks() at the operations (removeDeviceSelf).
void installBackendOperationHooks();

} // namespace zelvo
