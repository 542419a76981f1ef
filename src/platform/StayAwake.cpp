/*
 * Ties an idle-sleep block to an object's lifetime.
 */
#include "platform/StayAwake.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zv::platform {

#ifdef _WIN32

StayAwake::StayAwake() { SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED); }

// ES_CONTINUOUS without other flags clears the lasting request.
StayAwake::~StayAwake() { SetThreadExecutionState(ES_CONTINUOUS); }

#else

StayAwake::StayAwake() {}

StayAwake::~StayAwake() {}

#endif

}  // namespace zv::platform
