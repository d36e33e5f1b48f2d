# Where everything goes: the executables in bin/, help.htm in share/orvista/ (the windows look there when
# it is not beside the executable), the desktop entry, the metainfo, the icon, the man pages and the bash
# completion where the desktop, man and bash look for them.
if(WIN32 AND ORVISTA_BUILD_UI)
  # Windows has a program folder of its own and packages of its own.
  include(OrvistaWindowsPackage)
  return()
endif()
include(GNUInstallDirs)

set(ORV_APP_ID io.github.orvista.Orvista)

install(TARGETS orvista-map RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(ORVISTA_BUILD_UI)
  install(TARGETS orvista RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ui/help.htm DESTINATION ${CMAKE_INSTALL_DATADIR}/orvista)
  install(FILES data/orvista.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          RENAME ${ORV_APP_ID}.desktop)
  install(FILES data/orvista.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          RENAME ${ORV_APP_ID}.metainfo.xml)
  install(FILES data/icons/orvista.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES data/icons/orvista-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME orvista.png)
  endforeach()
endif()
install(FILES data/completion/orvista-map DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The man pages: their options made from each program's own --help (cmake/ManPage.cmake), the rest from
# data/man/*.1.in; they go in compressed, as Debian wants them, and gzip -n keeps the package reproducible.
set(ORV_MAN_PAGES orvista-map)
if(ORVISTA_BUILD_UI)
  list(APPEND ORV_MAN_PAGES orvista)
endif()
set(ORV_MAN_OUTPUTS)
foreach(page ${ORV_MAN_PAGES})
  set(made ${PROJECT_BINARY_DIR}/man/${page}.1)
  set(out ${made}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${page}> "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
            -DTEMPLATE=${PROJECT_SOURCE_DIR}/data/man/${page}.1.in -DOUTPUT=${made}
            -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    COMMAND gzip -9nc ${made} > ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/man/${page}.1.in ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake ${page}
    VERBATIM)
  list(APPEND ORV_MAN_OUTPUTS ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(orvista_man ALL DEPENDS ${ORV_MAN_OUTPUTS})

# Debian wants a copyright file and a compressed changelog in the package's doc folder.
set(ORV_CHANGELOG ${PROJECT_BINARY_DIR}/deb/changelog.gz)
add_custom_command(OUTPUT ${ORV_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/deb
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/data/deb/changelog > ${ORV_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/deb/changelog
  VERBATIM)
add_custom_target(orvista_deb_docs ALL DEPENDS ${ORV_CHANGELOG})
install(FILES data/deb/copyright ${ORV_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvista)

# Everything `cmake --install` copies that the build makes, and nothing else: what ./run.sh builds, so that
# the install works after it alone.
add_custom_target(orvista_installable DEPENDS orvista_man orvista_deb_docs)
add_dependencies(orvista_installable orvista-map)
if(ORVISTA_BUILD_UI)
  add_dependencies(orvista_installable orvista)
endif()

# The .deb: cpack -G DEB in the build folder (or cmake --build build --target package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvista)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Orvista developers <orvista@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue a folder as an HTML index page")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Orvista lists the files or subfolders of a folder, or its whole subtree, and
turns the list into an HTML page of links (the HTML map), with the colours,
title and font size the user sets. Its windows are in Russian.

The package also holds orvista-map, which writes the same page from the
command line, for scripts.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own Russian texts (the colour dialog, the context menus) and a font with Cyrillic glyphs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
