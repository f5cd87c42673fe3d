// The library's entry routine, wired to the ELF loader: it runs when the library is loaded into a
// process and when it is unloaded, and TavrineHost_Notify delivers the thread notifications.
#include "core/state.h"
#include "platform/display_source.h"
#include "platform/processor.h"

namespace tavrine::platform {

// Every kind of notification runs the same start-up.
int LibraryEntry() {
    return LibraryInit();
}

namespace {

__attribute__((constructor)) void OnProcessAttach() {
    ChooseRunKernelsAtLoad();
    InstallSourceFromEnvironment();
}

__attribute__((destructor)) void OnProcessDetach() {
    LibraryEntry();
    ReleaseSource();
}

}  // namespace

}  // namespace tavrine::platform
