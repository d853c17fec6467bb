// The agent's command manager: creates the command pipe, announces itself and hands
// every chunk read from the pipe to the harness, on the main thread, for the rest of
// the process's life.
#pragma once

#include <atclient/AT_CmdManager.h>

class AT_CmdManager_VEXO : public AT_CmdManager {
public:
    static constexpr const char* kPipePath = "/Customer/testpipe";

    // The harness's command manager, first creating the agent's if there is none.
    static AT_CmdManager* GetInstance();

    // Registers the suite, connects the services and runs the command loop.
    void Start() override;
    // Creates the pipe and serves it; returns only when the pipe cannot be opened.
    void CmdReceiver() override;
    ~AT_CmdManager_VEXO() override;
    AT_TestSuiteManager* CreateTestSuiteManager() override;

    // Replaces whatever is at the pipe path with a fresh FIFO of mode 0777.
    void createPipeFile();
    // One turn of the command loop: reads one chunk of up to 128 bytes from `pipeFile`
    // and hands it to the harness, or pauses one second when there is nothing to hand
    // over (no writer attached, or the read failed). A read of 0 (the writer closed)
    // first ends the line the writer left open.
    void receiveCommand(int pipeFile);
};
