# SPDX-License-Identifier: GPL-3.0-or-later
# What a Debian system expects of the package beside the program: its licence terms, changelog,
# manual page, AppStream metadata and an extended description.

set(PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quillora)

# The copyright file names the hls.js the site ships at the version the lock file pins.
file(READ ${PROJECT_SOURCE_DIR}/site-deps/package-lock.json SITE_DEPS_LOCK)
string(JSON HLS_VERSION GET "${SITE_DEPS_LOCK}" packages node_modules/hls.js version)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/site-deps/package-lock.json)
configure_file(${PACKAGING_DIR}/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION ${PACKAGE_DOC_DIR})

# Debian wants the changelog and the manual page compressed, and reproducibly so (no name, no
# time stamp in the gzip header).
find_program(GZIP gzip REQUIRED)
set(COMPRESSED_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
set(COMPRESSED_MANUAL ${CMAKE_BINARY_DIR}/packaging/quillora.1.gz)
add_custom_command(OUTPUT ${COMPRESSED_CHANGELOG}
  COMMAND ${GZIP} -9nc ${PACKAGING_DIR}/changelog > ${COMPRESSED_CHANGELOG}
  DEPENDS ${PACKAGING_DIR}/changelog
  VERBATIM)
add_custom_command(OUTPUT ${COMPRESSED_MANUAL}
  COMMAND ${GZIP} -9nc ${PACKAGING_DIR}/quillora.1 > ${COMPRESSED_MANUAL}
  DEPENDS ${PACKAGING_DIR}/quillora.1
  VERBATIM)
add_custom_target(package_documents ALL DEPENDS ${COMPRESSED_CHANGELOG} ${COMPRESSED_MANUAL})
install(FILES ${COMPRESSED_CHANGELOG} DESTINATION ${PACKAGE_DOC_DIR})
install(FILES ${COMPRESSED_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PACKAGING_DIR}/${QUILLORA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The version with its Debian revision, which the changelog's first entry carries.
file(STRINGS ${PACKAGING_DIR}/changelog CHANGELOG_TOP LIMIT_COUNT 1)
string(REGEX MATCH "\\(([^)]*)-([0-9]+)\\)" CHANGELOG_VERSION "${CHANGELOG_TOP}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog starts with ${CMAKE_MATCH_1}, not ${PROJECT_VERSION}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})

set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quillora.invalid/")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quillora is an Internet radio with a Chinese user interface for people who
practise English listening. Its window shows a page of English stations; a
click on a station plays it. Around the page it records what the sound card
plays, by hand or between two set times, starts and stops stations from a
listening schedule, shuts the computer down on a timer and plays the
recordings back.

岚舟英语听力收音机是一个中文界面的网络收音机，供练习英语听力的人使用。
窗口里是英语电台的网页，点击电台即可收听。它还能录下声卡播放的声音
（手动或在设定的时间段内），按收听计划定时打开和关闭电台，定时关机，
并播放录音。")

# What the program loads at run time beside the libraries it links: the player's library, FFmpeg's
# decoding libraries (for recordings libsndfile cannot read) and Qt's own Chinese translations.
foreach(dependency libmpv2 libavformat59 libavcodec59 libavutil57 libswresample4
                   qt6-translations-l10n)
  if(NOT CPACK_DEBIAN_PACKAGE_DEPENDS MATCHES "(^|[ ,])${dependency}([ ,(]|$)")
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${dependency}")
  endif()
endforeach()

install(FILES ${PACKAGING_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME quillora)
