// tvsimctl COMMAND...: runs a control command in the tvsim reached through the
// service manager, e.g. `tvsimctl event tv 6 7 -1 65536` or `tvsimctl clock advance 60`. Prints tvsim's answer;
// exits 0 when the command succeeded.
#include "host/ControlProtocol.h"

#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <platform/Console.h>

#include <cstdio>
#include <string>

// Joins its arguments into one line of text, sends it to tvsim's control object and turns the
// result into an exit status: 0 for success, 1 when tvsim is absent, silent or refuses, 2 for a
// missing command.
int main(int argc, char** argv) {
    platform::initConsole();
    // Help counts only as the sole argument; in a longer command the word is sent on to tvsim.
    const bool help = argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h");
    if (argc < 2 || help) {
        fprintf(
            help ? stdout : stderr,
            "usage: tvsimctl COMMAND...\n"
            "  event SERVICE CODE [VALUE...]  send an event to every client of SERVICE (tv, scan, player,\n"
            "                                 channel, timer)\n"
            "  clients                        connected clients of each service\n"
            "  clock                          the set's time and clock settings\n"
            "  clock set YYYY-MM-DD hh:mm:ss  set the set's time\n"
            "  clock advance SECONDS          move the set's time (back, when negative)\n"
            "tvsim is reached through the service manager at $BINDER_SOCKET (else /run/binder/socket).\n");
        return help ? 0 : 2;
    }
    std::string command;
    // Words are joined with single spaces, so a quoted argument containing spaces reaches tvsim as
    // several words.
    for (int i = 1; i < argc; ++i) command += std::string(i > 1 ? " " : "") + argv[i];

    android::sp<android::IServiceManager> sm = android::defaultServiceManager();
    android::sp<android::IBinder> control =
        sm != nullptr ? sm->checkService(android::String16(tvsim::kControlName)) : nullptr;
    // checkService doesn't wait, so a missing tvsim is reported at once.
    if (control == nullptr) {
        fprintf(stderr, "tvsimctl: no tvsim running (%s not registered)\n", tvsim::kControlName);
        return 1;
    }
    android::Parcel data, reply;
    data.writeInterfaceToken(android::String16(tvsim::kControlDescriptor));
    data.writeString8(android::String8(command.c_str()));
    // With flags 0 the call waits for the reply, which the reads below need.
    const android::status_t status = control->transact(tvsim::CONTROL_RUN, data, &reply, 0);
    if (status != android::NO_ERROR) {
        fprintf(stderr, "tvsimctl: tvsim did not answer (status %d)\n", status);
        return 1;
    }
    // The result has to be read before the text, in the order tvsim writes them.
    const int32_t result = reply.readInt32();
    fputs(reply.readString8().c_str(), result == 0 ? stdout : stderr);
    return result == 0 ? 0 : 1;
}
