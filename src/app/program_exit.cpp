#include "app/program_exit.h"

#include "platform/process_control.h"
#include "recording/settings_store_io.h"

namespace quillora {

bool shouldAskBeforeClose(const QString& statusPanel2, bool sessionEnding) {
    return !sessionEnding && statusPanel2 == kRecordingWord;
}

ProgramExit::ProgramExit(RecordingSettings& settings, SettingsStore& store, ProcessControl& process)
    : settings_(settings), store_(store), process_(process) {}

void ProgramExit::runRecorderExitSteps() {
    SaveSettings(settings_, store_);
}

void ProgramExit::EndProgram() {
    process_.endProcess();
}

} // namespace quillora
