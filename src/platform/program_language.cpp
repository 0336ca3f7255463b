// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program_language.h"

#include "platform/date_time_text.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace quillora {

bool useChineseThroughout(QCoreApplication& application) {
    QLocale::setDefault(programLocale());
    // Parented to the application, the translator lives as long as it does; on a failed load it is
    // deleted at once so no unused child stays behind.
    auto* translator = new QTranslator(&application);
    if (!translator->load(programLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    // The default locale stays set even when this returns false.
    return QCoreApplication::installTranslator(translator);
}

} // namespace quillora
