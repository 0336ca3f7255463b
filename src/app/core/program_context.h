// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/date_time_text.h"
#include "platform/installation.h"
#include "platform/platform.h"
#include "platform/program_folder.h"
#include "recording/core/capture_control.h"
#include "recording/core/exit_sequence.h"
#include "recording/core/recording_settings.h"
#include "station/core/site_address.h"
#include "station/core/station_availability.h"

namespace quillora {

// What the program's windows share: the platform, the installation, the station site, the
// recorder's record and the exit steps.
struct ProgramContext {
    ProgramContext(Platform& platformServices, ProgramFolder programFolder,
                   InstallationSettings installationSettings, StationSiteAddress siteAddress)
        : platform(platformServices), folder(std::move(programFolder)),
          installation(std::move(installationSettings)), site(std::move(siteAddress)),
          captureControl(*platform.mci, recording),
          exit(recording, captureControl, *platform.settings, *platform.process) {}

    Platform& platform;
    ProgramFolder folder;
    InstallationSettings installation;
    StationSiteAddress site;
    RecordingSettings recording;
    CaptureControl captureControl;
    ExitSequence exit;
    DateTimeText dateTimeText = DateTimeText::ofLocale();
    // What the site can play; knows nothing of an outside site.
    StationAvailability stationAvailability;
    // Started with --offline: the program keeps off the network by the user's choice.
    bool offlineByChoice = false;
};

} // namespace quillora
