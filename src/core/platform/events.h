#pragma once

namespace quorlax {

// What the core's worker threads tell the main window. Each call returns only after the main
// window has handled the event, like a blocking window-message send. The GUI implements it with
// a blocking queued connection; headless programs and tests install their own.
class MainWindowEvents {
  public:
    virtual ~MainWindowEvents() = default;
    // Job finished or failed to send (result 1) or was cancelled (result 2).
    virtual void JobDone(int result) = 0;
    // The status thread's periodic tick: time to scan the data directory.
    virtual void ScanDataDir() = 0;
    // The machine is ready and no job runs.
    virtual void MachineReady() = 0;
};

// Installs the receiver (nullptr: events are dropped) and returns the previous one.
MainWindowEvents* SetMainWindowEvents(MainWindowEvents* events);

// Blocking sends to the installed receiver; without one they return at once.
void SendJobDone(int result);
void SendScanDataDir();
void SendMachineReady();

}  // namespace quorlax
