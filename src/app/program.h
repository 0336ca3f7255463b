#pragma once

#include "app/forms.h"
#include "app/program_context.h"
#include "station/site_server.h"

#include <memory>

namespace quillora {

// The running program: its installation, station site, platform services and windows. Creating
// it needs the application object; start() makes and loads the main window.
class Program {
public:
    Program();
    ~Program();

    void start();
    Forms& forms() { return *forms_; }
    ProgramContext& context() { return *context_; }

private:
    ProgramFolder folder_;
    InstallationSettings installation_;
    StationSiteServer siteServer_;
    Platform platform_;
    std::unique_ptr<ProgramContext> context_;
    std::unique_ptr<Forms> forms_;
};

// What must be set before the application object is made.
void prepareProgramEnvironment();

} // namespace quillora
