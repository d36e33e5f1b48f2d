# The Windows program folder and its two packages.
#
# The folder holds everything beside the executables: Qt's DLLs, the C++ runtime they need, the platform and
# style plugins, qt.conf (which points Qt at them), Qt's Russian texts, help.htm and the licences. The build
# lays it out in bin/ (the build's own copy of the folder, which the tests run), and installs it flat:
#
#   cpack -G ZIP    a portable copy: the folder with an empty system\ for the working files beside the program
#   cpack -G NSIS   a 64-bit installer into Program Files, in Russian or English, with a Start menu entry, an
#                   uninstaller and the entry in the system's list of programs. It installs no system\: a
#                   program under Program Files keeps its working files in the user's %LOCALAPPDATA%\orvista.

set(ORV_RUNTIME ${PROJECT_BINARY_DIR}/bin)

# Qt's folder: the one the Qt packages were found in.
if(QT6_INSTALL_PREFIX)
  set(ORV_QT_PREFIX ${QT6_INSTALL_PREFIX})
else()
  get_filename_component(ORV_QT_PREFIX ${Qt6_DIR}/../../.. ABSOLUTE)
endif()

# What orvista.exe loads: Qt's DLLs and, from the cross compiler, the C++ runtime Qt and the program share.
set(ORV_QT_DLLS Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
# The Windows platform, and the style of the system's own controls. The tests add the offscreen platform.
set(ORV_QT_PLUGINS platforms/qwindows.dll styles/qwindowsvistastyle.dll)
set(ORV_QT_TEST_PLUGINS platforms/qoffscreen.dll)
# Qt's own texts in Russian (the colour dialog, the context menus), from Debian's qt6-translations-l10n.
set(ORVISTA_QT_TRANSLATIONS /usr/share/qt6/translations CACHE PATH "Where qtbase_ru.qm is")

set(ORV_DEPLOY_COMMANDS)
foreach(dll ${ORV_QT_DLLS} Qt6Test.dll)
  if(NOT EXISTS ${ORV_QT_PREFIX}/bin/${dll})
    message(FATAL_ERROR "${dll} is not in ${ORV_QT_PREFIX}/bin (scripts/windows-qt.sh builds Qt with it)")
  endif()
  list(APPEND ORV_DEPLOY_COMMANDS COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ORV_QT_PREFIX}/bin/${dll} ${ORV_RUNTIME}/)
endforeach()
foreach(plugin ${ORV_QT_PLUGINS} ${ORV_QT_TEST_PLUGINS})
  get_filename_component(kind ${plugin} DIRECTORY)
  if(NOT EXISTS ${ORV_QT_PREFIX}/plugins/${plugin})
    message(FATAL_ERROR "${plugin} is not in ${ORV_QT_PREFIX}/plugins")
  endif()
  list(APPEND ORV_DEPLOY_COMMANDS
       COMMAND ${CMAKE_COMMAND} -E make_directory ${ORV_RUNTIME}/plugins/${kind}
       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ORV_QT_PREFIX}/plugins/${plugin} ${ORV_RUNTIME}/plugins/${kind}/)
endforeach()
if(NOT EXISTS ${ORVISTA_QT_TRANSLATIONS}/qtbase_ru.qm)
  message(FATAL_ERROR "${ORVISTA_QT_TRANSLATIONS}/qtbase_ru.qm is missing (Debian's qt6-translations-l10n has it)")
endif()
set(ORV_QT_CONF ${PROJECT_BINARY_DIR}/windows/qt.conf)
file(WRITE ${ORV_QT_CONF} "[Paths]\r\nPrefix = .\r\nPlugins = plugins\r\nTranslations = translations\r\n")
add_custom_target(orvista_windows_runtime ALL
  ${ORV_DEPLOY_COMMANDS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ORV_RUNTIME}/translations ${ORV_RUNTIME}/system
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ORVISTA_QT_TRANSLATIONS}/qtbase_ru.qm ${ORV_RUNTIME}/translations/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ORV_QT_CONF} ${ORV_RUNTIME}/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/ui/help.htm ${ORV_RUNTIME}/
  COMMENT "The Windows program folder: Qt's DLLs, plugins and texts beside orvista.exe"
  VERBATIM)

# ---- installed: flat, as Windows programs are ----

install(TARGETS orvista orvista-map RUNTIME DESTINATION .)
foreach(dll ${ORV_QT_DLLS})
  install(FILES ${ORV_QT_PREFIX}/bin/${dll} DESTINATION .)
endforeach()
foreach(plugin ${ORV_QT_PLUGINS})
  get_filename_component(kind ${plugin} DIRECTORY)
  install(FILES ${ORV_QT_PREFIX}/plugins/${plugin} DESTINATION plugins/${kind})
endforeach()
install(FILES ${ORVISTA_QT_TRANSLATIONS}/qtbase_ru.qm DESTINATION translations)
install(FILES ${ORV_QT_CONF} ui/help.htm DESTINATION .)

# The licences of what the folder carries: Qt (LGPL 3, which builds on the GPL 3) and the compiler's runtime.
set(ORV_LICENCES)
foreach(pair "libqt6core6/copyright=qt6-base.txt" "gcc-mingw-w64-base/copyright=mingw-w64-gcc-runtime.txt"
             "mingw-w64-common/copyright=mingw-w64.txt")
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 from)
  list(GET pair 1 to)
  if(EXISTS /usr/share/doc/${from})
    configure_file(/usr/share/doc/${from} ${PROJECT_BINARY_DIR}/windows/licences/${to} COPYONLY)
  endif()
endforeach()
foreach(text LGPL-3 GPL-3)
  if(EXISTS /usr/share/common-licenses/${text})
    configure_file(/usr/share/common-licenses/${text} ${PROJECT_BINARY_DIR}/windows/licences/${text}.txt COPYONLY)
  endif()
endforeach()
install(DIRECTORY ${PROJECT_BINARY_DIR}/windows/licences DESTINATION .)

# The portable copy's working-files folder: only the zip has it (see above), so it is made in the zip's
# staging folder rather than installed.
set(ORV_PORTABLE_SCRIPT ${PROJECT_BINARY_DIR}/windows/portable.cmake)
file(WRITE ${ORV_PORTABLE_SCRIPT} [[
if(CPACK_GENERATOR STREQUAL "ZIP")
  file(MAKE_DIRECTORY ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/system)
endif()
]])

# ---- the packages ----

set(CPACK_GENERATOR "NSIS;ZIP")
set(CPACK_PACKAGE_NAME orvista)
set(CPACK_PACKAGE_VENDOR "Orvista")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue a folder as an HTML index page")
set(CPACK_PACKAGE_FILE_NAME orvista-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${ORV_PORTABLE_SCRIPT})

# The installer: 64-bit and Unicode (a 32-bit installer cannot write into the 64-bit Program Files), its
# texts in Russian or English after the system's language. CPack's own script is taken and changed at the
# few places that say so; each change must find its place, or the configuration stops.
set(CPACK_PACKAGE_INSTALL_DIRECTORY Orvista)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Orvista)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "Орвиста")
set(CPACK_NSIS_DISPLAY_NAME "Орвиста ${PROJECT_VERSION}")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/data/icons/orvista.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/data/icons/orvista.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME orvista.exe)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_PACKAGE_EXECUTABLES "orvista;Орвиста")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# orvista-map.exe stays beside orvista.exe; the Start menu opens a command prompt in that folder (a shortcut
# starts in the folder the installer was writing to when it made it) with the command's help.
set(CPACK_NSIS_CREATE_ICONS_EXTRA
  "SetOutPath '$INSTDIR'\nCreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\orvista-map.lnk' '$SYSDIR\\\\cmd.exe' '/k orvista-map --help'")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\orvista-map.lnk'")

set(ORV_NSIS_TEMPLATE_IN ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in)
file(READ ${ORV_NSIS_TEMPLATE_IN} template)
function(orv_nsis_change what with)
  string(FIND "${template}" "${what}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "CPack's NSIS script no longer holds \"${what}\": cmake/OrvistaWindowsPackage.cmake needs a look")
  endif()
  string(REPLACE "${what}" "${with}" changed "${template}")
  set(template "${changed}" PARENT_SCOPE)
endfunction()
# A 64-bit Unicode installer, its script read as UTF-8.
set(CPACK_NSIS_EXECUTABLE_PRE_ARGUMENTS -INPUTCHARSET UTF8)
orv_nsis_change("; CPack install script designed for a nmake build"
                "Unicode true\nTarget amd64-unicode\n; CPack install script designed for a nmake build")
# Two languages, Russian first: the installer speaks the system's language when it is one of them, else Russian.
string(REGEX MATCH "  !insertmacro MUI_LANGUAGE \"English\"[^\n]*\n(  !insertmacro MUI_LANGUAGE [^\n]*\n)+" languages
       "${template}")
if(NOT languages)
  message(FATAL_ERROR "CPack's NSIS script no longer lists its languages: cmake/OrvistaWindowsPackage.cmake needs a look")
endif()
orv_nsis_change("${languages}" "  !insertmacro MUI_LANGUAGE \"Russian\"\n  !insertmacro MUI_LANGUAGE \"English\"\n")
set(ORV_NSIS_MODULES ${PROJECT_BINARY_DIR}/windows/nsis)
file(WRITE ${ORV_NSIS_MODULES}/NSIS.template.in "${template}")
set(CPACK_MODULE_PATH ${ORV_NSIS_MODULES} ${CMAKE_MODULE_PATH})

include(CPack)
